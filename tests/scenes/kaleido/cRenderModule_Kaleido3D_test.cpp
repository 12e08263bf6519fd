// The kaleidoscope scene on the recording context with the key-logging sync: what init loads, the
// tracks read each frame in order, the model choice (with NaN, infinite and huge values), the plain
// pass against the kaleidoscope pass (sixteen copies, winding from the parity, clip planes, state
// restored), the fade's units, the logo overlay's threshold and texture choice, the "angel_post" load
// and the targets given back.
#include "scenes/kaleido/cRenderModule_Kaleido3D.h"
#include "scenes/kaleido/kaleidoPost.h"

#include "scenes/common/kaleidoscopeTable.h"
#include "scenes/common/sceneCamera.h"
#include "support/sceneFakes.h"
#include "support/sceneRecordingGfx.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

// Each draw's recorded render-state word is ANDed with these masks, so only the bits under test
// are compared.
constexpr uint64_t kCullBits = 0x40000 | 0x80000; // culling on, back faces
constexpr uint64_t kCounterClockwiseBit = 0x100000;
constexpr uint64_t kClipPlaneBits = 0xF00;

// Each test gets a fresh 1280 by 544 recording context, a logging sync and the scene. The input is
// built from the addresses of gfx and sync.
class Kaleido3DTest : public testing::Test {
protected:
    Kaleido3DTest() : input(&gfx, &sync) {}

    // The tracks are set before init, so init already sees a 60 degree field of view, a camera 30
    // units out and a fade of 255. Init's events stay in gfx.events, and tests that never call
    // frame() read them there.
    void SetUp() override {
        // 30000 ms, so every track is asked at 30000 and time_s comes out as 30.0.
        input.timeMs = 30000;
        set("fovy", 60.0f);
        set("campos_z", 30.0f);
        set("fadeout", 255.0f);
        scene.init(&input);
    }

    // A value stays set for every later frame of the same test, because sync.values is never
    // cleared here.
    void set(const std::string& parameter, float value) { sync.values["kaleido3d#" + parameter] = value; }

    // Renders one frame and returns its events (the log starts empty).
    std::vector<SceneGfxEvent> frame() {
        // Both logs are cleared first, so the returned events and sync.asked hold only this
        // render's work, not init's or an earlier frame's.
        gfx.events.clear();
        sync.clearLog();
        scene.render(&input);
        return gfx.events;
    }

    // An empty name matches any name. Matching events keep their order.
    static std::vector<SceneGfxEvent> only(const std::vector<SceneGfxEvent>& events, const std::string& op,
                                           const std::string& name = std::string()) {
        std::vector<SceneGfxEvent> found;
        for (const SceneGfxEvent& event : events) {
            if (event.op == op && (name.empty() || event.name == name)) {
                found.push_back(event);
            }
        }
        return found;
    }

    // The last value a uniform of one program was given.
    static std::vector<float> lastOf(const std::vector<SceneGfxEvent>& events, const std::string& op,
                                     const std::string& uniform, const std::string& program) {
        std::vector<float> values;
        for (const SceneGfxEvent& event : events) {
            if (event.op == op && event.name == uniform && event.program == program) {
                // This overwrites on every match, so the result is the final value sent. It is
                // empty if that program never got the uniform.
                values = event.values;
            }
        }
        return values;
    }

    cSceneRecordingGfx gfx{1280, 544};
    cLoggingSync sync;
    cFakeModuleInput input;
    cRenderModule_Kaleido3D scene;
};

// No frame is drawn here; the events checked are the ones SetUp's init left behind.
TEST_F(Kaleido3DTest, InitLoadsProgramsThenPicturesThenModels) {
    std::vector<std::string> loads;
    for (const SceneGfxEvent& event : gfx.events) {
        if (event.op == "loadProgram" || event.op == "loadTexture" || event.op == "addModel") {
            // Texture loads have an empty detail, which is why their expected strings end in a
            // space.
            loads.push_back(event.op + " " + event.name + " " + event.detail);
            if (event.op == "loadTexture") {
                // No mipmaps, clamped to the edge, uncompressed, size from the image.
                EXPECT_EQ(event.values, (std::vector<float>{0, 2, 0, 0})) << event.name;
            }
        }
    }
    // The order is checked: six programs, then three pictures, then three models. angel_post is
    // among init's loads, and AngelProgramLoadedOnceAcrossInitAndFrames counts on that.
    const std::vector<std::string> expected = {
        "loadProgram radial data/shaders/radiallight.vert data/shaders/radiallight.frag",
        "loadProgram radial_kal data/shaders/radiallight_kal.vert data/shaders/radiallight_kal.frag",
        "loadProgram oren_nayar_notex data/shaders/oren_nayar_notex.vert data/shaders/oren_nayar_notex.frag",
        "loadProgram blinn_notex data/shaders/blinn_notex.vert data/shaders/blinn_notex.frag",
        "loadProgram debugcol data/shaders/debugcol.vert data/shaders/debugcol.frag",
        "loadProgram angel_post data/shaders/post_angel.vert data/shaders/post_angel.frag",
        "loadTexture data/textures/zet_logo_ana.jpg ",
        "loadTexture data/textures/zorblit_ana.jpg ",
        "loadTexture data/textures/bg_stripes.jpg ",
        "addModel kmodel0 data/models/sphere_explode2_r10.obj",
        "addModel kmodel1 data/models/quadsphere.obj",
        "addModel kmodel2 data/models/octaframe.obj",
    };
    EXPECT_EQ(loads, expected);
}

