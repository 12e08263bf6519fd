// The effect catalogue on a real context (Mesa under Xvfb) at the HD render size, with the pixels
// read back: every program builds with the uniforms of its row, the shaders compute what their names
// say (blurs spread where they should, levels and gamma map as documented, FXAA softens stair-step
// edges, glow and streaks bloom highlights), neutral parameters give the image back, and no effect
// makes a render target while the show runs.
#include "post/post_effects.h"
#include "post/post_programs.h"

#include "contract/textureFormat.h"
#include "gfx/gfxContext.h"
#include "host/fileHelpers.h"
#include "host/glWindow.h"
#include "support/glContext.h"
#include "support/hdWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kW = 1280;
constexpr int kH = 544;

// RGBA bytes, bottom row first (as GL stores and reads them).
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> bytes;

    Image(int w, int h, uint8_t r = 0, uint8_t g = 0, uint8_t b = 0)
        : width(w), height(h), bytes(static_cast<size_t>(w) * h * 4) {
        for (size_t i = 0; i < bytes.size(); i += 4) {
            bytes[i] = r;
            bytes[i + 1] = g;
            bytes[i + 2] = b;
            bytes[i + 3] = 255;
        }
    }
    uint8_t* at(int x, int y) { return &bytes[(static_cast<size_t>(y) * width + x) * 4]; }
    const uint8_t* at(int x, int y) const { return &bytes[(static_cast<size_t>(y) * width + x) * 4]; }
    void set(int x, int y, uint8_t r, uint8_t g, uint8_t b) {
        uint8_t* p = at(x, y);
        p[0] = r;
        p[1] = g;
        p[2] = b;
        p[3] = 255;
    }
    int red(int x, int y) const { return at(x, y)[0]; }
};

// Largest difference of the colour channels of two images of one size.
int maxColourDifference(const Image& a, const Image& b) {
    int worst = 0;
    for (size_t i = 0; i < a.bytes.size(); ++i) {
        if (i % 4 != 3) {
            worst = std::max(worst, std::abs(a.bytes[i] - b.bytes[i]));
        }
    }
    return worst;
}

double meanColourDifference(const Image& a, const Image& b) {
    double sum = 0.0;
    for (size_t i = 0; i < a.bytes.size(); ++i) {
        if (i % 4 != 3) {
            sum += std::abs(a.bytes[i] - b.bytes[i]);
        }
    }
    return sum / (static_cast<double>(a.bytes.size()) * 0.75);
}

double meanRed(const Image& image) {
    double sum = 0.0;
    for (size_t i = 0; i < image.bytes.size(); i += 4) {
        sum += image.bytes[i];
    }
    return sum / static_cast<double>(image.bytes.size() / 4);
}

// A busy, colourful frame: smooth gradients, a hard-edged disc and fine stripes, every byte value
// present in the red channel.
Image testFrame() {
    Image image(kW, kH);
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            const auto r = static_cast<uint8_t>(x % 256);
            const auto g = static_cast<uint8_t>((y * 255) / (kH - 1));
            auto b = static_cast<uint8_t>(((x / 3) % 2) * 200 + 20);
            const int dx = x - 900;
            const int dy = y - 300;
            if (dx * dx + dy * dy < 120 * 120) {
                b = 255;
            }
            image.set(x, y, r, g, b);
        }
    }
    return image;
}

struct Shared {
    GlWindow window;
    gfxContext gfx;
    std::string loadLog;
};

class PostEffectsGlTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(ensureGlContext());
        // The registry reads data/shaders/ relative to the current directory: the build's run tree.
        setCurrentDirectory(FERROLUX_RUN_DIR);
        s_shared = std::make_unique<Shared>();
        setHdWindow(s_shared->window);
        testing::internal::CaptureStdout();
        s_shared->gfx.init(&s_shared->window);
        post_load_all(&s_shared->gfx);
        s_shared->loadLog = testing::internal::GetCapturedStdout();
    }

    static void TearDownTestSuite() { s_shared.reset(); }

    void SetUp() override { ASSERT_NE(s_shared, nullptr) << "no GL context"; }

    void TearDown() override {
        for (Texture* texture : m_textures) {
            gl.glDeleteTextures(1, &texture->name);
            delete texture;
        }
    }

    static gfxContext& gfx() { return s_shared->gfx; }

    Texture* upload(const Image& image) {
        Texture* texture = gfx().createTexture2D(image.width, image.height, kFormatRGBA8, kFormatRGBA8,
                                                 kWrapClampToEdge, image.bytes.data());
        m_textures.push_back(texture);
        return texture;
    }

    static Image read(iRenderTarget* target) {
        const Texture* texture = target->texture();
        target->bind(&gfx(), 0);
        Image image(texture->width, texture->height);
        image.bytes = readPixels(0, 0, texture->width, texture->height);
        target->unbind(&gfx());
        return image;
    }

    // Runs an effect from image into a pooled screen-sized target and reads the result.
    static Image apply(const std::function<void(PostTarget&)>& effect) {
        TempRenderTarget out = gfx().tempRenderTarget(kW, kH);
        effect(out.target);
        return read(out.target);
    }

    inline static std::unique_ptr<Shared> s_shared;
    std::vector<Texture*> m_textures;
};

TEST_F(PostEffectsGlTest, EveryProgramBuildsWithTheUniformsOfItsRow) {
    struct Row {
        const char* program;
        std::vector<const char*> vectors;
        std::vector<const char*> samplers;
    };
    const std::vector<Row> rows = {
        {"dir_blur", {"blurdir", "tex0siz", "time_s"}, {"tex0"}},
        {"dir_blur_rnd", {"blurdir", "tex0siz", "time_s"}, {"tex0"}},
        {"downsample", {"resolution"}, {"tex0"}},
        {"fxaa_prepass", {}, {"tex0"}},
        {"fxaa",
         {"fxaaQualityRcpFrame", "fxaaQualitySubpix", "fxaaQualityEdgeThreshold",
          "fxaaQualityEdgeThresholdMin"},
         {"tex0"}},
        {"levels", {"levels_inout", "gamma", "time_s"}, {"tex0"}},
        {"grain", {"scale", "opasity", "dimensions", "time"}, {"tex_noise", "tex_img"}},
        {"coloffset", {"aspect", "tex0siz", "parms"}, {"tex0"}},
        {"unsharp", {"opasity"}, {"tex", "tex_blurred"}},
        {"dof", {"parms", "tex0siz"}, {"tex0", "depthtex"}},
        {"interlace", {"fill"}, {"tex0"}},
        {"vertoffset", {"parms"}, {"tex0"}},
        {"distnoise", {"time", "tex0siz", "distval"}, {"tex0"}},
        {"post_barrel", {}, {"tex0"}},
        {"digiglitch", {"parms"}, {"tex0"}},
        {"digiglitch2", {"time_s", "glitch"}, {"tex"}},
        {"post_rgb_lut", {"opasity"}, {"tex0", "rgb_lut"}},
        {"godrays", {"tex0siz", "time_s", "multiplier"}, {"tex0"}},
        {"radialblur", {"time_s", "dist"}, {"tex0"}},
        {"hsl", {"hsl_adjust"}, {"tex0"}},
        {"sharpenmono", {"sharpen", "time_s", "texelsize"}, {"tex0"}},
        {"sharpenrgb", {"sharpen", "time_s", "texelsize"}, {"tex0"}},
        {"circle_blur", {"tex0siz", "radius"}, {"tex0"}},
        {"post_invert", {}, {"tex0"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.program);
        const int32_t index = gfx().programs().find(row.program);
        ASSERT_GE(index, 0);
        EXPECT_NE(gfx().programs().glProgram(index), 0u) << s_shared->loadLog;
        for (const char* uniform : row.vectors) {
            EXPECT_GE(gfx().vectorIndex(index, uniform), 0) << uniform;
        }
        for (const char* uniform : row.samplers) {
            EXPECT_GE(gfx().samplerIndex(index, uniform), 0) << uniform;
        }
    }
}

TEST_F(PostEffectsGlTest, LevelsMapTheInputRangeThroughGammaOntoTheOutputRange) {
    struct Case {
        const char* name;
        levels_params p;
        int tolerance;
    };
    const std::vector<Case> cases = {
        {"neutral", {0.0f, 255.0f, 1.0f, 0.0f, 255.0f}, 0},
        {"black point 128", {128.0f, 255.0f, 1.0f, 0.0f, 255.0f}, 1},
        {"gamma 2 lifts midtones", {0.0f, 255.0f, 2.0f, 0.0f, 255.0f}, 1},
        {"white point 200, out 32..128", {0.0f, 200.0f, 1.0f, 32.0f, 128.0f}, 1}};
    const Image frame = testFrame();
    const Texture* input = upload(frame);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Image result = apply([&](PostTarget& out) { post_levels(&gfx(), input, out, &c.p, 1.25f); });
        int worst = 0;
        for (size_t i = 0; i < frame.bytes.size(); ++i) {
            const double in = frame.bytes[i];
            double expected = in;
            if (i % 4 != 3) {
                const double level = std::clamp((in - c.p[0]) / (c.p[1] - c.p[0]), 0.0, 1.0);
                expected = c.p[3] + std::pow(level, 1.0 / c.p[2]) * (c.p[4] - c.p[3]);
            }
            worst =
                std::max(worst, static_cast<int>(std::lround(std::abs(result.bytes[i] - expected) - 0.5)));
        }
        EXPECT_LE(worst, c.tolerance);
    }
}

