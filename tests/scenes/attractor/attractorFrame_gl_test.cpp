// The attractor plug-in itself drawing real frames at HD on a real context: two loaded copies (each
// with its own point ring, as the host's copies have) drawn through the same frames give the same
// picture, and that picture is neither black nor flat.
#include "contract/cRenderModuleBase.h"
#include "gfx/gfxContext.h"
#include "host/fileHelpers.h"
#include "host/glWindow.h"
#include "platform/dynamicLibrary.h"
#include "support/glContext.h"
#include "support/sceneFakes.h"
#include "support/cTempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int kViewportY = 88;
constexpr int kViewportHeight = 544;

struct Track {
    const char* name;
    float value;
};

// A moment of the show's second drop.
const Track kTracks[] = {
    {"attractor#campos_y", 2.0f},  {"attractor#campos_z", 8.0f},   {"attractor#camrot", 20.0f},
    {"attractor#p0", 2.24f},       {"attractor#p1", 0.43f},        {"attractor#p2", -0.65f},
    {"attractor#p3", -2.43f},      {"attractor#alpha", 0.08f},     {"attractor#objofs", 1.0f},
    {"attractor#objrot", 30.0f},   {"attractor#mainrot", 10.0f},   {"attractor#itspos", 0.3f},
    {"attractor#itsits", 1.0f},    {"attractor#tubes_anim", 0.4f}, {"attractor#mainkick", -1.0f},
    {"attractor#scrdist", 0.0f},
};

struct Frame {
    std::vector<uint8_t> pixels;
};

// Loads a copy of the plug-in, initialises its scene and draws the frames as the host does.
std::vector<Frame> drawCopy(gfxContext& gfx, const std::string& pluginCopy, const std::vector<int64_t>& times) {
    std::string error;
    void* library = platform::openLibrary(pluginCopy, &error);
    EXPECT_NE(library, nullptr) << error;
    if (library == nullptr) {
        return {};
    }
    auto create = reinterpret_cast<CreateSceneFunction>(platform::librarySymbol(library, "CreateScene", &error));
    EXPECT_NE(create, nullptr) << error;
    cRenderModuleBase* scene = create();
    cLoggingSync sync;
    for (const Track& track : kTracks) {
        sync.values[track.name] = track.value;
    }
    cFakeModuleInput input(&gfx, &sync);
    scene->init(&input);
    std::vector<Frame> frames;
    for (const int64_t time : times) {
        input.timeMs = time;
        gfx.setClearDepth(1.0f);
        gfx.setClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        gfx.clear(3);
        gfx.pushRenderState();
        scene->render(&input);
        gfx.popRenderState();
        gl.glFinish();
        frames.push_back({readPixels(0, kViewportY, kWidth, kViewportHeight)});
    }
    return frames; // the library stays loaded, as in the host
}

TEST(AttractorFrame, TwoCopiesDrawTheSameFramesThatAreNeitherBlackNorFlat) {
    ASSERT_TRUE(ensureGlContext(kWidth, kHeight));
    setCurrentDirectory(FERROLUX_RUN_DIR); // programs and models are read from the run tree
    GlWindow window;
    window.settings.width = kWidth;
    window.settings.height = kHeight;
    window.settings.viewportX = 0;
    window.settings.viewportY = kViewportY;
    window.settings.viewportWidth = kWidth;
    window.settings.viewportHeight = kViewportHeight;
    gfxContext gfx;
    testing::internal::CaptureStdout();
    gfx.init(&window);

    cTempDir dir;
    const std::string plugin = std::string(FERROLUX_RUN_DIR) + "/bin/RenderSwirl.so";
    std::filesystem::copy_file(plugin, dir.file("RenderSwirl_a.so"));
    std::filesystem::copy_file(plugin, dir.file("RenderSwirl_b.so"));
    const std::vector<int64_t> times = {114967, 115000};
    testing::internal::CaptureStderr();
    const std::vector<Frame> first = drawCopy(gfx, dir.file("RenderSwirl_a.so"), times);
    const std::vector<Frame> second = drawCopy(gfx, dir.file("RenderSwirl_b.so"), times);
    const std::string errors = testing::internal::GetCapturedStderr();
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(errors.find("## ERRR"), std::string::npos) << errors;
    EXPECT_EQ(errors.find("ASSERT"), std::string::npos) << errors;
    EXPECT_EQ(output.find("rror"), std::string::npos) << "a program failed to build:\n" << output;
    ASSERT_EQ(first.size(), 2u);
    ASSERT_EQ(second.size(), 2u);

    EXPECT_TRUE(first[1].pixels == second[1].pixels) << "same history, same music time, same picture";
    EXPECT_FALSE(first[0].pixels == first[1].pixels) << "the second frame adds a batch of points";

    // Luminance statistics of the frame.
    double sum = 0.0;
    double squares = 0.0;
    int bright = 0;
    const std::vector<uint8_t>& p = first[1].pixels;
    const size_t count = p.size() / 4;
    for (size_t i = 0; i < count; ++i) {
        const double luma = 0.299 * p[4 * i] + 0.587 * p[4 * i + 1] + 0.114 * p[4 * i + 2];
        sum += luma;
        squares += luma * luma;
        bright += luma > 120.0 ? 1 : 0;
    }
    const double mean = sum / static_cast<double>(count);
    const double deviation = std::sqrt(squares / static_cast<double>(count) - mean * mean);
    EXPECT_GT(mean, 4.0) << "not black";
    EXPECT_GT(deviation, 8.0) << "not flat";
    EXPECT_GT(bright, 300) << "the point cloud's highlights";
}

} // namespace
