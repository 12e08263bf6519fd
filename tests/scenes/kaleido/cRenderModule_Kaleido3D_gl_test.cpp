// The kaleidoscope scene on a real context (Mesa under Xvfb) at the HD letterbox size, with its own
// programs, models and pictures from the run tree and fixed track values: a frame has content, is
// the same when drawn twice at one music time, and, with the camera on the mirror axis, is symmetric
// across the mirror planes that contain that axis (a wrong table entry, winding or clipping space
// shows as one side differing from the other).
#include "scenes/kaleido/cRenderModule_Kaleido3D.h"

#include "contract/iRenderTarget.h"
#include "gfx/gfxContext.h"
#include "host/fileHelpers.h"
#include "host/glWindow.h"
#include "support/glContext.h"
#include "support/sceneFakes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kW = 1280;
constexpr int kH = 544;

struct Shared {
    GlWindow window;
    gfxContext gfx;
    cLoggingSync sync;
    std::unique_ptr<cFakeModuleInput> input;
    cRenderModule_Kaleido3D scene;
};

// RGBA bytes, bottom row first.
struct Frame {
    std::vector<uint8_t> bytes;

    int at(int x, int y, int channel) const { return bytes[(static_cast<size_t>(y) * kW + x) * 4 + channel]; }
};

class Kaleido3DGlTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(ensureGlContext(kW, 720));
        // Programs, models and pictures are read relative to the run tree.
        setCurrentDirectory(FERROLUX_RUN_DIR);
        s_shared = std::make_unique<Shared>();
        WindowSettings& settings = s_shared->window.settings;
        settings.width = kW;
        settings.height = 720;
        settings.viewportY = 88;
        settings.viewportWidth = kW;
        settings.viewportHeight = kH;
        s_shared->gfx.init(&s_shared->window);
        s_shared->input = std::make_unique<cFakeModuleInput>(&s_shared->gfx, &s_shared->sync);
        s_shared->scene.init(s_shared->input.get());
    }

    static void TearDownTestSuite() { s_shared.reset(); }

    void SetUp() override {
        ASSERT_NE(s_shared, nullptr) << "no GL context";
        auto& values = s_shared->sync.values;
        values.clear();
        const struct {
            const char* parameter;
            float value;
        } kTracks[] = {
            {"campos_y", 0.0f},  {"campos_z", 32.0f}, {"fovy", 60.0f},    {"clearits", 0.03f},
            {"model", 0.0f},     {"version", 1.0f},   {"objofs", 0.5f},   {"objrot", 25.0f},
            {"mainkick", 0.5f},  {"mindist", 4.0f},   {"maxdist", 30.0f}, {"sharpits", 0.6f},
            {"sharpmono", 0.1f}, {"fadeout", 255.0f}, {"angelits", 0.0f},
        };
        for (const auto& track : kTracks) {
            values[std::string("kaleido3d#") + track.parameter] = track.value;
        }
    }

    static void set(const std::string& parameter, float value) {
        s_shared->sync.values["kaleido3d#" + parameter] = value;
    }

    // One frame at the music time into a letterbox-sized target, read back.
    static Frame render(int64_t timeMs) {
        gfxContext& gfx = s_shared->gfx;
        s_shared->input->timeMs = timeMs;
        TempRenderTarget frame = gfx.tempRenderTarget(kW, kH);
        frame.target->bind(&gfx, 3);
        gfx.pushRenderState();
        s_shared->scene.render(s_shared->input.get());
        gfx.popRenderState();
        Frame result;
        result.bytes = readPixels(0, 0, kW, kH);
        frame.target->unbind(&gfx);
        return result;
    }

    static std::unique_ptr<Shared> s_shared;
};

std::unique_ptr<Shared> Kaleido3DGlTest::s_shared;

double lumaAt(const Frame& frame, int x, int y) {
    return 0.299 * frame.at(x, y, 0) + 0.587 * frame.at(x, y, 1) + 0.114 * frame.at(x, y, 2);
}

double meanLuma(const Frame& frame) {
    double sum = 0.0;
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            sum += lumaAt(frame, x, y);
        }
    }
    return sum / (kW * kH);
}

double lumaDeviation(const Frame& frame) {
    const double mean = meanLuma(frame);
    double sum = 0.0;
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            sum += (lumaAt(frame, x, y) - mean) * (lumaAt(frame, x, y) - mean);
        }
    }
    return std::sqrt(sum / (kW * kH));
}

// The mean difference of the colour channels between each pixel and its mirror image, and the largest
// difference of 16 x 16 block means (grain and dither average out of a block; a wrongly drawn copy
// does not).
struct Asymmetry {
    double meanPixel = 0.0;
    double worstBlock = 0.0;
};