TEST_F(PostEffectsGlTest, StreakBlurSpreadsABrightPixelAlongItsDirectionOnly) {
    Image dot(kW, kH);
    dot.set(640, 272, 255, 255, 255);
    const Texture* input = upload(dot);
    struct Case {
        const char* name;
        float dx;
        float dy;
    };
    for (const Case& c : {Case{"horizontal", 8.0f, 0.0f}, Case{"vertical", 0.0f, 8.0f}}) {
        SCOPED_TRACE(c.name);
        const Image result =
            apply([&](PostTarget& out) { post_dir_blur_rnd(&gfx(), input, out, c.dx, c.dy, 0.5f); });
        const int ax = c.dx != 0.0f ? 1 : 0;
        const int ay = 1 - ax;
        for (int k = -6; k <= 6; ++k) {
            SCOPED_TRACE("step " + std::to_string(k));
            EXPECT_GT(result.red(640 + ax * k, 272 + ay * k), 0);
            // One pixel across the direction, and beyond the streak's reach, nothing arrives.
            EXPECT_EQ(result.red(640 + ax * k + ay, 272 + ay * k + ax), 0);
            EXPECT_EQ(result.red(640 + ax * k - ay, 272 + ay * k - ax), 0);
        }
        EXPECT_EQ(result.red(640 + ax * 10, 272 + ay * 10), 0);
        EXPECT_EQ(result.red(640 - ax * 10, 272 - ay * 10), 0);
    }
}

TEST_F(PostEffectsGlTest, GaussianBlurSpreadsABlockEvenlyBothWaysAndKeepsItsLight) {
    Image block(kW, kH);
    for (int y = 270; y < 274; ++y) {
        for (int x = 638; x < 642; ++x) {
            block.set(x, y, 255, 255, 255);
        }
    }
    const Texture* input = upload(block);
    const Image result = apply([&](PostTarget& out) { post_dir_blur(&gfx(), input, out, 0.0f, 2.0f); });
    // The block's centre lies between pixels 639 and 640 (x) and 271 and 272 (y).
    for (int d = 0; d <= 8; ++d) {
        SCOPED_TRACE("distance " + std::to_string(d));
        const int right = result.red(640 + d, 271);
        EXPECT_NEAR(result.red(639 - d, 271), right, 1);
        EXPECT_NEAR(result.red(639, 272 + d), right, 1);
        EXPECT_NEAR(result.red(639, 271 - d), right, 1);
        if (d > 0) {
            EXPECT_LE(right, result.red(640 + d - 1, 271));
        }
    }
    EXPECT_GT(result.red(639 + 6, 271 + 6), 0) << "a 2-D blur reaches the diagonal too";
    EXPECT_LT(result.red(639, 271), 255 / 2);
    EXPECT_NEAR(meanRed(result), meanRed(block), meanRed(block) * 0.05);
}

