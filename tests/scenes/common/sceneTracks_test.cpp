// Track keys: scene name, "#", parameter, read at the frame's music time.
#include "scenes/common/sceneTracks.h"
#include "support/cNullGfxContext.h"
#include "support/sceneFakes.h"

#include <gtest/gtest.h>

namespace {

TEST(SceneTracks, KeyIsSceneNameHashParameter) {
    EXPECT_EQ(trackKey("kaleido3d", "fovy"), "kaleido3d#fovy");
    EXPECT_EQ(trackKey("raymarch", "camctr_x"), "raymarch#camctr_x");
    EXPECT_EQ(trackKey("collidostairs", "layer"), "collidostairs#layer");
}

TEST(SceneTracks, ReadsEveryParameterAtTheFrameTime) {
    cNullGfxContext gfx;
    cLoggingSync sync;
    sync.values["attractor#p0"] = 1.25f;
    cFakeModuleInput input(&gfx, &sync);
    input.timeMs = 13714;
    const cSceneTracks track(&input, "attractor");
    input.timeMs = 99999; // the clock moves on during the frame; the frame keeps its time
    EXPECT_EQ(track("p0"), 1.25f);
    EXPECT_EQ(track("p1"), 0.0f);
    EXPECT_EQ(sync.asked, (std::vector<std::string>{"attractor#p0", "attractor#p1"}));
    EXPECT_EQ(sync.askedAt, (std::vector<int64_t>{13714, 13714}));
    EXPECT_FALSE(sync.wasAskedFor("attractor#p2"));
}

} // namespace
