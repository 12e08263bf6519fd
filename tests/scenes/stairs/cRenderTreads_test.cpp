// The stairs scene against the recording graphics context, a recording GL table (the cube-map pass
// calls GL itself) and the key-logging sync: what init loads and makes, the order the tracks are
// read in, the stairs, strips, box and text on every face, mask mode, the clamps and the mends (step
// counts from any track value, steps with no spacing), and the final alpha-tested copy.
#include "scenes/stairs/cRenderTreads.h"
#include "scenes/stairs/cStairsDrawer.h"

#include "scenes/common/cubemapFisheye.h"
#include "support/glRecorder.h"
#include "support/sceneFakes.h"
#include "support/sceneRecordingGfx.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

// The plug-in's GL loader, replaced here: the recording table stays in place, and the call is seen.
int g_sceneGlLoads = 0;
// Counts each load and records the call in the GL recorder, so a test can check that the load
// comes before every other recorded GL call.
void loadSceneGl() {
    ++g_sceneGlLoads;
    cGlRecorder::record("loadSceneGl");
}

namespace {

// Cube-map faces drawn per frame; every per-face draw count below is a multiple of this.
constexpr int kFaces = 5;

std::string key(const char* parameter) {
    return std::string("collidostairs#") + parameter;
}

class RenderTreads : public testing::Test {
protected:
    // Each test starts from a clean state. The shared cube-map resources are reset and given a
    // 16-pixel face. The framebuffer status check in the GL table always reports complete. The
    // stairs module state is replaced with a fresh one, so nothing carries over from another test.
    RenderTreads() : m_input(&m_gfx, &m_sync) {
        resetCubemapResourcesForTests();
        setCubemapFaceSize(16);
        gl.glCheckFramebufferStatus = [](GLenum) -> GLenum { return GL_FRAMEBUFFER_COMPLETE; };
        stairsModule() = StairsModule{};
        // A frame of the show: not mask mode, a few steps, every value distinct.
        const std::pair<const char*, float> values[] = {
            {"camctr_y", -0.8f},       {"camctr_z", 8.0f},      {"campos_y", 0.6f},
            {"campos_z", -4.0f},       {"camspin", 0.5f},       {"camrot", 0.25f},
            {"steps", 3.7f},           {"offset", 1.1f},        {"phase", 0.25f},
            {"box_scale_x", 4.0f},     {"box_scale_y", 3.0f},   {"scale", 3.0f},
            {"rotation", 10.0f},       {"position_left", 3.0f}, {"position_right", 3.5f},
            {"position_bottom", 2.5f}, {"position_top", 2.0f},  {"mainkick", 1.5f},
            {"fogdist", 18.0f},        {"light_0", 0.1f},       {"light_1", 0.2f},
            {"light_2", 0.3f},         {"light_3", 0.4f},       {"usemask", 1.0f},
            {"viewwidth", 1.9f},       {"godrays", 0.5f},       {"radialdist", 0.1f},
        };
        for (const auto& [name, value] : values) {
            m_sync.values[key(name)] = value;
        }
    }
    // The cube-map resources are module-wide, so they are reset on teardown as well as on setup.
    ~RenderTreads() override { resetCubemapResourcesForTests(); }

    void set(const char* parameter, float value) { m_sync.values[key(parameter)] = value; }

    // Events and the sync log are cleared between init and render, so checks see only what a
    // single frame does.
    void initAndRender() {
        m_scene.init(&m_input);
        m_gfx.events.clear();
        m_sync.clearLog();
        m_scene.render(&m_input);
    }

    // Recorded drawModel events for one model name, kept in draw order.
    std::vector<SceneGfxEvent> modelDraws(const std::string& model) const {
        std::vector<SceneGfxEvent> found;
        for (const SceneGfxEvent& e : m_gfx.events) {
            if (e.op == "drawModel" && e.name == model) {
                found.push_back(e);
            }
        }
        return found;
    }