TEST_F(PostEffectsGlTest, BlurringATargetInPlaceMatchesBlurringACopyOfIt) {
    const Image frame = testFrame();
    Texture* own =
        gfx().createTexture2D(kW, kH, kFormatRGBA8, kFormatRGBA8, kWrapClampToEdge, frame.bytes.data());
    std::unique_ptr<iRenderTarget> inPlace(gfx().createRenderTarget(own, false));
    const Texture* copy = upload(frame);

    PostTarget inPlaceRef = inPlace.get();
    post_dir_blur_rt(&gfx(), inPlaceRef, 2.0f, 3.0f);
    const Image fromCopy = apply([&](PostTarget& out) { post_dir_blur(&gfx(), copy, out, 2.0f, 3.0f); });
    const Image blurredInPlace = read(inPlace.get());

    EXPECT_EQ(maxColourDifference(blurredInPlace, fromCopy), 0);
    EXPECT_GT(meanColourDifference(blurredInPlace, frame), 5.0) << "the blur changed the image";
    inPlace.reset();
    delete own;
}

TEST_F(PostEffectsGlTest, FxaaMovesStairStepsTowardTheTrueCoverageAndLeavesFlatAreasAlone) {
    struct Case {
        const char* name;
        double slope;
        // At 45 degrees the steps fit a line through the dark pixels as well as one through the light
        // ones, so no filter can get closer to the coverage; it must soften without getting worse.
        double errorRatio;
    };
    for (const Case& c : {Case{"shallow", 0.37, 0.6}, Case{"steep", 2.6, 0.6}, Case{"diagonal", 1.0, 1.0}}) {
        SCOPED_TRACE(c.name);
        // White above the line Y = 100 + slope (X - 200); the input samples it at pixel centres (hard
        // steps), the reference is each pixel's covered area (what perfect anti-aliasing would show).
        auto lineY = [&](double x) { return 100.0 + c.slope * (x - 200.0); };
        Image edge(kW, kH);
        for (int y = 0; y < kH; ++y) {
            for (int x = 0; x < kW; ++x) {
                if (y + 0.5 > lineY(x + 0.5)) {
                    edge.set(x, y, 255, 255, 255);
                }
            }
        }
        auto coverage = [&](int x, int y) {
            int inside = 0;
            for (int sy = 0; sy < 8; ++sy) {
                for (int sx = 0; sx < 8; ++sx) {
                    inside += y + (sy + 0.5) / 8.0 > lineY(x + (sx + 0.5) / 8.0) ? 1 : 0;
                }
            }
            return 255.0 * inside / 64.0;
        };
        const Texture* input = upload(edge);
        const Image result = apply([&](PostTarget& out) { post_fxaa(&gfx(), input, out, 0.75f); });

        double errorBefore = 0.0;
        double errorAfter = 0.0;
        int farChanged = 0;
        int columns = 0;
        int softened = 0;
        for (int x = 220; x < 1000; ++x) {
            const int y0 = static_cast<int>(lineY(x + 0.5));
            if (y0 < 10 || y0 > kH - 10) {
                continue;
            }
            ++columns;
            bool grey = false;
            for (int y = y0 - 3; y <= y0 + 3; ++y) {
                grey = grey || (result.red(x, y) > 10 && result.red(x, y) < 245);
                errorBefore += std::abs(edge.red(x, y) - coverage(x, y));
                errorAfter += std::abs(result.red(x, y) - coverage(x, y));
            }
            softened += grey ? 1 : 0;
            for (const int y : {y0 - 6, y0 + 6}) {
                farChanged += result.red(x, y) != edge.red(x, y) ? 1 : 0;
            }
        }
        EXPECT_LE(errorAfter, c.errorRatio * errorBefore)
            << errorAfter << " against " << errorBefore << " before";
        EXPECT_GE(softened, columns * 95 / 100)
            << softened << " of " << columns << " columns have edge greys";
        EXPECT_EQ(farChanged, 0);
        EXPECT_NEAR(meanRed(result), meanRed(edge), 1.0) << "anti-aliasing moves the edge, not the coverage";
    }
}

