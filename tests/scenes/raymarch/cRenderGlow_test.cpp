// The "raymarch" scene through the recording context and the key-logging sync: which tracks a frame
// reads and in what order (never the other variant's), the program and its six uniforms, the camera
// turn, the state of the ray-march draw, and the post chain's branches at their thresholds (mono or
// RGB sharpening, the two glow set-ups, colour offset, the streak branch).
#include "scenes/raymarch/cRenderGlow.h"

#include "support/sceneFakes.h"
#include "support/sceneRecordingGfx.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Adds the scene's prefix to each name and keeps the order, so the result compares directly with
// sync.asked.
std::vector<std::string> keys(std::initializer_list<const char*> parameters) {
    std::vector<std::string> out;
    for (const char* parameter : parameters) {
        out.push_back(std::string("raymarch#") + parameter);
    }
    return out;
}

// Tracks read only by variant 1, and only by variant 2. A frame must read its own set and never
// the other.
const std::vector<std::string> kVariant1Tracks = keys({"isect_siz", "middle_ofs", "bot_cutoff"});
const std::vector<std::string> kVariant2Tracks =
    keys({"logoanim", "logodepth", "volrot", "volsiz", "aspectlerp", "circlescale"});

class RenderGlowTest : public testing::Test {
protected:
    // Every read is checked against 12345 ms, and time_s carries it as 12.345 seconds.
    RenderGlowTest() : input(&gfx, &sync) { input.timeMs = 12345; }

    void set(const char* parameter, float value) { sync.values[std::string("raymarch#") + parameter] = value; }

    // One frame; the scene's init runs first, the log and events cover only the frame.
    void renderFrame() {
        // Init runs on every call, so a test can clear sync.values and call this again. Clearing
        // after init drops init's loads from the events and the log.
        scene.init(&input);
        gfx.events.clear();
        sync.clearLog();
        scene.render(&input);
    }

    // Names bound by useProgram, in order, with duplicates kept.
    std::vector<std::string> programsUsed() const {
        std::vector<std::string> used;
        for (const SceneGfxEvent& event : gfx.eventsOf("useProgram")) {
            used.push_back(event.name);
        }
        return used;
    }
    bool used(const std::string& program) const {
        const auto list = programsUsed();
        return std::find(list.begin(), list.end(), program) != list.end();
    }
    // Every value a uniform of a program received in the frame, in order.
    std::vector<std::vector<float>> uniformValues(const std::string& program, const std::string& uniform) const {
        std::vector<std::vector<float>> values;
        for (const SceneGfxEvent& event : gfx.eventsOf("setVector")) {
            if (event.program == program && event.name == uniform) {
                values.push_back(event.values);
            }
        }
        return values;
    }
    // The full-screen draw made with a given program.
    std::vector<SceneGfxEvent> drawsWith(const std::string& program) const {
        std::vector<SceneGfxEvent> draws;
        for (const SceneGfxEvent& event : gfx.eventsOf("draw")) {
            if (event.program == program) {
                draws.push_back(event);
            }
        }
        return draws;
    }

    // Default size; the scratch target is expected below to be 1280 by 544.
    cSceneRecordingGfx gfx;
    cLoggingSync sync;
    cFakeModuleInput input;
    cRenderGlow scene;
};

TEST_F(RenderGlowTest, LoadsBothProgramsAndNamesItself) {
    // Called directly rather than through renderFrame, so the load events are still there to
    // check.
    scene.init(&input);
    const auto loads = gfx.eventsOf("loadProgram");
    ASSERT_EQ(loads.size(), 2u) << gfx.transcript();
    EXPECT_EQ(loads[0].name, "raymarch01");
    EXPECT_EQ(loads[1].name, "raymarch02");
    // detail is searched, not compared, because it holds both file paths.
    EXPECT_NE(loads[0].detail.find("data/shaders/raymarch01.vert"), std::string::npos) << loads[0].detail;
    EXPECT_NE(loads[1].detail.find("data/shaders/raymarch02.frag"), std::string::npos) << loads[1].detail;
    EXPECT_STREQ(scene.name(), "raymarch");
}

