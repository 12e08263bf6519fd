// The demo driver's own frames: which scenes draw and in which order, the loading bar's extents, and
// the fade's darkening.
#include "host/showFrames.h"

#include "contract/iSync.h"
#include "post/post_common.h"
#include "support/recordingGfxContext.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// Returns the value stored for a track name, and 0 for any name not in the table, whatever the
// time. A scene without a "#layer" entry therefore reads layer 0.
class TableSync final : public iSync {
public:
    std::map<std::string, float> values;
    float getValue(const std::string& name, const int64_t&) override {
        const auto found = values.find(name);
        return found == values.end() ? 0.0f : found->second;
    }
};

// Every call reports 1000 ms, 1.0 s and an empty spectrum, so the layer decisions do not depend on
// a clock.
class FixedInput final : public iModuleInput {
public:
    FixedInput(igfxContext* gfx, iSync* sync) : m_gfx(gfx), m_sync(sync) {}
    igfxContext* getGfx() override { return m_gfx; }
    iSync* getSync() override { return m_sync; }
    int64_t getTimeMs() override { return 1000; }
    float getTimeSeconds() override { return 1.0f; }
    float getSpectrumBand(int32_t, int32_t, float, int32_t) override { return 0.0f; }
    void getSpectrum(float*, int32_t*, bool) override {}

private:
    igfxContext* m_gfx;
    iSync* m_sync;
};

// Writes "render <name>" into the same recording context that logs state calls. The order of
// draws, and of the pushes and pops around them, can then be read from one list.
class NamedScene final : public cRenderModuleBase {
public:
    explicit NamedScene(std::string name, cRecordingGfxContext* gfx) : m_name(std::move(name)), m_gfx(gfx) {}
    void init(iModuleInput*) override {}
    void render(iModuleInput*) override { m_gfx->record("render " + m_name); }
    void reserved() override {}
    const char* name() override { return m_name.c_str(); }

private:
    std::string m_name;
    cRecordingGfxContext* m_gfx;
};

class LayersTest : public testing::Test {
protected:
    void addScene(const std::string& name) {
        m_scenes.push_back(std::make_unique<NamedScene>(name, &m_gfx));
        m_records.push_back(std::make_unique<ModuleRecord>());
        m_records.back()->scene = m_scenes.back().get();
        m_recordPointers.push_back(m_records.back().get());
    }
    // Clears earlier calls, runs one renderLayers pass and keeps only the scene draws; substr(7)
    // cuts the seven characters of "render " to leave the scene name.
    std::vector<std::string> drawn() {
        m_gfx.calls.clear();
        renderLayers(&m_gfx, &m_input, m_recordPointers);
        std::vector<std::string> order;
        for (const std::string& call : m_gfx.calls) {
            if (call.rfind("render ", 0) == 0) {
                order.push_back(call.substr(7));
            }
        }
        return order;
    }

    cRecordingGfxContext m_gfx;
    TableSync m_sync;
    // Members are initialised in declaration order, so m_gfx and m_sync already exist when their
    // addresses are taken here.
    FixedInput m_input{&m_gfx, &m_sync};
    std::vector<std::unique_ptr<NamedScene>> m_scenes;
    std::vector<std::unique_ptr<ModuleRecord>> m_records;
    std::vector<ModuleRecord*> m_recordPointers;
};

// Layers 0, -1 and a missing track (read as 0) draw nothing. Layers 0.5, 2, 2 and 3 draw in
// ascending order, and the two scenes at 2 keep their load order, tieA before tieB.
TEST_F(LayersTest, PositiveLayersDrawInAscendingOrderWithTiesInLoadOrder) {
    for (const char* name : {"zero", "negative", "missing", "high", "tieA", "low", "tieB"}) {
        addScene(name);
    }
    m_sync.values = {{"zero#layer", 0.0f}, {"negative#layer", -1.0f}, {"high#layer", 3.0f},
                     {"tieA#layer", 2.0f}, {"low#layer", 0.5f},     {"tieB#layer", 2.0f}};
    EXPECT_EQ(drawn(), (std::vector<std::string>{"low", "tieA", "tieB", "high"}));
    // Each scene between a push and a pop, after the black clear.
    const auto render = std::find(m_gfx.calls.begin(), m_gfx.calls.end(), "render low");
    ASSERT_NE(render, m_gfx.calls.end());
    EXPECT_EQ(*(render - 1), "pushRenderState");
    EXPECT_EQ(*(render + 1), "popRenderState");
}