// Each row: the effect with parameters that must give the image back, and with ones that must not.
TEST_F(PostEffectsGlTest, NeutralParametersGiveTheImageBackAndActiveOnesChangeIt) {
    static const levels_params kNeutralLevels = {0.0f, 255.0f, 1.0f, 0.0f, 255.0f};
    static const levels_params kActiveLevels = {40.0f, 220.0f, 1.4f, 0.0f, 255.0f};
    static const float kZero[3] = {0.0f, 0.0f, 0.0f};
    static const float kHsl[3] = {0.3f, -0.5f, 0.1f};
    static const float kRadius[1] = {5.0f};
    static const float kParm[1] = {0.2f};
    static const float kScale[1] = {1.0f};
    Image ramp(256, 1);
    for (int i = 0; i < 256; ++i) {
        ramp.set(i, 0, static_cast<uint8_t>(i), static_cast<uint8_t>(i), static_cast<uint8_t>(i));
    }
    Image curve(256, 1);
    for (int i = 0; i < 256; ++i) {
        curve.set(i, 0, static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i / 2), static_cast<uint8_t>(i));
    }
    const Texture* identityLut = upload(ramp);
    const Texture* curveLut = upload(curve);
    const Texture* input = upload(testFrame());
    using Run = std::function<void(PostTarget&)>;
    struct Row {
        const char* name;
        Run neutral;
        Run active;
    };
    igfxContext* g = &gfx();
    const std::vector<Row> rows = {
        {"levels", [&](PostTarget& o) { post_levels(g, input, o, &kNeutralLevels, 1.0f); },
         [&](PostTarget& o) { post_levels(g, input, o, &kActiveLevels, 1.0f); }},
        {"hsl", [&](PostTarget& o) { post_hsl(g, input, o, kZero); },
         [&](PostTarget& o) { post_hsl(g, input, o, kHsl); }},
        {"godrays", [&](PostTarget& o) { post_godrays(g, input, o, 1.0f, 0.0f); },
         [&](PostTarget& o) { post_godrays(g, input, o, 1.0f, 1.0f); }},
        {"radialblur", [&](PostTarget& o) { post_radialblur(g, input, o, 1.0f, 0.0f); },
         [&](PostTarget& o) { post_radialblur(g, input, o, 1.0f, 0.2f); }},
        {"circle_blur", [&](PostTarget& o) { post_circle_blur(g, input, o, kZero); },
         [&](PostTarget& o) { post_circle_blur(g, input, o, kRadius); }},
        {"digiglitch", [&](PostTarget& o) { post_digiglitch(g, input, o, 0.0f, 5.0f); },
         [&](PostTarget& o) { post_digiglitch(g, input, o, 1.0f, 5.0f); }},
        {"digiglitch2", [&](PostTarget& o) { post_digiglitch2(g, input, o, 3.0f, 0.0f); },
         [&](PostTarget& o) { post_digiglitch2(g, input, o, 3.0f, 1.0f); }},
        {"coloffset", [&](PostTarget& o) { post_coloffset(g, input, o, 0.0f, 2.0f); },
         [&](PostTarget& o) { post_coloffset(g, input, o, 5.0f, 2.0f); }},
        {"distnoise", [&](PostTarget& o) { post_distnoise(g, input, o, 1.0f, 0.0f, 2.0f); },
         [&](PostTarget& o) { post_distnoise(g, input, o, 1.0f, 6.0f, 2.0f); }},
        {"grain", [&](PostTarget& o) { post_grain(g, input, o, 0.0f, 1.0f); },
         [&](PostTarget& o) { post_grain(g, input, o, 1.0f, 1.0f); }},
        {"sharpenmono", [&](PostTarget& o) { post_sharpen(g, input, o, 0.0f, 0.0f, 1.0f, 1.0f, 0, 0.0f); },
         [&](PostTarget& o) { post_sharpen(g, input, o, 1.0f, 0.0f, 1.0f, 1.0f, 0, 0.0f); }},
        {"sharpenrgb", [&](PostTarget& o) { post_sharpen(g, input, o, 0.0f, 0.0f, 1.0f, 1.0f, 1, 0.0f); },
         [&](PostTarget& o) { post_sharpen(g, input, o, 1.0f, 0.0f, 1.0f, 1.0f, 1, 0.0f); }},
        {"unsharp", [&](PostTarget& o) { post_unsharp(g, input, o, 0.0f, 1.0f); },
         [&](PostTarget& o) { post_unsharp(g, input, o, 1.0f, 1.0f); }},
        {"dir_blur_rnd", [&](PostTarget& o) { post_dir_blur_rnd(g, input, o, 0.0f, 0.0f, 1.0f); },
         [&](PostTarget& o) { post_dir_blur_rnd(g, input, o, 10.0f, 0.0f, 1.0f); }},
        {"rgb_lut", [&](PostTarget& o) { post_rgb_lut(g, input, identityLut, o, 1.0f); },
         [&](PostTarget& o) { post_rgb_lut(g, input, curveLut, o, 1.0f); }},
        {"vertoffset", [&](PostTarget& o) { post_vertoffset(g, input, o, kZero, kScale); },
         [&](PostTarget& o) { post_vertoffset(g, input, o, kParm, kScale); }},
    };
    const Image frame = testFrame();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_LE(maxColourDifference(apply(row.neutral), frame), 1);
        EXPECT_GT(meanColourDifference(apply(row.active), frame), 2.0);
    }
}