// The variant switch: the program drawn, the tracks read (and in which order), the uniforms sent.
TEST_F(RenderGlowTest, SceneVersionPicksTheVariantAndReadsOnlyItsTracks) {
    struct Case {
        float sceneVersion;
        const char* program;
    };
    // 0.4999 and 0.5 bracket the switch: values below 0.5 give variant 1, and 0.5 and above give
    // variant 2.
    for (const Case& c : {Case{0.0f, "raymarch01"}, Case{0.4999f, "raymarch01"}, Case{0.5f, "raymarch02"},
                          Case{1.0f, "raymarch02"}}) {
        SCOPED_TRACE(c.sceneVersion);
        // Cleared for each case, so tracks set in the previous case do not carry over.
        sync.values.clear();
        set("sceneversion", c.sceneVersion);
        set("sharp_mono", 0.5f); // mono: the post chain does not read sceneversion again
        renderFrame();

        const bool second = std::string(c.program) == "raymarch02";
        const auto& own = second ? kVariant2Tracks : kVariant1Tracks;
        const auto& other = second ? kVariant1Tracks : kVariant2Tracks;
        // Expected order: camera, the shared scene tracks, sceneversion, the variant's own tracks,
        // then the post chain's.
        std::vector<std::string> expected = keys({"camctr_x", "camctr_y", "camctr_z", "campos_x", "campos_y",
                                                  "campos_z", "camrot", "synctime_s", "glowintensity", "globelo",
                                                  "topglow", "topglowpos", "main_distofs", "sceneversion"});
        expected.insert(expected.end(), own.begin(), own.end());
        const auto post = keys({"sharp_mono", "sharpenits", "streakits", "glowits"});
        expected.insert(expected.end(), post.begin(), post.end());
        EXPECT_EQ(sync.asked, expected);
        for (const std::string& key : other) {
            EXPECT_FALSE(sync.wasAskedFor(key)) << key;
        }
        EXPECT_TRUE(std::all_of(sync.askedAt.begin(), sync.askedAt.end(), [](int64_t t) { return t == 12345; }));

        const auto draws = drawsWith(c.program);
        ASSERT_EQ(draws.size(), 1u) << gfx.transcript();
        EXPECT_EQ(draws[0].name, "fullscreenQuad");
        // The other variant's program is never bound.
        EXPECT_FALSE(used(second ? "raymarch01" : "raymarch02"));
    }
}