// A record whose scene is null sits in the list after "a" and is passed over without drawing.
TEST_F(LayersTest, RecordsWithoutSceneAreSkipped) {
    addScene("a");
    m_records.push_back(std::make_unique<ModuleRecord>());
    m_recordPointers.push_back(m_records.back().get());
    m_sync.values = {{"a#layer", 1.0f}};
    EXPECT_EQ(drawn(), std::vector<std::string>{"a"});
}

// All twenty scenes sit on layer 1, so the cap of 16 keeps s0 to s15 by load order. The warning is
// printed once for the pass, not once per dropped scene.
TEST_F(LayersTest, MoreThanSixteenScenesDrawTheFirstSixteenAndWarnOnce) {
    for (int i = 0; i < 20; ++i) {
        addScene("s" + std::to_string(i));
        m_sync.values["s" + std::to_string(i) + "#layer"] = 1.0f;
    }
    testing::internal::CaptureStderr();
    const std::vector<std::string> order = drawn();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "## WARN: more than 16 scenes on screen; drawing the first 16 by load order\n");
    ASSERT_EQ(order.size(), 16u);
    EXPECT_EQ(order.front(), "s0");
    EXPECT_EQ(order.back(), "s15");
}

// Each loading frame draws one quad, the bar, so the drawQuad calls give its extents frame by
// frame.
std::vector<std::string> barExtents(cRecordingGfxContext& gfx) {
    std::vector<std::string> quads = gfx.callsStartingWith("drawQuad");
    return quads;
}

TEST(LoadingScreen, BarGrowsFromFromTowardsToOverSixteenFrames) {
    cRecordingGfxContext gfx;
    // Static so that the hook lambda can count without capturing anything; reset because a static
    // keeps its value between runs of the test.
    static int presents = 0;
    presents = 0;
    FrameHooks hooks;
    hooks.present = [] { ++presents; };
    drawLoadingScreen(&gfx, 0.0f, 1.0f, hooks);
    const std::vector<std::string> quads = barExtents(gfx);
    ASSERT_EQ(quads.size(), 16u);
    EXPECT_EQ(presents, 16);
    // x1 = 2p - 1 with p = t: the first step is empty, the last stops at t = 15/16.
    EXPECT_EQ(quads.front(), "drawQuad(-1, 0.00277778, -1, -0.00277778, 1, 1)");
    // The last of the 16 steps has t = 15/16, so x1 = 2 × 15/16 − 1 = 0.875, and the bar never
    // reaches 1 within the call.
    EXPECT_EQ(quads.back(), "drawQuad(-1, 0.00277778, 0.875, -0.00277778, 1, 1)");
    EXPECT_EQ(gfx.callsStartingWith("loadProgram(unlit").size(), 1u);

    gfx.calls.clear();
    // From 0 to 0 every step has x1 = 2 × 0 − 1 = −1, so the last quad is as empty as the first.
    drawLoadingScreen(&gfx, 0.0f, 0.0f, hooks);
    EXPECT_EQ(barExtents(gfx).back(), "drawQuad(-1, 0.00277778, -1, -0.00277778, 1, 1)") << "0 to 0 stays empty";
    // The unlit program loaded by the first call is kept, so this second call loads nothing.
    EXPECT_TRUE(gfx.callsStartingWith("loadProgram(unlit").empty()) << "unlit is loaded on the first call only";
}