template <typename Mirror> Asymmetry asymmetry(const Frame& frame, Mirror mirror) {
    Asymmetry result;
    constexpr int kBlock = 16;
    std::vector<double> blocks(static_cast<size_t>((kW / kBlock) * (kH / kBlock)), 0.0);
    double sum = 0.0;
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            int mx = 0;
            int my = 0;
            mirror(x, y, mx, my);
            for (int c = 0; c < 3; ++c) {
                const int d = frame.at(x, y, c) - frame.at(mx, my, c);
                sum += std::abs(d);
                if (x / kBlock < kW / kBlock && y / kBlock < kH / kBlock) {
                    blocks[static_cast<size_t>((y / kBlock) * (kW / kBlock) + x / kBlock)] += d;
                }
            }
        }
    }
    result.meanPixel = sum / (3.0 * kW * kH);
    for (double block : blocks) {
        result.worstBlock = std::max(result.worstBlock, std::fabs(block) / (3.0 * kBlock * kBlock));
    }
    return result;
}

// A uniform the program does not use is dropped by the compiler, and the scene's value for it would
// vanish without a word: every one the scene sends must be active, and the two lighting programs it
// only loads must link.
TEST_F(Kaleido3DGlTest, ProgramsLinkWithEveryUniformTheSceneSends) {
    gfxContext& gfx = s_shared->gfx;
    struct Uniform {
        const char* program;
        char kind; // vector, matrix or sampler
        const char* name;
    };
    const Uniform kUniforms[] = {
        {"radial", 'v', "time_s"},
        {"radial", 'm', "vp"},
        {"radial", 'm', "modelmat"},
        {"radial_kal", 'm', "vp"},
        {"radial_kal", 'm', "o_to_k"},
        {"radial_kal", 'm', "k_to_w"},
        {"radial_kal", 'v', "ks_planeeq0"},
        {"radial_kal", 'v', "ks_planeeq1"},
        {"radial_kal", 'v', "ks_planeeq2"},
        {"radial_kal", 'v', "parms"},
        {"angel_post", 's', "tex0"},
        {"angel_post", 'v', "time_s"},
        {"angel_post", 'v', "parms"},
        {"oren_nayar_notex", 'm', "mvp"},
        {"oren_nayar_notex", 'v', "roughness"},
        {"blinn_notex", 'm', "mvp"},
        {"blinn_notex", 'v', "shininess"},
    };
    for (const Uniform& uniform : kUniforms) {
        SCOPED_TRACE(std::string(uniform.program) + " " + uniform.name);
        // Loading a registered name again returns its index without building anything.
        const int32_t program = gfx.loadProgram(uniform.program, "", "");
        ASSERT_GE(program, 0);
        const int32_t index = uniform.kind == 'v'   ? gfx.vectorIndex(program, uniform.name)
                              : uniform.kind == 'm' ? gfx.matrixIndex(program, uniform.name)
                                                    : gfx.samplerIndex(program, uniform.name);
        EXPECT_GE(index, 0);
    }
}

TEST_F(Kaleido3DGlTest, FrameHasContentAndRepeatsAtTheSameTime) {
    set("campos_x", 6.0f);
    set("campos_y", 9.0f);
    set("camrot", 1.5f);
    set("model", 1.0f);
    set("angelits", 0.6f);
    set("angelpos", 0.4f);
    set("logoits", 0.4f);
    const Frame first = render(33000);
    const double mean = meanLuma(first);
    EXPECT_GT(mean, 8.0);
    EXPECT_LT(mean, 200.0);
    EXPECT_GT(lumaDeviation(first), 15.0);
    const Frame second = render(33000);
    EXPECT_TRUE(first.bytes == second.bytes);
}

TEST_F(Kaleido3DGlTest, CameraOnTheMirrorAxisSeesASymmetricPicture) {
    for (float model : {0.0f, 2.0f}) {
        SCOPED_TRACE(model);
        set("model", model);
        const Frame frame = render(36000);
        ASSERT_GT(lumaDeviation(frame), 15.0); // there is something to be symmetric
        // The planes x = 0 and y = 0 contain the camera's axis: they show as the picture's vertical and
        // horizontal centre lines.
        const Asymmetry leftRight = asymmetry(frame, [](int x, int y, int& mx, int& my) {
            mx = kW - 1 - x;
            my = y;
        });
        const Asymmetry upDown = asymmetry(frame, [](int x, int y, int& mx, int& my) {
            mx = x;
            my = kH - 1 - y;
        });
        // The diagonal planes: (dx, dy) <-> (dy, dx) about the centre, inside the central square.
        const Asymmetry diagonal = asymmetry(frame, [](int x, int y, int& mx, int& my) {
            const int dx = 2 * x - (kW - 1);
            const int dy = 2 * y - (kH - 1);
            if (std::abs(dx) > kH - 1 || std::abs(dy) > kH - 1) {
                mx = x;
                my = y;
                return;
            }
            mx = (dy + kW - 1) / 2;
            my = (dx + kH - 1) / 2;
        });
        // Grain, dither and FXAA leave about one level of difference on average and two in a block; one
        // copy drawn with the wrong winding leaves about ten on average and over a hundred in a block.
        EXPECT_LT(leftRight.meanPixel, 3.0);
        EXPECT_LT(leftRight.worstBlock, 8.0);
        EXPECT_LT(upDown.meanPixel, 3.0);
        EXPECT_LT(upDown.worstBlock, 8.0);
        // The horizontal light streaks have no diagonal symmetry (about three levels on average here): a
        // looser bound, which a missing wedge still breaks.
        EXPECT_LT(diagonal.meanPixel, 5.0);
    }
}

} // namespace
