// Applying the packed render state: only changed fields reach GL, in a fixed order; push and pop.
#include "gfx/gl/cRenderStateTracker.h"

#include "support/glRecorder.h"

#include <gtest/gtest.h>

namespace {

using Calls = std::vector<std::string>;

// The fixture applies one complete state and then clears the recording, so each test sees only the
// calls caused by its own changes.
class RenderStateTest : public testing::Test {
protected:
    RenderStateTest() {
        // A settled state: everything applied once.
        m_tracker.pending().depthWrite = 1;
        m_tracker.pending().colorMask = 0xF;
        setBlendFactors(m_tracker.pending(), kBlendOne, kBlendZero, kBlendOne, kBlendZero);
        // Bits 0, 1 and 3 are set, so clip plane 2 starts off.
        m_tracker.pending().clipPlanes = 0b1011;
        m_tracker.apply();
        m_recorder.clear();
    }
    cGlRecorder m_recorder;
    cRenderStateTracker m_tracker;
};

// apply sends only the fields that differ from the last applied state. A second apply with no
// change in between has nothing to send.
TEST_F(RenderStateTest, ApplyingTwiceIssuesNothingTheSecondTime) {
    m_tracker.pending().cullFace = 1;
    m_tracker.apply();
    EXPECT_EQ(m_recorder.calls(), Calls{glCall("glEnable", GL_CULL_FACE)});
    m_recorder.clear();
    m_tracker.apply();
    EXPECT_TRUE(m_recorder.calls().empty());
}

TEST_F(RenderStateTest, DisablingClipPlaneTwoTouchesOnlyThatPlane) {
    // Clearing bit 2 leaves the mask at 0b1011, which equals the applied value.
    m_tracker.pending().clipPlanes = 0b1011 & ~0b0100u; // plane 2 was off already: nothing
    m_tracker.apply();
    EXPECT_TRUE(m_recorder.calls().empty());
    // Plane 2 is switched on and the recording cleared, so that turning it off again shows exactly
    // one glDisable.
    m_tracker.pending().clipPlanes = 0b1111;
    m_tracker.apply();
    m_recorder.clear();
    m_tracker.pending().clipPlanes = 0b1011;
    m_tracker.apply();
    EXPECT_EQ(m_recorder.calls(), Calls{glCall("glDisable", GL_CLIP_PLANE2)});
}

TEST_F(RenderStateTest, BlendWordFromAPlugInIssuesOneSeparateBlendFunction) {
    // One packed word sets all four blend factors, and they reach GL as a single separate blend
    // call.
    setBlendWord(m_tracker.pending(), 0x1150);
    m_tracker.apply();
    EXPECT_EQ(m_recorder.calls(),
              Calls{glCall("glBlendFuncSeparate", GL_ZERO, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE)});
}

// The expected list shows a fixed issue order. The colour mask comes last even though it was set
// first, and 0b0101 enables only red and blue. Clip planes going from 0b1011 to 0b0011 disable
// plane 3 alone.
TEST_F(RenderStateTest, ChangedFieldsAreIssuedInTheirFixedOrder) {
    RenderState& p = m_tracker.pending();
    p.colorMask = 0b0101;
    p.depthWrite = 0;
    p.depthFunction = kDepthLequal;
    p.polygonMode = kPolygonLine;
    p.cullBack = 1;
    p.cullFace = 1;
    p.frontFaceCcw = 1;
    p.multisample = 1;
    p.clipPlanes = 0b0011;
    setBlendFactors(p, kBlendSrcAlpha, kBlendOneMinusSrcAlpha, kBlendOne, kBlendOne);
    m_tracker.apply();
    const Calls expected{
        glCall("glDepthMask", GL_FALSE),
        glCall("glDepthFunc", GL_LEQUAL),
        glCall("glPolygonMode", GL_FRONT_AND_BACK, GL_LINE),
        glCall("glCullFace", GL_BACK),
        glCall("glEnable", GL_CULL_FACE),
        glCall("glFrontFace", GL_CCW),
        glCall("glEnable", GL_MULTISAMPLE),
        glCall("glDisable", GL_CLIP_PLANE3),
        glCall("glBlendFuncSeparate", GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE),
        glCall("glColorMask", GL_TRUE, GL_FALSE, GL_TRUE, GL_FALSE),
    };
    EXPECT_EQ(m_recorder.calls(), expected);
}

TEST_F(RenderStateTest, ForgettingTheAppliedStateIssuesEveryField) {
    // After forgetApplied, apply sends every field, including those equal to what GL last
    // received.
    m_tracker.forgetApplied();
    m_tracker.apply();
    // 7 single fields, 4 clip planes, the blend function and the colour mask.
    EXPECT_EQ(m_recorder.calls().size(), 13u);
}

// push saves a copy of the pending state and pop restores the most recent copy. A pop on an empty
// stack leaves the pending state and the depth unchanged.
TEST_F(RenderStateTest, PopRestoresTheSecondPushAndAnEmptyStackChangesNothing) {
    RenderState& p = m_tracker.pending();
    p.depthFunction = kDepthGreater;
    m_tracker.push();
    p.depthFunction = kDepthEqual;
    m_tracker.push();
    p.depthFunction = kDepthAlways;
    m_tracker.pop();
    EXPECT_EQ(p.depthFunction, kDepthEqual);
    m_tracker.pop();
    EXPECT_EQ(p.depthFunction, kDepthGreater);
    m_tracker.pop();
    EXPECT_EQ(p.depthFunction, kDepthGreater);
    EXPECT_EQ(m_tracker.depth(), 0u);
    EXPECT_TRUE(m_recorder.calls().empty()) << "push and pop apply nothing";
}

} // namespace