// Version 1 and logoits 0.5 put the frame on the paths that also read overlaytex, angelits and
// angelpos, so the whole list is exercised.
TEST_F(Kaleido3DTest, ReadsItsTracksInFrameOrderAtTheFrameTime) {
    set("version", 1.0f);
    set("logoits", 0.5f);
    frame();
    std::vector<std::string> expected;
    for (const char* parameter : {"camctr_x", "camctr_y", "camctr_z", "campos_x",   "campos_y", "campos_z",
                                  "fovy",     "clearits", "camrot",   "model",      "version",  "objofs",
                                  "objrot",   "mainkick", "mindist",  "maxdist",    "sharpits", "sharpmono",
                                  "renderbg", "fadeout",  "logoits",  "overlaytex", "angelits", "angelpos"}) {
        expected.push_back(std::string("kaleido3d#") + parameter);
    }
    // Exact equality checks the order and that no track is asked twice.
    EXPECT_EQ(sync.asked, expected);
    for (int64_t time : sync.askedAt) {
        EXPECT_EQ(time, 30000);
    }
}

// The integer part modulo 3; values with no usable integer part pick model 0.
TEST_F(Kaleido3DTest, ModelTrackPicksAModelForEveryValue) {
    // The expected model for 1e12 comes from fmod of the float's exact double value rather than
    // being written out, because the float rounding of 1e12 decides the remainder.
    const float huge = 1e12f;
    const std::string hugeModel =
        "kmodel" + std::to_string(static_cast<int>(std::fmod(static_cast<double>(huge), 3.0)));
    struct Case {
        float value;
        std::string model;
    };
    // Traces: -0.5 and 0.999 have integer part 0, giving kmodel0; 4.9 gives 4 mod 3 = 1; 2.0 gives
    // 2. NaN, both infinities and -1e12 are expected to fall to kmodel0.
    const Case kCases[] = {
        {-0.5f, "kmodel0"},
        {4.9f, "kmodel1"},
        {2.0f, "kmodel2"},
        {0.999f, "kmodel0"},
        {std::numeric_limits<float>::quiet_NaN(), "kmodel0"},
        {std::numeric_limits<float>::infinity(), "kmodel0"},
        {-std::numeric_limits<float>::infinity(), "kmodel0"},
        {-1e12f, "kmodel0"},
        {huge, hugeModel},
        {3e9f, "kmodel" + std::to_string(static_cast<int>(std::fmod(3e9, 3.0)))}, // past the 32-bit range
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.value);
        set("model", c.value);
        // The plain pass (version 0) and the kaleidoscope pass (version 1) must pick the same
        // model, so each case runs through both.
        for (float version : {0.0f, 1.0f}) {
            set("version", version);
            const auto draws = only(frame(), "drawModel");
            // This is an ASSERT so that an empty draw list cannot pass the loop below without
            // checking anything.
            ASSERT_FALSE(draws.empty());
            for (const SceneGfxEvent& draw : draws) {
                EXPECT_EQ(draw.name, c.model);
            }
        }
    }
}

