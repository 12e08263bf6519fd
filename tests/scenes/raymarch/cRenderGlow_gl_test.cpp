// The plug-in RenderGlow.so as built, on a real context (Mesa under Xvfb) at the HD render size: both
// programs build, and one frame of each variant (with its post chain) is neither black nor flat and
// comes out the same when drawn twice at the same music time, with no render target left out and
// none made while the show runs.
#include "contract/cRenderModuleBase.h"
#include "gfx/gfxContext.h"
#include "host/fileHelpers.h"
#include "host/glWindow.h"
#include "platform/dynamicLibrary.h"
#include "support/glContext.h"
#include "support/sceneFakes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kW = 1280;
constexpr int kH = 544;

struct Shared {
    GlWindow window;
    gfxContext gfx;
    cRenderModuleBase* scene = nullptr;
};

struct Stats {
    double mean = 0.0;
    double deviation = 0.0;
};

Stats statsOf(const std::vector<uint8_t>& rgba) {
    double sum = 0.0;
    double squares = 0.0;
    const size_t pixels = rgba.size() / 4;
    for (size_t i = 0; i < rgba.size(); i += 4) {
        const double luma = 0.299 * rgba[i] + 0.587 * rgba[i + 1] + 0.114 * rgba[i + 2];
        sum += luma;
        squares += luma * luma;
    }
    Stats stats;
    stats.mean = sum / static_cast<double>(pixels);
    stats.deviation = std::sqrt(std::max(0.0, squares / static_cast<double>(pixels) - stats.mean * stats.mean));
    return stats;
}

class RenderGlowGlTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // The scene leaves its picture in the window's framebuffer, in the letterbox.
        ASSERT_TRUE(ensureGlContext(1280, 720));
        // Programs are read from data/shaders/ relative to the current directory: the run tree.
        setCurrentDirectory(FERROLUX_RUN_DIR);
        s_shared = std::make_unique<Shared>();
        WindowSettings& settings = s_shared->window.settings;
        settings.width = 1280;
        settings.height = 720;
        settings.viewportY = 88;
        settings.viewportWidth = kW;
        settings.viewportHeight = kH;
        testing::internal::CaptureStdout();
        s_shared->gfx.init(&s_shared->window);
        testing::internal::GetCapturedStdout();

        std::string error;
        void* library = platform::openLibrary(std::string(FERROLUX_BIN_DIR) + "/RenderGlow.so", &error);
        ASSERT_NE(library, nullptr) << error;
        auto create = reinterpret_cast<CreateSceneFunction>(platform::librarySymbol(library, "CreateScene", &error));
        ASSERT_NE(create, nullptr) << error;
        s_shared->scene = create();
        ASSERT_NE(s_shared->scene, nullptr);
    }

    static void TearDownTestSuite() { s_shared.reset(); }

    void SetUp() override {
        ASSERT_NE(s_shared, nullptr) << "no GL context";
        ASSERT_NE(s_shared->scene, nullptr);
    }

    // One frame at timeMs with the given tracks, drawn as the show draws it (window cleared, the
    // letterbox viewport set) and read back from the letterbox.
    static std::vector<uint8_t> renderFrame(const std::map<std::string, float>& tracks, int64_t timeMs) {
        cLoggingSync sync;
        for (const auto& [parameter, value] : tracks) {
            sync.values["raymarch#" + parameter] = value;
        }
        cFakeModuleInput input(&s_shared->gfx, &sync);
        input.timeMs = timeMs;
        const int32_t* viewport = s_shared->gfx.getViewport();
        const std::vector<int32_t> letterbox(viewport, viewport + 4);
        EXPECT_EQ(letterbox, (std::vector<int32_t>{0, 88, kW, kH}));
        s_shared->gfx.setClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        s_shared->gfx.clear(3);
        s_shared->scene->render(&input);
        return readPixels(0, 88, kW, kH);
    }

    inline static std::unique_ptr<Shared> s_shared;
};

// Both programs build, and each keeps all six uniforms active: one the program did not use would be
// optimised away and its value never arrive.
TEST_F(RenderGlowGlTest, BothProgramsBuildAndUseEveryUniform) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    cLoggingSync sync;
    cFakeModuleInput input(&s_shared->gfx, &sync);
    s_shared->scene->init(&input);
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(out.find("ERRR"), std::string::npos) << out;
    EXPECT_EQ(err.find("ERRR"), std::string::npos) << err;
    for (const char* name : {"raymarch01", "raymarch02"}) {
        SCOPED_TRACE(name);
        const std::string file = std::string("data/shaders/") + name;
        const int32_t program = s_shared->gfx.loadProgram(name, file + ".vert", file + ".frag"); // the cached one
        ASSERT_GE(program, 0);
        for (const char* uniform : {"time_s", "parms", "camctr", "campos", "parms2", "parms3"}) {
            EXPECT_GE(s_shared->gfx.vectorIndex(program, uniform), 0) << uniform;
        }
    }
}

TEST_F(RenderGlowGlTest, AFrameOfEachVariantIsLitVariedAndTheSameTwice) {
    cLoggingSync sync;
    cFakeModuleInput init(&s_shared->gfx, &sync);
    s_shared->scene->init(&init);

    struct Case {
        const char* what;
        int64_t timeMs;
        std::map<std::string, float> tracks;
    };
    // Moments like the show's: the globe in the build with streaks and the mono chain, the mark half
    // formed with the RGB chain.
    const Case cases[] = {
        {"variant 1", 20000,
         {{"sceneversion", 0.0f}, {"glowintensity", 1.0f}, {"globelo", 0.6f}, {"topglow", 0.9f},
          {"topglowpos", 0.2f}, {"campos_y", 0.5f}, {"campos_z", 4.0f}, {"camrot", 40.0f}, {"camctr_y", 0.1f},
          {"synctime_s", 6.0f}, {"isect_siz", 1.25f}, {"middle_ofs", 2.0f}, {"bot_cutoff", -2.0f},
          {"sharp_mono", 0.04f}, {"sharpenits", 0.6f}, {"glowits", 0.8f}, {"streakits", 0.3f}}},
        {"variant 2", 145000,
         {{"sceneversion", 1.0f}, {"glowintensity", 1.2f}, {"globelo", 0.6f}, {"topglow", 0.8f},
          {"topglowpos", 0.3f}, {"campos_y", 0.2f}, {"campos_z", 4.4f}, {"camrot", -20.0f}, {"synctime_s", 8.0f},
          {"logoanim", 0.5f}, {"logodepth", 0.1f}, {"volrot", 120.0f}, {"volsiz", 1.5f}, {"aspectlerp", 0.5f},
          {"circlescale", 1.0f}, {"sharp_mono", 0.0f}, {"sharpenits", 0.5f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const std::vector<uint8_t> first = renderFrame(c.tracks, c.timeMs);
        const std::vector<uint8_t> second = renderFrame(c.tracks, c.timeMs);
        const std::string out = testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();

        const Stats stats = statsOf(first);
        EXPECT_GT(stats.mean, 6.0) << "not black";
        EXPECT_GT(stats.deviation, 8.0) << "not flat";
        EXPECT_TRUE(first == second) << "the same music time gives the same picture";
        EXPECT_EQ(out.find("# performance-warning"), std::string::npos) << out;
        EXPECT_EQ(err.find("ERRR"), std::string::npos) << err;
        EXPECT_EQ(s_shared->gfx.pool().inUse(), 0);
    }
}

} // namespace