TEST_F(PostEffectsGlTest, HslTurnsTheHueByRadiansAndScalesSaturation) {
    struct Case {
        const char* name;
        float hsl[3];
        int r, g, b;
    };
    const std::vector<Case> cases = {
        {"a third of a turn: red to green", {1.0f / 3.0f, 0.0f, 0.0f}, 0, 255, 0},
        {"two thirds: red to blue", {2.0f / 3.0f, 0.0f, 0.0f}, 0, 0, 255},
        {"a sixth: red to yellow", {1.0f / 6.0f, 0.0f, 0.0f}, 255, 255, 0},
        {"no saturation: grey", {0.0f, -1.0f, 0.0f}, 128, 128, 128},
        {"lighter by a quarter", {0.0f, 0.0f, 0.25f}, 255, 128, 128}};
    const Texture* input = upload(Image(kW, kH, 255, 0, 0));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Image result = apply([&](PostTarget& out) { post_hsl(&gfx(), input, out, c.hsl); });
        const uint8_t* p = result.at(100, 100);
        EXPECT_NEAR(p[0], c.r, 1);
        EXPECT_NEAR(p[1], c.g, 1);
        EXPECT_NEAR(p[2], c.b, 1);
    }
}

TEST_F(PostEffectsGlTest, GlowBloomsAroundHighlightsAndLeavesDarkFramesDark) {
    Image frame(kW, kH, 20, 10, 40);
    for (int y = 260; y < 284; ++y) {
        for (int x = 628; x < 652; ++x) {
            frame.set(x, y, 255, 240, 255);
        }
    }
    const glow_levels levels = {64.0f, 255.0f, 1.3f};
    const glow_weights weights = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
    const Texture* input = upload(frame);
    const Image result =
        apply([&](PostTarget& out) { post_glow(&gfx(), input, out, &levels, &weights, 1.0f, 0.25f); });
    for (const int d : {16, 40}) {
        SCOPED_TRACE("distance " + std::to_string(d));
        EXPECT_GT(result.red(652 + d, 271), frame.red(652 + d, 271) + 8);
        EXPECT_GT(result.red(639, 284 + d), frame.red(639, 284 + d) + 8);
    }
    EXPECT_NEAR(result.red(100, 100), frame.red(100, 100), 1) << "far corners keep their level";

    const Texture* dark = upload(Image(kW, kH, 20, 10, 40));
    const Image darkResult =
        apply([&](PostTarget& out) { post_glow(&gfx(), dark, out, &levels, &weights, 1.0f, 0.25f); });
    EXPECT_LE(maxColourDifference(darkResult, Image(kW, kH, 20, 10, 40)), 1);
}

TEST_F(PostEffectsGlTest, StreaksAddLightAlongTheirDirectionOnly) {
    Image frame(kW, kH, 10, 5, 20);
    for (int y = 268; y < 276; ++y) {
        for (int x = 636; x < 644; ++x) {
            frame.set(x, y, 255, 255, 255);
        }
    }
    const glow_levels levels = {64.0f, 190.0f, 1.0f};
    const float dir[2] = {1.0f, 0.0f};
    const Texture* input = upload(frame);
    const Image result =
        apply([&](PostTarget& out) { post_streaks_add(&gfx(), input, out, 1.0f, &levels, 0.9f, dir); });
    for (const int d : {12, 40}) {
        SCOPED_TRACE("distance " + std::to_string(d));
        EXPECT_GT(result.red(644 + d, 271), frame.red(644 + d, 271) + 3);
        EXPECT_GT(result.red(636 - d, 271), frame.red(636 - d, 271) + 3);
        EXPECT_NEAR(result.red(640, 276 + d), frame.red(640, 276 + d), 1);
    }
}