// 0.5 still takes the plain pass; the next test's 0.51 takes the kaleidoscope pass, so the split
// lies between them.
TEST_F(Kaleido3DTest, VersionHalfDrawsThePlainPassOnce) {
    set("version", 0.5f);
    set("model", 1.0f);
    const auto events = frame();
    const auto draws = only(events, "drawModel");
    // Exactly one drawModel, so there is no sixteen-copy loop on this path.
    ASSERT_EQ(draws.size(), 1u) << gfx.transcript();
    EXPECT_EQ(draws[0].program, "radial");
    // Plain pass: back-face culling on, the counter-clockwise bit set, and no clip plane enabled.
    EXPECT_EQ(draws[0].state & kCullBits, kCullBits);
    EXPECT_NE(draws[0].state & kCounterClockwiseBit, 0u);
    EXPECT_EQ(draws[0].state & kClipPlaneBits, 0u);
    const Matrix4 identity = identityMatrix();
    EXPECT_EQ(gfx.lastValues("setMatrix", "modelmat"), std::vector<float>(identity.m, identity.m + 16));
    // 30000 ms arrives as 30.0 seconds.
    EXPECT_EQ(gfx.lastValues("setVector", "time_s").at(0), 30.0f);
    EXPECT_TRUE(only(events, "useProgram", "radial_kal").empty());
}

TEST_F(Kaleido3DTest, KaleidoscopePassDrawsSixteenCopiesWithTheirWindingAndClipPlanes) {
    set("version", 0.51f);
    set("objofs", 0.2f);
    set("objrot", 30.0f);
    set("mainkick", 0.7f);
    set("mindist", 4.0f);
    set("maxdist", 20.0f);
    const auto events = frame();
    const KaleidoscopeTable& table = kaleidoscopeTable();

    // Index 0 stands for "not found". If a push were event 0, pop could never be set, and
    // ASSERT_LT(0, 0) would fail.
    size_t push = 0;
    size_t pop = 0;
    for (size_t i = 0; i < events.size(); ++i) {
        if (events[i].op == "pushRenderState" && push == 0) {
            push = i;
        }
        if (events[i].op == "popRenderState" && push != 0 && pop == 0) {
            pop = i;
        }
    }
    ASSERT_LT(push, pop);
    // The state in force at the push, compared below with the state after the pop.
    const uint64_t before = events[push].state;

    int copy = 0;
    std::vector<float> mirror;
    for (size_t i = push; i < pop; ++i) {
        const SceneGfxEvent& event = events[i];
        // Each copy's k_to_w is sent before its draw, so the latest one seen belongs to the next
        // draw.
        if (event.op == "setMatrix" && event.name == "k_to_w") {
            mirror = event.values;
        }
        if (event.op != "drawModel") {
            continue;
        }
        SCOPED_TRACE(copy);
        ASSERT_LT(copy, 16);
        EXPECT_EQ(event.program, "radial_kal");
        // 0x700 sets three of the four bits in kClipPlaneBits, matching the three plane equations
        // ks_planeeq0 to ks_planeeq2 checked below.
        EXPECT_EQ(event.state & kClipPlaneBits, 0x700u);
        EXPECT_EQ(event.state & kCullBits, kCullBits);
        // A copy whose table parity is 1 draws counter-clockwise, and any other copy clockwise,
        // because a mirror reverses the winding.
        EXPECT_EQ((event.state & kCounterClockwiseBit) != 0, table.parity[copy] == 1);
        EXPECT_EQ(mirror, std::vector<float>(table.mirrors[copy].m, table.mirrors[copy].m + 16));
        ++copy;
    }
    EXPECT_EQ(copy, 16);
    // Everything the pass changed is undone by the pop.
    ASSERT_LT(pop + 1, events.size());
    EXPECT_EQ(events[pop + 1].state, before);
    EXPECT_EQ(before & kClipPlaneBits, 0u);

    // mainkick, mindist and maxdist reach radial_kal's parms as x, y and z, with w zero.
    EXPECT_EQ(lastOf(events, "setVector", "parms", "radial_kal"),
              (std::vector<float>{0.7f, 4.0f, 20.0f, 0.0f}));
    EXPECT_EQ(gfx.lastValues("setVector", "ks_planeeq0"), (std::vector<float>{0, 1, 0, 0}));
    EXPECT_EQ(gfx.lastValues("setVector", "ks_planeeq1"), (std::vector<float>{0, 0, 1, 0}));
    // The third plane has the normal (1, -1, 0)/sqrt(2); only its x and y are checked.
    const auto plane2 = gfx.lastValues("setVector", "ks_planeeq2");
    ASSERT_EQ(plane2.size(), 4u);
    EXPECT_NEAR(plane2[0], 1.0 / std::sqrt(2.0), 1e-7);
    EXPECT_NEAR(plane2[1], -1.0 / std::sqrt(2.0), 1e-7);
    // The model offset (0.2 x 15 = 3 along (1, 0.5, 1)) turned about the tilted axis.
    const Matrix4 expected =
        axisAngleRotation(0.33f, 0.29f, 0.43f, 30.0f) * translationMatrix(3.0f, 1.5f, 3.0f);
    const auto objectToKaleido = gfx.lastValues("setMatrix", "o_to_k");
    ASSERT_EQ(objectToKaleido.size(), 16u);
    for (int i = 0; i < 16; ++i) {
        EXPECT_FLOAT_EQ(objectToKaleido[static_cast<size_t>(i)], expected.m[i]) << i;
    }
}

