// Guarded pooled targets: checked access, a release that happens once, and the target handed to a
// post effect's output argument.
#include "post/post_copy.h"
#include "scenes/common/cGuardedRenderTarget.h"
#include "support/cNullGfxContext.h"
#include "support/sceneRecordingGfx.h"

#include <gtest/gtest.h>

namespace {

TEST(GuardedRenderTarget, ReleasedTwiceReleasesOnce) {
    cSceneRecordingGfx gfx;
    testing::internal::CaptureStderr();
    {
        cGuardedRenderTarget target = guardedTempTarget(&gfx);
        target.release();
        EXPECT_EQ(target.handle().target, nullptr);
        EXPECT_EQ(target.handle().owner, nullptr);
        target.release();
    } // and the destructor releases a third time
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(gfx.eventsOf("releaseTempRenderTarget").size(), 1u) << gfx.transcript();
    EXPECT_EQ(gfx.outstandingTargets(), 0);
}

TEST(GuardedRenderTarget, GoesBackToThePoolAtTheEndOfItsScope) {
    cSceneRecordingGfx gfx;
    {
        cGuardedRenderTarget a = guardedTempTarget(&gfx);
        cGuardedRenderTarget b = guardedTempTarget(&gfx, 2);
        EXPECT_EQ(gfx.outstandingTargets(), 2);
        EXPECT_EQ(b.texture()->width, 640);
    }
    EXPECT_EQ(gfx.outstandingTargets(), 0);
    const auto releases = gfx.eventsOf("releaseTempRenderTarget");
    ASSERT_EQ(releases.size(), 2u);
    EXPECT_EQ(releases[0].name, "rt2"); // the later one first, as scopes end
    EXPECT_EQ(releases[1].name, "rt1");
}

TEST(GuardedRenderTarget, HandsItsTargetToAPostEffect) {
    cSceneRecordingGfx gfx;
    cGuardedRenderTarget out = guardedTempTarget(&gfx);
    Texture input;
    testing::internal::CaptureStderr();
    post_copy_to(&gfx, &input, out.rt());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    const auto binds = gfx.eventsOf("bind");
    ASSERT_EQ(binds.size(), 1u) << gfx.transcript();
    EXPECT_EQ(binds[0].name, "rt1");
}

TEST(GuardedRenderTarget, UseOfAnEmptyHandleIsReported) {
    cGuardedRenderTarget empty{TempRenderTarget()};
    testing::internal::CaptureStderr();
    EXPECT_EQ(empty.rt(), nullptr);
    EXPECT_EQ(empty.texture(), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "## ASSERT FAILED: (m_rt) rendertarget invalidated\n"
              "## ASSERT FAILED: (context != 0) \n"
              "## ASSERT FAILED: (m_rt) rendertarget invalidated\n"
              "## ASSERT FAILED: (context != 0) \n");
}

// A context whose release leaves the handle as it was.
class cForgetfulGfx final : public cNullGfxContext {
public:
    void releaseTempRenderTarget(TempRenderTarget&) override { ++releases; }
};

TEST(GuardedRenderTarget, AReleaseThatLeavesTheHandleSetIsReported) {
    cForgetfulGfx gfx;
    cSceneRecordingGfx pool;
    const std::string failed = "## ASSERT FAILED: (!m_rt) rt-release failed?!\n"
                               "## ASSERT FAILED: (!context) rt-release failed?!\n";
    testing::internal::CaptureStderr();
    {
        TempRenderTarget handle = pool.tempRenderTarget(8, 8);
        handle.owner = &gfx;
        cGuardedRenderTarget target(std::move(handle));
        target.release();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), failed);
        testing::internal::CaptureStderr();
    } // the context is still set, so the destructor tries once more
    EXPECT_EQ(testing::internal::GetCapturedStderr(), failed);
    // release, the guard's destructor, and the plain handle's own destructor: the context still set
    // means nothing vouches that the target went back.
    EXPECT_EQ(gfx.releases, 3);
}

} // namespace