// Scenes composite by the alpha that comes out of their chains, or rely on it staying opaque: every
// effect that blurs or smears colour (at full size or below) gives back the input's alpha, pixel for
// pixel.
TEST_F(PostEffectsGlTest, BlursGlowFxaaAndStreaksKeepTheInputsAlphaPixelForPixel) {
    static const glow_levels kGlow = {64.0f, 255.0f, 1.3f};
    static const glow_weights kWeights = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
    static const glow_levels kStreaks = {64.0f, 190.0f, 1.0f};
    static const float kDir[2] = {1.0f, 0.0f};
    static const float kRadius[1] = {4.0f};
    Image frame = testFrame();
    // Alpha that changes from each pixel to the next, so any blur or resampling of it shows.
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            frame.at(x, y)[3] = static_cast<uint8_t>((x * 7 + y * 13) % 256);
        }
    }
    const Texture* input = upload(frame);
    igfxContext* g = &gfx();
    struct Row {
        const char* name;
        std::function<void(PostTarget&)> run;
    };
    const std::vector<Row> rows = {
        {"glow", [&](PostTarget& o) { post_glow(g, input, o, &kGlow, &kWeights, 1.0f, 0.25f); }},
        {"fxaa", [&](PostTarget& o) { post_fxaa(g, input, o, 0.75f); }},
        {"streaks", [&](PostTarget& o) { post_streaks(g, input, o, 1.0f, &kStreaks, kDir); }},
        {"streaks_add", [&](PostTarget& o) { post_streaks_add(g, input, o, 1.0f, &kStreaks, 0.9f, kDir); }},
        {"dir_blur", [&](PostTarget& o) { post_dir_blur(g, input, o, 1.0f, 2.0f); }},
        {"dir_blur_rnd", [&](PostTarget& o) { post_dir_blur_rnd(g, input, o, 20.0f, 0.0f, 1.0f); }},
        {"radialblur", [&](PostTarget& o) { post_radialblur(g, input, o, 1.0f, 0.3f); }},
        {"circle_blur", [&](PostTarget& o) { post_circle_blur(g, input, o, kRadius); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Image result = apply(row.run);
        int differing = 0;
        for (size_t i = 3; i < frame.bytes.size(); i += 4) {
            differing += result.bytes[i] != frame.bytes[i] ? 1 : 0;
        }
        EXPECT_EQ(differing, 0);
        EXPECT_GT(meanColourDifference(result, frame), 1.0) << "the effect changed the colour";
    }
}

TEST_F(PostEffectsGlTest, GodRaysStreamOutwardFromTheCentrePastBrightAreas) {
    Image frame(kW, kH);
    for (int y = 262; y < 282; ++y) {
        for (int x = 890; x < 910; ++x) {
            frame.set(x, y, 255, 255, 255);
        }
    }
    const Texture* input = upload(frame);
    const Image result = apply([&](PostTarget& out) { post_godrays(&gfx(), input, out, 1.0f, 1.0f); });
    EXPECT_GT(result.red(1000, 272), 4) << "beyond the bright patch, seen from the centre";
    EXPECT_EQ(result.red(800, 272), 0) << "between the centre and the patch";
    EXPECT_EQ(result.red(1000, 400), 0) << "off the ray through the patch";
}

TEST_F(PostEffectsGlTest, DownsampleAveragesFineDetailToItsMean) {
    Image checker(kW, kH);
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            const uint8_t v = ((x + y) % 2) != 0 ? 255 : 0;
            checker.set(x, y, v, v, v);
        }
    }
    const Texture* input = upload(checker);
    TempRenderTarget half = gfx().tempRenderTarget(kW / 2, kH / 2);
    post_downsample(&gfx(), input, half.target);
    const Image result = read(half.target);
    // The outermost ring reads clamped texels from past the edge, so only the inside is exact.
    int worst = 0;
    for (int y = 1; y < kH / 2 - 1; ++y) {
        for (int x = 1; x < kW / 2 - 1; ++x) {
            worst = std::max(worst, std::abs(result.red(x, y) - 128));
        }
    }
    EXPECT_LE(worst, 1);
}

