// The stairs plug-in as built (RenderTreads.so, loaded with dlopen as the host loads it) on a real
// context at the HD size, with the show's face size: a frame from inside the tunnel is neither black
// nor flat, and drawing the same music time again gives the same pixels.
#include "contract/cRenderModuleBase.h"
#include "contract/igfxContext.h"
#include "platform/dynamicLibrary.h"
#include "support/glContext.h"
#include "support/sceneFakes.h"
#include "support/sceneGlContext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
// Only this many rows are read back, a band inside the 720-row frame.
constexpr int kRows = 544;

// The render state is pushed before the scene draws and popped after, so changes from the first
// frame cannot reach the second. The band read starts at row (720 − 544) / 2 = 88, which centres
// it vertically.
std::vector<uint8_t> renderFrame(igfxContext* gfx, cRenderModuleBase* scene, iModuleInput* input) {
    gfx->setClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    gfx->clear(3);
    gfx->pushRenderState();
    scene->render(input);
    gfx->popRenderState();
    return readPixels(0, (kHeight - kRows) / 2, kWidth, kRows);
}

TEST(RenderTreadsGl, TheBuiltPluginDrawsAFrameThatIsNeitherBlackNorFlatAndTheSameTwice) {
    igfxContext* gfx = sceneGlContext(kWidth, kHeight, kRows);
    ASSERT_NE(gfx, nullptr);
    std::string error;
    void* library = platform::openLibrary(std::string(FERROLUX_BIN_DIR) + "/RenderTreads.so", &error);
    ASSERT_NE(library, nullptr) << error;
    auto create =
        reinterpret_cast<CreateSceneFunction>(platform::librarySymbol(library, "CreateScene", &error));
    ASSERT_NE(create, nullptr) << error;
    cRenderModuleBase* scene = create();
    ASSERT_NE(scene, nullptr);
    EXPECT_STREQ(scene->name(), "collidostairs");

    // Inside the tunnel, half a beat after a kick.
    cLoggingSync sync;
    // Each track the scene reads gets a value under "collidostairs#" plus its name; these values
    // together put the camera inside the tunnel.
    const std::pair<const char*, float> values[] = {
        {"camctr_y", -0.8f},    {"camctr_z", 8.0f},      {"campos_y", 0.5f},       {"campos_z", -2.5f},
        {"camspin", 2.0f},      {"camrot", 0.6f},        {"steps", 32.0f},         {"offset", 1.1f},
        {"phase", 37.4f},       {"box_scale_x", 4.2f},   {"box_scale_y", 4.2f},    {"scale", 3.0f},
        {"rotation", 18.0f},    {"position_left", 3.0f}, {"position_right", 3.0f}, {"position_bottom", 3.0f},
        {"position_top", 3.0f}, {"mainkick", 0.9f},      {"fogdist", 18.0f},       {"light_0", 1.0f},
        {"light_1", 0.3f},      {"light_2", 0.3f},       {"light_3", 0.3f},        {"usemask", 1.0f},
        {"viewwidth", 1.9f},    {"godrays", 0.5f},       {"radialdist", 0.02f},
    };
    for (const auto& [name, value] : values) {
        sync.values[std::string("collidostairs#") + name] = value;
    }
    cFakeModuleInput input(gfx, &sync);
    // Both frames are drawn at 72000 ms with unchanged input and sync values, so they must match
    // byte for byte.
    input.timeMs = 72000;
    // Both streams are captured to keep the scene's logging out of test output; only stderr is
    // checked, for error lines and uninitialised use.
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    scene->init(&input);
    const std::vector<uint8_t> first = renderFrame(gfx, scene, &input);
    const std::vector<uint8_t> second = renderFrame(gfx, scene, &input);
    testing::internal::GetCapturedStdout();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(log.find("## ERRR"), std::string::npos) << log;
    EXPECT_EQ(log.find("not initialized"), std::string::npos) << log;

    double sum = 0.0;
    double squares = 0.0;
    std::set<int> levels;
    for (size_t i = 0; i < first.size(); i += 4) {
        // Pixels are four bytes each, RGBA. Luma weights red, green and blue 3:6:1 in integer
        // arithmetic, so full white gives (765 + 1530 + 255) / 10 = 255.
        const int luma = (first[i] * 3 + first[i + 1] * 6 + first[i + 2]) / 10;
        sum += luma;
        squares += static_cast<double>(luma) * luma;
        levels.insert(luma);
    }
    const double pixels = static_cast<double>(first.size() / 4);
    const double mean = sum / pixels;
    // Standard deviation taken as the mean of squares minus the square of the mean.
    const double deviation = std::sqrt(squares / pixels - mean * mean);
    // A mean above 20 rules out a near-black frame. A deviation above 15 and more than 100
    // distinct luma levels rule out a flat or coarsely banded one.
    EXPECT_GT(mean, 20.0) << "too dark";
    EXPECT_GT(deviation, 15.0) << "flat";
    EXPECT_GT(levels.size(), 100u) << "too few levels";
    EXPECT_TRUE(first == second) << "the same music time gave another picture";
}

} // namespace