TEST(LoadingScreen, FadeDarkensOverThirtyFramesUnderTheDestinationBlend) {
    cRecordingGfxContext gfx;
    // A state of the caller's that every field of the fade would change.
    RenderState before{};
    // These fields and the blend factors all differ from what the fade sets. Any field the fade
    // failed to set, or failed to restore, would show up in the whole-word comparisons below.
    before.depthWrite = 1;
    before.depthFunction = kDepthLequal;
    before.cullFace = 1;
    before.colorMask = 0x7;
    setBlendFactors(before, kBlendSrcAlpha, kBlendOneMinusSrcAlpha, kBlendOne, kBlendOneMinusSrcAlpha);
    gfx.renderState() = before;

    const Texture picture = cRecordingGfxContext::textureOf(7, 1920, 817);
    fadeOutLoadingScreen(&gfx, const_cast<Texture*>(&picture), FrameHooks{});
    const std::vector<std::string> colours = gfx.callsStartingWith("setVector(unlit, color");
    ASSERT_EQ(colours.size(), 30u);
    EXPECT_EQ(colours.front(), "setVector(unlit, color, 0, 0, 0, 0)");
    // The colour at frame i is i/30 on all four channels, so frame 0 gives 0 and frame 29 gives
    // 29/30 = 0.966667.
    EXPECT_EQ(colours.back(), "setVector(unlit, color, 0.966667, 0.966667, 0.966667, 0.966667)");

    // Each darkening quad is drawn under the post state with colour factors ZERO and
    // ONE_MINUS_SRC_ALPHA and alpha factors ONE and ONE, whole word compared.
    cRecordingGfxContext reference;
    reference.renderState() = before;
    // The expected state is built the same way from the same starting state: the post state, then
    // the blend word. renderStateBits packs it into one 64-bit value, so every field is compared
    // at once.
    post_set_state(&reference);
    setBlendWord(reference.renderState(), 0x1150);
    const uint64_t fadeState = renderStateBits(reference.renderState());
    int quads = 0;
    // The recording context stores the packed state in force at each call, so each drawQuad's
    // state can be checked on its own.
    for (const cRecordingGfxContext::Draw& draw : gfx.draws) {
        if (draw.call.rfind("drawQuad(", 0) == 0) {
            ++quads;
            EXPECT_EQ(draw.state, fadeState) << draw.call;
        }
    }
    EXPECT_EQ(quads, 30);
    EXPECT_EQ(renderStateBits(gfx.renderState()), renderStateBits(before))
        << "the fade's own state is popped afterwards";
}

} // namespace

namespace {

// 171000 itself is not past the end; only positions strictly greater are, and negative positions
// never end the show.
TEST(ShowEnd, TheFirstPositionAbove171000EndsTheShow) {
    struct Case {
        int32_t ms;
        bool over;
    };
    for (const Case c : {Case{170999, false}, Case{171000, false}, Case{171001, true}, Case{-1000, false}}) {
        SCOPED_TRACE(c.ms);
        EXPECT_EQ(pastEndOfShow(c.ms), c.over);
    }
}

// After scene i of n, the bar steps from (i−1)/n (0 for the first scene) to i/n, and the final
// step goes from (n−1)/n to 1. For n = 3, the step after scene 2 runs from 1/3 to 2/3; with no
// scenes, only the final step from 0 to 1 remains.
TEST(LoadingSteps, TheBarLagsOneSceneAndEndsAtOne) {
    struct Case {
        size_t count;
        std::vector<std::pair<float, float>> steps; // after each scene, then the final step
    };
    const Case cases[] = {
        {1, {{0.0f, 0.0f}, {0.0f, 1.0f}}},
        {3, {{0.0f, 0.0f}, {0.0f, 1.0f / 3}, {1.0f / 3, 2.0f / 3}, {2.0f / 3, 1.0f}}},
        {0, {{0.0f, 1.0f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        std::vector<std::pair<float, float>> steps;
        for (size_t i = 0; i < c.count; ++i) {
            const LoadingStep step = loadingStepAfter(i, c.count);
            steps.emplace_back(step.from, step.to);
        }
        const LoadingStep last = finalLoadingStep(c.count);
        steps.emplace_back(last.from, last.to);
        ASSERT_EQ(steps.size(), c.steps.size());
        for (size_t i = 0; i < steps.size(); ++i) {
            // EXPECT_FLOAT_EQ allows a few units in the last place, since thirds cannot be exact
            // in float.
            EXPECT_FLOAT_EQ(steps[i].first, c.steps[i].first);
            EXPECT_FLOAT_EQ(steps[i].second, c.steps[i].second);
        }
    }
}

} // namespace