TEST_F(PostEffectsGlTest, GrainKeepsTheLevelAndChangesFromCallToCall) {
    const Texture* input = upload(Image(kW, kH, 100, 100, 100));
    const Image first = apply([&](PostTarget& out) { post_grain(&gfx(), input, out, 1.0f, 2.0f); });
    const Image second = apply([&](PostTarget& out) { post_grain(&gfx(), input, out, 1.0f, 2.0f); });
    EXPECT_NEAR(meanRed(first), 100.0, 0.5);
    double variance = 0.0;
    for (size_t i = 0; i < first.bytes.size(); i += 4) {
        variance += (first.bytes[i] - 100.0) * (first.bytes[i] - 100.0);
    }
    EXPECT_GT(std::sqrt(variance / static_cast<double>(first.bytes.size() / 4)), 2.0);
    EXPECT_GT(meanColourDifference(first, second), 1.0) << "each call draws new random offsets";
}

TEST_F(PostEffectsGlTest, NoEffectCreatesARenderTargetOrLoadsAProgramDuringTheShow) {
    static const levels_params kLevels = {10.0f, 240.0f, 1.2f, 0.0f, 255.0f};
    static const glow_levels kGlow = {64.0f, 255.0f, 1.3f};
    static const glow_weights kWeights = {1.0f, 1.0f, 2.0f, 2.0f, 2.0f};
    static const float kThree[3] = {0.1f, 0.2f, 0.1f};
    static const float kDir[2] = {1.0f, 0.0f};
    static const float kScale[1] = {1.0f};
    const Texture* frame = upload(testFrame());
    const Texture* lut = upload(Image(256, 1, 128, 128, 128));
    igfxContext* g = &gfx();

    testing::internal::CaptureStdout();
    TempRenderTarget scene = gfx().tempRenderTarget(kW, kH);
    TempRenderTarget result = gfx().tempRenderTarget(kW, kH);
    PostTarget& in = scene.target;
    PostTarget& out = result.target;
    // The scene's frame: the test image drawn into the first target.
    post_levels(g, frame, in, &kLevels, 0.0f);
    const Texture* tex = in->texture();
    post_downsample(g, tex, out);
    post_interlace(g, tex, out, true);
    post_levels(g, tex, out, &kLevels, 1.0f);
    post_grain(g, tex, out, 0.5f, 1.0f);
    post_coloffset(g, tex, out, 5.0f, 2.0f);
    post_dof(g, in, out, 0.5f, 6.0f);
    post_vertoffset(g, tex, out, kThree, kScale);
    post_distnoise(g, tex, out, 1.0f, 3.0f, 2.0f);
    post_barrel(g, tex, out);
    post_digiglitch(g, tex, out, 0.5f, 2.0f);
    post_digiglitch2(g, tex, out, 1.0f, 0.5f);
    post_rgb_lut(g, tex, lut, out, 0.5f);
    post_godrays(g, tex, out, 1.0f, 0.5f);
    post_hsl(g, tex, out, kThree);
    post_sharpen(g, tex, out, 1.0f, 0.0125f, 0.8f, 1.0f, 0, 0.5f);
    post_sharpen(g, tex, out, 1.0f, 0.0125f, 0.8f, 1.0f, 1, 0.0f);
    post_radialblur(g, tex, out, 1.0f, 0.1f);
    post_circle_blur(g, tex, out, kThree);
    post_invert(g, tex, out);
    post_dir_blur_rnd(g, tex, out, 4.0f, 0.0f, 1.0f);
    post_dir_blur(g, tex, out, 1.0f, 1.0f);
    post_dir_blur_rt(g, out, 1.0f, 1.0f);
    post_fxaa(g, tex, out, 0.75f);
    post_unsharp(g, tex, out, 0.5f, 1.0f);
    post_glow(g, tex, out, &kGlow, &kWeights, 1.0f, 2.0f);
    post_streaks(g, tex, out, 1.0f, &kGlow, kDir);
    post_streaks_add(g, tex, out, 1.0f, &kGlow, 0.7f, kDir);
    const std::string log = testing::internal::GetCapturedStdout();

    EXPECT_EQ(log.find("# performance-warning"), std::string::npos) << log;
    EXPECT_EQ(log.find("compiled"), std::string::npos) << log;
    EXPECT_EQ(gfx().pool().inUse(), 2);
    EXPECT_EQ(gl.glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

} // namespace