TEST_F(RenderGlowTest, SendsTheSixUniformsInOrderWithTheirTracks) {
    struct Case {
        float sceneVersion;
        const char* program;
        std::vector<float> parms2;
        std::vector<float> parms3;
    };
    // Variant 1 sends {isect_siz, glowintensity, main_distofs, middle_ofs} and {bot_cutoff, 0, 0,
    // 0}. Variant 2 sends {aspectlerp, glowintensity, main_distofs, circlescale} and {logoanim,
    // logodepth, volrot, volsiz}.
    const Case cases[] = {
        {0.0f, "raymarch01", {11.0f, 2.0f, 6.0f, 12.0f}, {13.0f, 0.0f, 0.0f, 0.0f}},
        {0.5f, "raymarch02", {18.0f, 2.0f, 6.0f, 19.0f}, {14.0f, 15.0f, 16.0f, 17.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        sync.values.clear();
        set("sceneversion", c.sceneVersion);
        set("synctime_s", 1.0f);
        set("glowintensity", 2.0f);
        set("globelo", 3.0f);
        set("topglow", 4.0f);
        set("topglowpos", 5.0f);
        set("main_distofs", 6.0f);
        set("camctr_x", 7.0f);
        set("camctr_y", 8.0f);
        set("camctr_z", 9.0f);
        set("campos_x", 0.5f);
        set("campos_y", 0.25f);
        set("campos_z", 10.0f);
        set("isect_siz", 11.0f);
        set("middle_ofs", 12.0f);
        set("bot_cutoff", 13.0f);
        set("logoanim", 14.0f);
        set("logodepth", 15.0f);
        set("volrot", 16.0f);
        set("volsiz", 17.0f);
        set("aspectlerp", 18.0f);
        set("circlescale", 19.0f);
        renderFrame();

        std::vector<std::string> order;
        for (const SceneGfxEvent& event : gfx.eventsOf("setVector")) {
            if (event.program == c.program) {
                order.push_back(event.name);
            }
        }
        EXPECT_EQ(order, (std::vector<std::string>{"time_s", "parms", "camctr", "campos", "parms2", "parms3"}));
        // time_s is synctime_s, then the frame time in seconds (12345 ms gives 12.345), then 0 and
        // 1.
        EXPECT_EQ(uniformValues(c.program, "time_s")[0], (std::vector<float>{1.0f, 12.345f, 0.0f, 1.0f}));
        // parms is globelo, topglow, topglowpos and 0.
        EXPECT_EQ(uniformValues(c.program, "parms")[0], (std::vector<float>{3.0f, 4.0f, 5.0f, 0.0f}));
        // Both points carry w = 1.
        EXPECT_EQ(uniformValues(c.program, "camctr")[0], (std::vector<float>{7.0f, 8.0f, 9.0f, 1.0f}));
        EXPECT_EQ(uniformValues(c.program, "campos")[0], (std::vector<float>{0.5f, 0.25f, 10.0f, 1.0f}));
        EXPECT_EQ(uniformValues(c.program, "parms2")[0], c.parms2);
        EXPECT_EQ(uniformValues(c.program, "parms3")[0], c.parms3);
    }
}

TEST_F(RenderGlowTest, CamRotTurnsThePositionAboutYAndLeavesTheTargetAlone) {
    struct Case {
        float degrees;
        float x, z;
        float expectedX, expectedZ;
    };
    // 90 degrees takes (0, 5) to (5, 0), 180 takes (1, 5) to (-1, -5), and -90 takes (0, 5) to
    // (-5, 0). That is x' = x cos + z sin and z' = z cos - x sin.
    for (const Case& c : {Case{90.0f, 0.0f, 5.0f, 5.0f, 0.0f}, Case{0.0f, 0.0f, 5.0f, 0.0f, 5.0f},
                          Case{180.0f, 1.0f, 5.0f, -1.0f, -5.0f}, Case{-90.0f, 0.0f, 5.0f, -5.0f, 0.0f}}) {
        SCOPED_TRACE(c.degrees);
        sync.values.clear();
        set("camrot", c.degrees);
        set("campos_x", c.x);
        set("campos_y", 2.0f);
        set("campos_z", c.z);
        set("camctr_x", 1.0f);
        set("camctr_z", 3.0f);
        renderFrame();
        const auto campos = uniformValues("raymarch01", "campos");
        ASSERT_EQ(campos.size(), 1u);
        EXPECT_NEAR(campos[0][0], c.expectedX, 1e-5f);
        // A turn about Y leaves y as it is.
        EXPECT_FLOAT_EQ(campos[0][1], 2.0f);
        EXPECT_NEAR(campos[0][2], c.expectedZ, 1e-5f);
        EXPECT_FLOAT_EQ(campos[0][3], 1.0f);
        // camctr is not turned; the unset camctr_y comes through as 0.
        EXPECT_EQ(uniformValues("raymarch01", "camctr")[0], (std::vector<float>{1.0f, 0.0f, 3.0f, 1.0f}));
    }
}

TEST_F(RenderGlowTest, RayMarchDrawsPremultipliedIntoAClearedFullSizeTargetAndLeavesNoTargetOut) {
    renderFrame();
    const auto draws = drawsWith("raymarch01");
    ASSERT_EQ(draws.size(), 1u);
    // Bytes 3 and 4 of the render state: colour ONE, ONE_MINUS_SRC_ALPHA; alpha ONE, ONE.
    EXPECT_EQ((draws[0].state >> 24) & 0xFFFFu, 0x1151u);
    const auto clears = gfx.eventsOf("setClearColor");
    ASSERT_FALSE(clears.empty());
    // The first clear of the frame is to transparent black.
    EXPECT_EQ(clears[0].values, (std::vector<float>{0.0f, 0.0f, 0.0f, 0.0f}));
    // Drawn over the whole of a full-size scratch target.
    std::vector<float> viewport;
    // Keeps the last viewport set before the ray-march draw.
    for (const SceneGfxEvent& event : gfx.events) {
        if (event.op == "setViewport") {
            viewport = event.values;
        } else if (event.op == "draw" && event.program == "raymarch01") {
            break;
        }
    }
    EXPECT_EQ(viewport, (std::vector<float>{0.0f, 0.0f, 1280.0f, 544.0f}));
    EXPECT_EQ(gfx.outstandingTargets(), 0);
    // The push around the ray-march draw is matched; the post chain leaves the stack as it found it.
    EXPECT_EQ(gfx.eventsOf("pushRenderState").size(), gfx.eventsOf("popRenderState").size());

    // The last draw is the copy of the result into the target bound when render began: every
    // target the scene bound is unbound again before it.
    size_t lastDraw = 0;
    size_t lastUnbind = 0;
    for (size_t i = 0; i < gfx.events.size(); ++i) {
        if (gfx.events[i].op == "draw") {
            lastDraw = i;
        } else if (gfx.events[i].op == "unbind") {
            lastUnbind = i;
        }
    }
    EXPECT_GT(lastDraw, lastUnbind) << gfx.transcript();
    // Every bind is matched by an unbind.
    EXPECT_EQ(gfx.eventsOf("bind").size(), gfx.eventsOf("unbind").size());
}

// The post chain at its thresholds. The glow is seen through its levels passes (bright pass
// {threshold, 255, 1.3}, stretch {0, white, gamma}) and the weights of its add passes.
TEST_F(RenderGlowTest, SharpMonoPicksSharpeningGlowAndColourOffset) {
    struct Case {
        float sharpMono;
        float sceneVersion;
        bool mono;
        std::vector<float> sharpen;
    };
    // sharpen is {sharpenits, strength, third, fourth}. RGB uses strength 0.0125 in variant 1 and
    // 0.025 in variant 2. Mono uses 0.05 and 0.9, with sharp_mono's value as the fourth.
    const Case cases[] = {
        {0.01f, 0.0f, false, {0.7f, 0.0125f, 1.0f, 0.0f}}, // exactly 0.01 is not above: RGB
        {0.01f, 0.5f, false, {0.7f, 0.025f, 1.0f, 0.0f}},  // variant 2 sharpens RGB harder
        {0.0f, 0.0f, false, {0.7f, 0.0125f, 1.0f, 0.0f}},
        {0.02f, 0.0f, true, {0.7f, 0.05f, 0.9f, 0.02f}},
        {0.02f, 0.5f, true, {0.7f, 0.05f, 0.9f, 0.02f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "sharp_mono " << c.sharpMono << " sceneversion " << c.sceneVersion);
        sync.values.clear();
        set("sharp_mono", c.sharpMono);
        set("sceneversion", c.sceneVersion);
        set("sharpenits", 0.7f);
        set("glowits", 0.75f);
        renderFrame();

        const char* sharpenProgram = c.mono ? "sharpenmono" : "sharpenrgb";
        const auto sharpen = uniformValues(sharpenProgram, "sharpen");
        ASSERT_EQ(sharpen.size(), 1u) << gfx.transcript();
        EXPECT_EQ(sharpen[0], c.sharpen);
        EXPECT_FALSE(used(c.mono ? "sharpenrgb" : "sharpenmono"));
        // Exactly one sharpen pass in the frame, given the frame time in seconds.
        EXPECT_EQ(uniformValues("sharpenrgb", "time_s").size() + uniformValues("sharpenmono", "time_s").size(), 1u);
        EXPECT_EQ(uniformValues(sharpenProgram, "time_s")[0][0], 12.345f);
        // fxaa's subpixel setting is 0.75 in all four components on both branches.
        EXPECT_EQ(uniformValues("fxaa", "fxaaQualitySubpix"), (std::vector<std::vector<float>>{{0.75f, 0.75f, 0.75f, 0.75f}}));

        // sceneversion is read a second time only on the RGB branch, glowits only on the mono one.
        const auto reads = std::count(sync.asked.begin(), sync.asked.end(), "raymarch#sceneversion");
        EXPECT_EQ(reads, c.mono ? 1 : 2);
        EXPECT_EQ(sync.wasAskedFor("raymarch#glowits"), c.mono);

        const auto levels = uniformValues("levels", "levels_inout");
        const auto gamma = uniformValues("levels", "gamma");
        ASSERT_EQ(levels.size(), 2u) << "the glow's two levels passes only (no streaks)";
        // Mono uses bright-pass threshold 64 and stretch gamma 1.3; RGB uses 220 and 2.0.
        const float threshold = c.mono ? 64.0f : 220.0f;
        const float stretchGamma = c.mono ? 1.3f : 2.0f;
        EXPECT_EQ(levels[0], (std::vector<float>{threshold, 255.0f, 0.0f, 255.0f}));
        EXPECT_FLOAT_EQ(gamma[0][0], 1.3f);
        EXPECT_EQ(levels[1], (std::vector<float>{0.0f, 255.0f, 0.0f, 255.0f}));
        EXPECT_FLOAT_EQ(gamma[1][0], stretchGamma);

        // Weights of the glow's levels as its add passes receive them: (w3, w4), then (w2, 1), (w1, 1), (w0, 1).
        std::vector<std::vector<float>> weights;
        for (const auto& value : uniformValues("add_comp", "opasity")) {
            weights.push_back({value[0], value[1]});
        }
        // Mono weights every level by glowits (0.75), and the first pair's second weight is also
        // 0.75. RGB sends zero weights, with 1 as every second weight.
        const float w = c.mono ? 0.75f : 0.0f;
        const float last = c.mono ? 0.75f : 1.0f;
        EXPECT_EQ(weights, (std::vector<std::vector<float>>{{w, last}, {w, 1.0f}, {w, 1.0f}, {w, 1.0f}}));

        // The colour offset runs only on mono, with 5 and 2 as the first two components of parms.
        const auto offset = uniformValues("coloffset", "parms");
        if (c.mono) {
            ASSERT_EQ(offset.size(), 1u);
            EXPECT_EQ(offset[0][0], 5.0f);
            EXPECT_EQ(offset[0][1], 2.0f);
        } else {
            EXPECT_TRUE(offset.empty()) << "no colour offset on the RGB branch";
        }
        EXPECT_EQ(gfx.outstandingTargets(), 0);
    }
}

TEST_F(RenderGlowTest, StreaksRunOnlyAboveZero) {
    struct Case {
        float streakits;
        bool streaks;
    };
    // streakits must be strictly above 0; both 0 and -0.5 skip the streaks.
    for (const Case& c : {Case{0.0f, false}, Case{-0.5f, false}, Case{0.6f, true}}) {
        SCOPED_TRACE(c.streakits);
        sync.values.clear();
        set("streakits", c.streakits);
        renderFrame();
        // The streak branch makes five directional-blur draws.
        EXPECT_EQ(drawsWith("dir_blur_rnd").size(), c.streaks ? 5u : 0u);
        EXPECT_EQ(used("hsl"), c.streaks);
        const auto composite = uniformValues("add_comp_dither", "opasity");
        if (c.streaks) {
            EXPECT_EQ(uniformValues("dir_blur_rnd", "blurdir")[0], (std::vector<float>{1.0f, 0.0f, 0.0f, 0.0f}));
            EXPECT_EQ(uniformValues("hsl", "hsl_adjust")[0], (std::vector<float>{0.0f, 0.0f, 0.0f, 0.0f}));
            // sharp_mono is unset here, and the streak branch ends with a sharpenmono pass of {1,
            // 0.0125, 0.8, 0}.
            EXPECT_EQ(uniformValues("sharpenmono", "sharpen").back(), (std::vector<float>{1.0f, 0.0125f, 0.8f, 0.0f}));
            // The streak composite, then the glow's own final composite.
            ASSERT_EQ(composite.size(), 2u);
            // streakits 0.6 is the streak composite's weight, with 1 as its second component.
            EXPECT_EQ(composite[0][0], 0.6f);
            EXPECT_EQ(composite[0][1], 1.0f);
        } else {
            EXPECT_EQ(composite.size(), 1u) << "only the glow's composite";
            // Without streaks, only the glow's two levels passes run.
            EXPECT_EQ(uniformValues("levels", "levels_inout").size(), 2u) << "no streak levels passes";
        }
        // No temporary target stays out on either branch.
        EXPECT_EQ(gfx.outstandingTargets(), 0);
    }
}

} // namespace