    // Values set for a uniform of a program, in order.
    std::vector<std::vector<float>> uniforms(const char* op, const std::string& program,
                                             const std::string& name) const {
        std::vector<std::vector<float>> found;
        for (const SceneGfxEvent& e : m_gfx.events) {
            if (e.op == op && e.program == program && e.name == name) {
                found.push_back(e.values);
            }
        }
        return found;
    }

    // Members are built in declaration order: m_gfx and m_sync come before m_input, which receives
    // their addresses.
    cGlRecorder m_gl;
    cSceneRecordingGfx m_gfx{1280, 544};
    cLoggingSync m_sync;
    cFakeModuleInput m_input;
    cRenderTreads m_scene;
};

TEST_F(RenderTreads, InitLoadsItsGlTableFirstAndMakesEverythingTheFramesNeed) {
    g_sceneGlLoads = 0;
    m_scene.init(&m_input);
    // The plug-in's loader must run exactly once and must be the first GL call recorded.
    EXPECT_EQ(g_sceneGlLoads, 1);
    ASSERT_FALSE(m_gl.calls().empty());
    EXPECT_EQ(m_gl.calls().front(), "loadSceneGl") << "GL called before the plug-in's table was loaded";

    std::vector<std::string> programs;
    for (const SceneGfxEvent& e : m_gfx.eventsOf("loadProgram")) {
        programs.push_back(e.name);
    }
    EXPECT_EQ(programs, (std::vector<std::string>{"stairs_repeat", "stairs_box", "stairs_light",
                                                  "post_passthrough_alphatest", "cubemap_to_screen_fish"}));
    std::vector<std::string> models;
    for (const SceneGfxEvent& e : m_gfx.eventsOf("addModel")) {
        models.push_back(e.name + " " + e.detail);
    }
    EXPECT_EQ(models, (std::vector<std::string>{
                          "kolidostairs.obj data/models/kolidostairs.obj",
                          "kolidostairs_box.obj data/models/kolidostairs_box.obj",
                          "kolidostairs_light.obj data/models/kolidostairs_light.obj",
                          "kolidostairs_textWhite.obj data/models/kolidostairs_textWhite.obj",
                          "kolidostairs_textBlack.obj data/models/kolidostairs_textBlack.obj"}));
    const auto textures = m_gfx.eventsOf("loadTexture");
    ASSERT_EQ(textures.size(), 2u);
    EXPECT_EQ(textures[0].name, "data/textures/box_light.png");
    EXPECT_EQ(textures[1].name, "data/textures/stair_light.png");
    // The cube map is made during loading: the frame makes nothing.
    EXPECT_TRUE(cubemapResourcesCreated());
    // The recorder is cleared so that only the frame's own GL calls are checked: no texture images
    // or renderbuffer storage, and every temporary target handed back.
    m_gl.clear();
    m_scene.render(&m_input);
    for (const std::string& call : m_gl.calls()) {
        // rfind with start position 0 returns 0 only when the call text begins with the prefix.
        EXPECT_NE(call.rfind("glTexImage2D(", 0), 0u) << call;
        EXPECT_NE(call.rfind("glRenderbufferStorage(", 0), 0u) << call;
    }
    EXPECT_EQ(m_gfx.outstandingTargets(), 0);
}

TEST_F(RenderTreads, ReadsItsTracksInTheFramesOrder) {
    initAndRender();
    std::vector<std::string> expected;
    for (const char* name :
         {"camctr_y",  "camctr_z",      "campos_y",       "campos_z",        "camspin",      "camrot",
          "steps",     "offset",        "phase",          "box_scale_x",     "box_scale_y",  "scale",
          "rotation",  "position_left", "position_right", "position_bottom", "position_top", "mainkick",
          "fogdist",   "light_0",       "light_1",        "light_2",         "light_3",      "usemask",
          "viewwidth", "godrays",       "radialdist"}) {
        expected.push_back(key(name));
    }
    // The keys must be read in exactly this order, each once per frame, and every read must be at
    // the input's current time.
    EXPECT_EQ(m_sync.asked, expected);
    for (int64_t at : m_sync.askedAt) {
        EXPECT_EQ(at, m_input.timeMs);
    }
}

TEST_F(RenderTreads, EveryFaceDrawsTheBoxTheTextsAndEightDrawsAStep) {
    // The count is the floor of 3.7, so 3 steps. Each face has four walls, which gives 5 × 4 × 3 =
    // 60 step draws and the same number of strip draws.
    initAndRender(); // 3.7 steps: three a wall
    EXPECT_EQ(modelDraws("kolidostairs_box.obj").size(), static_cast<size_t>(kFaces));
    EXPECT_EQ(modelDraws("kolidostairs_textBlack.obj").size(), static_cast<size_t>(kFaces));
    EXPECT_EQ(modelDraws("kolidostairs_textWhite.obj").size(), static_cast<size_t>(kFaces));
    EXPECT_EQ(modelDraws("kolidostairs.obj").size(), static_cast<size_t>(kFaces * 4 * 3));
    EXPECT_EQ(modelDraws("kolidostairs_light.obj").size(), static_cast<size_t>(kFaces * 4 * 3));

    // Blending: the box over what is there, everything after it behind the box's glow.
    for (const SceneGfxEvent& e : modelDraws("kolidostairs_box.obj")) {
        // Bits 24 to 39 of the state word are compared as recorded: box draws must carry one
        // value, and stairs, strips and white text another.
        EXPECT_EQ((e.state >> 24) & 0xFFFF, 0x0145u);
    }
    for (const char* model : {"kolidostairs.obj", "kolidostairs_light.obj", "kolidostairs_textWhite.obj"}) {
        for (const SceneGfxEvent& e : modelDraws(model)) {
            EXPECT_EQ((e.state >> 24) & 0xFFFF, 0x1067u) << model;
        }
    }
    // Step i's colours: light i mod 4 on its front band, the next light on its back band; its strip
    // in light i mod 4.
    const auto stairColours = uniforms("setVector", "stairs_repeat", "diffcol");
    // Twelve colours per face, 4 walls × 3 steps. Step 2 takes light 2 (0.3) at the front and
    // light 3 (0.4) at the back. Index 3 is the second wall's step 0, back to lights 0 and 1.
    ASSERT_EQ(stairColours.size(), static_cast<size_t>(kFaces * 12));
    EXPECT_EQ(stairColours[0], (std::vector<float>{0.1f, 0.2f, 0.0f, 0.0f}));
    EXPECT_EQ(stairColours[2], (std::vector<float>{0.3f, 0.4f, 0.0f, 0.0f}));
    EXPECT_EQ(stairColours[3], (std::vector<float>{0.1f, 0.2f, 0.0f, 0.0f})); // the next wall starts again
    const auto stripColours = uniforms("setVector", "stairs_light", "diffcol");
    // Per face the colours come as black text, then white text at the mainkick value 1.5, then
    // three strips per wall. Index 2 is the first wall's first strip, and index 5 the second
    // wall's first strip.
    EXPECT_EQ(stripColours[0], (std::vector<float>{0.0f, 0.0f, 0.0f, 0.0f})); // black text
    EXPECT_EQ(stripColours[1], (std::vector<float>{1.5f, 1.5f, 1.5f, 1.5f})); // white text: the kick
    EXPECT_EQ(stripColours[2], (std::vector<float>{0.1f, 0.1f, 0.1f, 1.0f})); // first strip
    EXPECT_EQ(stripColours[5], (std::vector<float>{0.1f, 0.1f, 0.1f, 1.0f})); // the next wall's first
    EXPECT_EQ(uniforms("setVector", "stairs_box", "fogdist")[0], (std::vector<float>{18, 18, 18, 18}));
}

TEST_F(RenderTreads, StepsBelowOneDrawNoStairsButStillTheBoxAndTheTexts) {
    set("steps", 0.9f);
    initAndRender();
    // 0.9 gives a step count of 0, so neither steps nor their strips are drawn.
    EXPECT_TRUE(modelDraws("kolidostairs.obj").empty());
    EXPECT_TRUE(modelDraws("kolidostairs_light.obj").empty());
    EXPECT_EQ(modelDraws("kolidostairs_box.obj").size(), static_cast<size_t>(kFaces));
    EXPECT_EQ(modelDraws("kolidostairs_textWhite.obj").size(), static_cast<size_t>(kFaces));
}

TEST_F(RenderTreads, MaskModeOnlyBelowOneHalf) {
    struct Case {
        float usemask;
        bool mask;
    };
    m_scene.init(&m_input);
    // The threshold is strict: 0.5 keeps the normal mode, while 0.49 and 0 switch to mask mode.
    // Mask mode skips the box and white text, never reads the godrays track, uses no fxaa program,
    // and draws the stairs with a different blend value.
    for (const Case& c : {Case{0.5f, false}, Case{0.49f, true}, Case{0.0f, true}}) {
        SCOPED_TRACE(c.usemask);
        set("usemask", c.usemask);
        m_gfx.events.clear();
        m_sync.clearLog();
        m_scene.render(&m_input);
        EXPECT_EQ(modelDraws("kolidostairs_box.obj").empty(), c.mask);
        EXPECT_EQ(modelDraws("kolidostairs_textWhite.obj").empty(), c.mask);
        EXPECT_EQ(m_sync.wasAskedFor(key("godrays")), !c.mask);
        bool fxaa = false;
        for (const SceneGfxEvent& e : m_gfx.eventsOf("useProgram")) {
            fxaa =
                fxaa || e.name.find("fxaa") != std::string::npos || e.name.find("Fxaa") != std::string::npos;
        }
        EXPECT_EQ(fxaa, !c.mask);
        const auto stairs = modelDraws("kolidostairs.obj");
        ASSERT_FALSE(stairs.empty());
        EXPECT_EQ((stairs[0].state >> 24) & 0xFFFF, c.mask ? 0x1101u : 0x1067u);
    }
}

TEST_F(RenderTreads, RadialBlurDistanceIsClampedToZeroToOne) {
    // 3 clamps to 1, −1 to 0, and 0.4 passes through; the dist uniform carries the result in all
    // four components.
    for (const auto& [track, distance] :
         {std::pair{3.0f, 1.0f}, std::pair{-1.0f, 0.0f}, std::pair{0.4f, 0.4f}}) {
        SCOPED_TRACE(track);
        set("radialdist", track);
        initAndRender();
        EXPECT_EQ(m_gfx.lastValues("setVector", "dist"), std::vector<float>(4, distance));
    }
}

TEST_F(RenderTreads, ABoxScaleOfZeroIsDrawnAtOneHundredth) {
    set("box_scale_x", 0.0f);
    set("box_scale_y", -2.0f);
    set("scale", 0.0f);
    initAndRender();
    const auto model = uniforms("setMatrix", "stairs_box", "modelmat");
    ASSERT_FALSE(model.empty());
    // A box scale of 0 and one of −2 both floor to 0.01 on x and y, while element 10 (z) stays 1.
    EXPECT_FLOAT_EQ(model[0][0], 0.01f);
    EXPECT_FLOAT_EQ(model[0][5], 0.01f);
    EXPECT_FLOAT_EQ(model[0][10], 1.0f);
    // The stairs' own scale has the same floor: the floor wall's step is 0.01 wide.
    const auto step = uniforms("setMatrix", "stairs_repeat", "modelmat");
    ASSERT_FALSE(step.empty());
    EXPECT_NEAR(step[0][0], 0.01f, 1e-6f);
}

TEST_F(RenderTreads, NoSpacingStillGivesFiniteMatricesEverywhere) {
    set("offset", 0.0f);
    set("steps", 4.0f);
    // Offset 0 leaves the steps no spacing. With 4 steps a wall that is 5 × 4 × 4 = 80 step
    // matrices, and more than 80 matrices in all must be set, every value finite.
    initAndRender();
    int matrices = 0;
    for (const SceneGfxEvent& e : m_gfx.eventsOf("setMatrix")) {
        for (float v : e.values) {
            ASSERT_TRUE(std::isfinite(v)) << e.text();
        }
        ++matrices;
    }
    EXPECT_GT(matrices, kFaces * 4 * 4);
}

TEST_F(RenderTreads, FinishesWithTheAlphaTestedCopyAndGivesTheTargetsBack) {
    initAndRender();
    const auto draws = m_gfx.eventsOf("draw");
    ASSERT_FALSE(draws.empty());
    const SceneGfxEvent& last = draws.back();
    EXPECT_EQ(last.program, "post_passthrough_alphatest");
    // ONE, SRC_ALPHA for colour, ONE, ONE for alpha; no depth test or write.
    EXPECT_EQ((last.state >> 24) & 0xFFFF, 0x1141u);
    // The low four bits must equal kDepthAlways shifted up one place.
    EXPECT_EQ(last.state & 0xF, static_cast<uint64_t>(kDepthAlways << 1));
    const auto released = m_gfx.eventsOf("releaseTempRenderTarget");
    EXPECT_EQ(m_gfx.outstandingTargets(), 0);
    const auto pushes = m_gfx.eventsOf("pushRenderState").size();
    // Every pushRenderState in the frame needs a matching pop.
    EXPECT_EQ(pushes, m_gfx.eventsOf("popRenderState").size());
}

TEST(StairSteps, CountsFromAnyTrackValue) {
    struct Case {
        float steps;
        int32_t count;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Values are floored (0.9 → 0, 32.99 → 32). Negatives, NaN and −inf give 0. 257 and above,
    // including 3e9 and +inf, give the cap of 256.
    const Case cases[] = {{0.9f, 0}, {1.0f, 1},     {32.99f, 32},  {-3.0f, 0},  {nan, 0},
                          {-inf, 0}, {256.5f, 256}, {257.0f, 256}, {3e9f, 256}, {inf, 256}};
    testing::internal::CaptureStderr();
    for (const Case& c : cases) {
        EXPECT_EQ(stairStepCount(c.steps), c.count) << c.steps;
    }
    const std::string log = testing::internal::GetCapturedStderr();
    // The cap warning must appear, and only once across all capped cases: its first and last
    // positions in the log must be equal.
    const std::string warning = "# warn: collidostairs: steps capped at 256 per wall";
    EXPECT_NE(log.find(warning), std::string::npos) << log;
    EXPECT_EQ(log.find(warning), log.rfind(warning)) << "warned more than once: " << log;
}

TEST(StairSteps, PositionsScrollWithThePhaseAndWrapAroundTheWall) {
    struct Case {
        int32_t i, n;
        float spacing, phase;
    };
    // The scroll with the spacing in both numerator and denominator, where it is not 0.
    for (const Case& c : {Case{0, 4, 2.0f, 0.0f}, Case{3, 4, 2.0f, 0.5f}, Case{1, 5, 1.1f, -2.25f},
                          Case{7, 8, 0.5f, 13.75f}}) {
        // Example with i = 3, n = 4, spacing 2 and phase 0.5: u = (6 + 1) / 8 = 0.875, so the
        // position is 0.875 × 8 − 2 = 5.
        const float u = (c.i * c.spacing + c.phase * c.spacing) / (c.n * c.spacing);
        const float expected = (u - std::floor(u)) * (c.n * c.spacing) - c.spacing;
        EXPECT_NEAR(stairStepPosition(c.i, c.n, c.spacing, c.phase), expected, 1e-5f)
            << c.i << " " << c.phase;
    }
    // A step leaving the wall's far end comes back at its near end.
    EXPECT_NEAR(stairStepPosition(3, 4, 2.0f, 0.99f), 5.98f, 1e-4f);
    // At phase 0.99, u = (6 + 1.98) / 8 = 0.9975, giving 7.98 − 2 = 5.98. At phase 1.0, u = 1
    // wraps to 0, giving −2.
    EXPECT_NEAR(stairStepPosition(3, 4, 2.0f, 1.0f), -2.0f, 1e-5f);
    // Zero spacing would put 0 in the denominator of the formula above, so 0 itself is expected.
    EXPECT_EQ(stairStepPosition(2, 4, 0.0f, 0.3f), 0.0f);
}

} // namespace