TEST_F(Kaleido3DTest, CameraEyeTurnsOnlyWithCamrot) {
    set("campos_x", 2.0f);
    set("campos_y", 5.0f);
    set("campos_z", 30.0f);
    set("camctr_y", 1.0f);
    // Builds the expected vp with the scene's camera helper: centre (0, 1, 0) from camctr_y, up
    // +Y, fovy 60, aspect 1280/544 and depth 0.1 to 150.
    const auto viewProjectionFor = [](const Vector4& eye) {
        SceneCamera camera;
        camera.setEye(eye);
        camera.setCentre(Vector4(0, 1, 0, 1));
        camera.setUp(Vector4(0, 1, 0, 1));
        camera.setProjection(60.0f, 1280.0f / 544.0f, 0.1f, 150.0f);
        const Matrix4 vp = viewProjection(camera);
        return std::vector<float>(vp.m, vp.m + 16);
    };
    frame();
    // With camrot unset, the eye is campos unchanged, so the match is exact.
    EXPECT_EQ(gfx.lastValues("setMatrix", "vp"), viewProjectionFor(Vector4(2, 5, 30, 1)));

    set("camrot", 3.0f);
    frame();
    // For camrot 3, the eye turns 21 degrees about the (1.3, 0.3, 1.7) axis and then 33 degrees
    // about Y. 4.67 is 1.69 + 0.09 + 2.89, the squared length of that axis, so the axis is
    // normalised.
    const Matrix4 turn =
        axisAngleRotation(0, 1, 0, 33.0f) *
        axisAngleRotation(1.3f / std::sqrt(4.67f), 0.3f / std::sqrt(4.67f), 1.7f / std::sqrt(4.67f), 21.0f);
    const std::vector<float> turned = viewProjectionFor(turn * Vector4(2, 5, 30, 1));
    const std::vector<float> sent = gfx.lastValues("setMatrix", "vp");
    ASSERT_EQ(sent.size(), 16u);
    for (size_t i = 0; i < 16; ++i) {
        // The tolerance grows with each element's size, since the expected path runs through float
        // rotations.
        EXPECT_NEAR(sent[i], turned[i], 1e-4f * (1.0f + std::fabs(turned[i]))) << i;
    }
}

// post_levels takes 0..255 units, so the fade track is passed as it is.
TEST_F(Kaleido3DTest, FadeoutIsTheLevelsOutputWhiteIn255Units) {
    set("fadeout", 127.5f);
    const auto events = frame();
    const auto levels = only(events, "setVector", "levels_inout");
    ASSERT_FALSE(levels.empty());
    // Only the first levels_inout is the fade's: input range 0 to 255 and output range 0 to 127.5,
    // so white comes out at half.
    EXPECT_EQ(levels.front().values, (std::vector<float>{0, 255, 0, 127.5f}));
}

TEST_F(Kaleido3DTest, LogoOverlayRunsAboveOneStepAndPicksItsLogo) {
    struct Case {
        float logoits;
        float overlaytex;
        bool overlay;
        const char* logo;
        float factor;
    };
    // 1/255 is at the threshold and still gives no overlay, while 0.5 is above it. overlaytex 0.6
    // picks zorblit with factor 0.1; 0.5 picks the zet logo with factor 0.04.
    const Case kCases[] = {
        {1.0f / 255.0f, 1.0f, false, "", 0.0f},
        {0.0f, 0.0f, false, "", 0.0f},
        {0.5f, 0.6f, true, "data/textures/zorblit_ana.jpg", 0.1f},
        {0.5f, 0.5f, true, "data/textures/zet_logo_ana.jpg", 0.04f},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.logoits);
        SCOPED_TRACE(c.overlaytex);
        set("logoits", c.logoits);
        set("overlaytex", c.overlaytex);
        const auto events = frame();
        const auto dodge = only(events, "useProgram", "dodge_comp");
        EXPECT_EQ(dodge.empty(), !c.overlay);
        // overlaytex is read only when the overlay runs.
        EXPECT_EQ(sync.wasAskedFor("kaleido3d#overlaytex"), c.overlay);
        if (!c.overlay) {
            continue;
        }
        // The tex_over and opasity uniforms of either compositing program, in frame order.
        std::vector<std::string> overs;
        std::vector<std::vector<float>> opacities;
        for (const SceneGfxEvent& event : events) {
            if ((event.program == "dodge_comp" || event.program == "add_comp") && event.name == "tex_over") {
                overs.push_back(event.detail);
            }
            if ((event.program == "dodge_comp" || event.program == "add_comp") && event.name == "opasity") {
                opacities.push_back(event.values);
            }
        }
        // The glow's own add passes come later; the first two are the overlay's.
        ASSERT_GE(overs.size(), 2u);
        EXPECT_EQ(overs[0], c.logo);
        EXPECT_EQ(overs[1], c.logo);
        ASSERT_GE(opacities.size(), 2u);
        // The first pass takes logoits as it is. The second takes logoits times the logo's factor,
        // for example 0.5 x 0.1 = 0.05 for zorblit, with 1 as its second component.
        EXPECT_FLOAT_EQ(opacities[0][0], c.logoits);
        EXPECT_FLOAT_EQ(opacities[1][0], c.logoits * c.factor);
        EXPECT_FLOAT_EQ(opacities[1][1], 1.0f);
    }
}

TEST_F(Kaleido3DTest, AngelProgramLoadedOnceAcrossInitAndFrames) {
    set("version", 1.0f);
    set("angelits", 0.8f);
    set("angelpos", 0.3f);
    // No frame has run yet, so this counts init's load.
    int loads = 0;
    for (const SceneGfxEvent& event : gfx.events) {
        loads += event.op == "loadProgram" && event.name == "angel_post" ? 1 : 0;
    }
    for (int i = 0; i < 3; ++i) {
        const auto events = frame();
        loads += static_cast<int>(only(events, "loadProgram", "angel_post").size());
        // The angel pass runs exactly once on each of the three frames.
        ASSERT_EQ(only(events, "useProgram", "angel_post").size(), 1u);
        // angelits and angelpos arrive as y and z of parms, with x and w zero.
        EXPECT_EQ(lastOf(events, "setVector", "parms", "angel_post"),
                  (std::vector<float>{0.0f, 0.8f, 0.3f, 0.0f}));
    }
    EXPECT_EQ(loads, 1);
}

TEST_F(Kaleido3DTest, AngelPassIntoItsOwnInputIsReportedAndDrawn) {
    // The target's own texture is passed as the input. The guard message must reach stderr, the
    // quad must still be drawn, and the target is handed back afterwards.
    TempRenderTarget target = gfx.tempRenderTarget(64, 32);
    gfx.events.clear();
    testing::internal::CaptureStderr();
    kaleidoAngelPass(&gfx, target.target->texture(), target.target, 1.0f, 0.5f, 0.5f);
    // The exact text is matched, including the trailing space and newline.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "## ASSERT FAILED: (in_tex != out_rt->texture()) \n");
    EXPECT_EQ(only(gfx.events, "draw", "fullscreenQuad").size(), 1u);
    gfx.releaseTempRenderTarget(target);
}

TEST_F(Kaleido3DTest, EveryTargetGoesBackAndTheResultLandsInTheFrame) {
    // All four combinations of overlay on or off and background on or off.
    for (float logoits : {0.0f, 0.5f}) {
        for (float renderbg : {0.0f, 1.0f}) {
            SCOPED_TRACE(logoits);
            SCOPED_TRACE(renderbg);
            set("logoits", logoits);
            set("renderbg", renderbg);
            testing::internal::CaptureStderr();
            const auto events = frame();
            EXPECT_EQ(testing::internal::GetCapturedStderr(), ""); // no guard reported anything
            // Every temporary target taken during the frame has been released.
            EXPECT_EQ(gfx.outstandingTargets(), 0);
            // The last draw is the copy into whatever was bound when the frame began: after the last
            // unbind, with no bind in between.
            size_t lastDraw = 0;
            size_t lastUnbind = 0;
            size_t lastBind = 0;
            for (size_t i = 0; i < events.size(); ++i) {
                lastDraw = events[i].op == "draw" ? i : lastDraw;
                lastUnbind = events[i].op == "unbind" ? i : lastUnbind;
                lastBind = events[i].op == "bind" ? i : lastBind;
            }
            // A last draw after the last unbind, with no bind after that unbind, means the final
            // draw writes to the target bound at frame start. Zero stands for "none seen".
            EXPECT_GT(lastDraw, lastUnbind);
            EXPECT_LT(lastBind, lastUnbind);
            // That final draw is the passthrough copy.
            EXPECT_EQ(events[lastDraw].program, "passthrough");
        }
    }
}

} // namespace
