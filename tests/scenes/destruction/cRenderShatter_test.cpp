// The destruction scene against the recording context, a recording GL table and the logging sync,
// with small imported scenes standing in for the greetings and the tower (greeting i's pieces stand
// at height 100 + i, the tower's at 500, so a node matrix says whose piece it is): the order of the
// tracks, greetings hidden below -0.5 in both passes, the light passes only with a strength, finite
// node matrices on the first frame, a light at its target, the shadow map's compare mode, one depth
// copy per face, the fog's state and uniforms, and the post chain's glow.
#include "scenes/destruction/cRenderShatter.h"

#include "contract/igfxContext.h"
#include "gfx/gl/glLoader.h"
#include "mesh_files/cImportedScene.h"
#include "scenes/destruction/shatterModels.h"
#include "support/glRecorder.h"
#include "support/sceneFakes.h"
#include "support/sceneRecordingGfx.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int kFace = 16;
constexpr float kTowerHeight = 500.0f;

Matrix4 translation(float x, float y, float z) {
    Matrix4 m{};
    m[0] = m[5] = m[10] = m[15] = 1.0f;
    m[12] = x;
    m[13] = y;
    m[14] = z;
    return m;
}

SceneMesh triangle() {
    SceneMesh mesh;
    mesh.indices = {0, 1, 2};
    mesh.positions = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    mesh.attributes.push_back(MeshAttribute{kAttributeNormals, {0, 0, 1, 0, 0, 1, 0, 0, 1}});
    return mesh;
}

// A root with two pieces at height `height`; the first piece flies sideways over the animation.
std::unique_ptr<cImportedScene> pieces(float height) {
    auto scene = std::make_unique<cImportedScene>();
    const int32_t root = scene->addNode("root", -1, translation(0, 0, 0));
    const int32_t first = scene->addNode("p0", root, translation(0, height, 0));
    const int32_t second = scene->addNode("p1", root, translation(1, height, 0));
    scene->addMesh(first, triangle());
    scene->addMesh(second, triangle());
    SceneChannel channel;
    channel.nodeName = "p0";
    channel.times = {0.0f, 1.0f};
    channel.positions = {0, height, 0, 10, height, 0};
    channel.scalings = {1, 1, 1, 1, 1, 1};
    channel.rotations = {0, 0, 0, 1, 0, 0, 0, 1};
    scene->addChannel(channel);
    return scene;
}

// The recording context with scenes to import.
class cShatterGfx final : public cSceneRecordingGfx {
public:
    cImportedScene* loadScene(const std::string& path) override {
        record("loadScene", path);
        auto& slot = m_scenes[path];
        if (!slot) {
            float height = kTowerHeight;
            for (int i = 0; i < kGreetingCount; ++i) {
                if (path == greetingPath(i)) {
                    height = 100.0f + static_cast<float>(i);
                }
            }
            slot = pieces(height);
        }
        return slot.get();
    }

private:
    std::map<std::string, std::unique_ptr<cImportedScene>> m_scenes;
};

// Every GL entry point present (the recorder) and the plug-in's table marked loaded, so the scene's
// init does not look up real entry points.
void markGlLoaded() {
    if (!glFunctionsLoaded()) {
        testing::internal::CaptureStderr();
        loadGlFunctions([](const char*) -> void* { return nullptr; });
        testing::internal::GetCapturedStderr();
    }
}

class RenderShatter : public testing::Test {
protected:
    RenderShatter() : m_input(&m_gfx, &m_sync) {
        markGlLoaded();
        m_recorder = std::make_unique<cGlRecorder>();
        gl.glCheckFramebufferStatus = [](GLenum) -> GLenum { return GL_FRAMEBUFFER_COMPLETE; };
        resetShatterSceneForTests(kFace);
        m_input.timeMs = 90000;
        set("vol_lightits", 1.0f);
        set("lfov", 40.0f);
        set("lpos_y", 30.0f);
        set("lpos_z", 90.0f);
        set("lctr_z", -10.0f);
        set("campos_z", -20.0f);
        set("camctr_y", 5.0f);
        set("fisheyeness", 1.8f);
        set("fadeout", 1.0f);
        m_scene.init(&m_input);
    }
    ~RenderShatter() override { resetShatterSceneForTests(kFace); }

    void set(const std::string& track, float value) { m_sync.values["destruction#" + track] = value; }

    void renderFrame() {
        m_gfx.events.clear();
        m_recorder->clear();
        m_sync.clearLog();
        m_scene.render(&m_input);
    }

    // The pieces (greeting index, or -1 for a tower) whose node matrix went to a program's uniform.
    std::multiset<int> piecesSent(const std::string& program, const std::string& uniform) const {
        std::multiset<int> out;
        for (const SceneGfxEvent& e : m_gfx.events) {
            if (e.op == "setMatrix" && e.program == program && e.name == uniform && e.values.size() == 16) {
                const float height = e.values[13];
                out.insert(height >= kTowerHeight - 0.5f ? -1
                                                         : static_cast<int>(std::lround(height - 100.0f)));
            }
        }
        return out;
    }

    // The last values a program's uniform was given this frame.
    std::vector<float> lastOf(const std::string& program, const std::string& uniform) const {
        std::vector<float> values;
        for (const SceneGfxEvent& e : m_gfx.events) {
            if (e.program == program && e.name == uniform && (e.op == "setVector" || e.op == "setMatrix")) {
                values = e.values;
            }
        }
        return values;
    }

    bool programUsed(const std::string& program) const {
        return std::any_of(m_gfx.events.begin(), m_gfx.events.end(),
                           [&](const SceneGfxEvent& e) { return e.program == program; });
    }

    size_t glCount(const std::string& call) const {
        return static_cast<size_t>(std::count(m_recorder->calls().begin(), m_recorder->calls().end(), call));
    }

    std::unique_ptr<cGlRecorder> m_recorder;
    cShatterGfx m_gfx;
    cLoggingSync m_sync;
    cFakeModuleInput m_input;
    cRenderShatter m_scene;
};

TEST_F(RenderShatter, InitMakesItsResourcesInOrder) {
    // The fixture's init ran once; run it again on a fresh plug-in to see it whole.
    resetShatterSceneForTests(kFace);
    m_gfx.events.clear();
    m_scene.init(&m_input);
    std::vector<std::string> made;
    for (const SceneGfxEvent& e : m_gfx.events) {
        if (e.op == "loadScene" || e.op == "loadProgram" || e.op == "addModel" || e.op == "loadTexture" ||
            e.op == "createTexture") {
            made.push_back(e.op + " " + (e.op == "createTexture" ? std::string() : e.name));
        }
    }
    std::vector<std::string> expected = {"loadProgram cubemap_to_screen_fish"};
    for (int i = 0; i < kGreetingCount; ++i) {
        expected.push_back(std::string("loadScene ") + greetingPath(i));
    }
    for (const char* next : {"loadScene data/models/Tower_01.DAE", "loadProgram greets_tower",
                             "loadProgram greetstext", "addModel inv_sphere_r10_vert_uv.obj",
                             "loadTexture data/textures/bg_purple.png", "loadProgram bgsphere",
                             "loadProgram volshadow_depth", "loadProgram depth_output", "createTexture ",
                             "createTexture ", "createTexture "}) {
        expected.push_back(next);
    }
    EXPECT_EQ(made, expected);
}

TEST_F(RenderShatter, ReadsItsTracksInTheFramesOrderAtTheFramesTime) {
    renderFrame();
    std::vector<std::string> expected = {"camctr_x", "camctr_y", "camctr_z", "campos_x",
                                         "campos_y", "campos_z", "camroty",  "camrotz"};
    for (int i = 0; i < kGreetingCount; ++i) {
        expected.push_back("anim_t" + std::to_string(i));
    }
    for (const char* name : {"anim_bg0", "anim_bg1", "anim_bg2", "vol_lightits", "lfov", "lctr_x", "lctr_y",
                             "lctr_z", "lpos_x", "lpos_y", "lpos_z", "fisheyeness", "fadeout"}) {
        expected.push_back(name);
    }
    for (std::string& name : expected) {
        name = "destruction#" + name;
    }
    EXPECT_EQ(m_sync.asked, expected);
    for (const int64_t at : m_sync.askedAt) {
        EXPECT_EQ(at, 90000);
    }
}

TEST_F(RenderShatter, AGreetingBelowMinusHalfIsLeftOutOfTheShadowAndColourPasses) {
    struct Case {
        float track;
        bool drawn;
    };
    const Case cases[] = {{-0.51f, false}, {-0.5f, true}, {-2.0f, false}, {0.3f, true}, {7.0f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.track);
        set("anim_t4", c.track);
        renderFrame();
        const size_t shadow = piecesSent("depth_output", "os_to_ws").count(4);
        const size_t colour = piecesSent("greetstext", "modelmat").count(4);
        EXPECT_EQ(shadow, c.drawn ? 2u : 0u);  // two pieces, one shadow pass
        EXPECT_EQ(colour, c.drawn ? 10u : 0u); // two pieces on each of the five faces
        // The others are untouched by it.
        EXPECT_EQ(piecesSent("greetstext", "modelmat").count(5), 10u);
        EXPECT_EQ(piecesSent("depth_output", "os_to_ws").count(-1), 6u); // three towers, two pieces
    }
}

TEST_F(RenderShatter, WithoutLightStrengthNeitherDepthOutputNorTheFogIsUsed) {
    struct Case {
        float strength;
        bool lightPasses;
    };
    const Case cases[] = {{0.0f, false}, {1.1e-7f, false}, {1.2e-7f, true}, {1.0f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.strength);
        set("vol_lightits", c.strength);
        renderFrame();
        EXPECT_EQ(programUsed("depth_output"), c.lightPasses);
        EXPECT_EQ(programUsed("volshadow_depth"), c.lightPasses);
        // The colour pass is there either way.
        EXPECT_EQ(piecesSent("greetstext", "modelmat").size(), static_cast<size_t>(kGreetingCount * 10));
    }
}

TEST_F(RenderShatter, TheFirstFrameWithEveryTimeAtZeroDrawsEveryPieceWithFiniteMatrices) {
    // Every animation and light track 0: the light passes are off, the colour pass draws.
    m_sync.values.clear();
    set("campos_z", -20.0f);
    set("fisheyeness", 1.8f);
    renderFrame();
    const std::multiset<int> drawn = piecesSent("greetstext", "modelmat");
    for (int i = 0; i < kGreetingCount; ++i) {
        EXPECT_EQ(drawn.count(i), 10u) << "greeting " << i;
    }
    EXPECT_EQ(piecesSent("greets_tower", "modelmat").size(), 30u);
    for (const SceneGfxEvent& e : m_gfx.events) {
        if (e.op == "setMatrix" && (e.name == "modelmat" || e.name == "modelmatIT")) {
            for (const float v : e.values) {
                ASSERT_TRUE(std::isfinite(v)) << e.text();
            }
        }
    }
}

TEST_F(RenderShatter, AGreetingIsEvaluatedAgainOnlyWhenItsTimeChanges) {
    set("anim_t0", 0.5f);
    renderFrame();
    const std::vector<float> first = m_gfx.lastValues("setMatrix", "modelmat");
    // The first piece flies to x = 10 over the animation: at 0.5 it is half way.
    const auto pieceX = [&](int greeting) {
        for (const SceneGfxEvent& e : m_gfx.events) {
            if (e.program == "greetstext" && e.name == "modelmat" &&
                std::lround(e.values[13] - 100.0f) == greeting) {
                return e.values[12];
            }
        }
        return -1.0f;
    };
    EXPECT_NEAR(std::abs(pieceX(0)), 5.0f, 1e-4f);
    set("anim_t0", 1.0f);
    renderFrame();
    EXPECT_NEAR(std::abs(pieceX(0)), 10.0f, 1e-4f);
    set("anim_t0", 3.0f); // capped at 1: the same time, the same matrices
    renderFrame();
    EXPECT_NEAR(std::abs(pieceX(0)), 10.0f, 1e-4f);
}

TEST_F(RenderShatter, ALightWithoutFiniteMatricesSkipsShadowAndFogWithOneWarning) {
    struct Case {
        const char* what;
        float fov;
        float positionY;
    };
    // Straight down its up axis the look-at has no side axis either.
    const Case cases[] = {{"light at its target", 40.0f, 0.0f},
                          {"field of view 0", 0.0f, 30.0f},
                          {"light straight above", 40.0f, 20.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetShatterSceneForTests(kFace);
        m_scene.init(&m_input);
        set("lfov", c.fov);
        set("lpos_x", c.fov == 0.0f ? 5.0f : 3.0f);
        set("lpos_y", c.positionY);
        set("lpos_z", 4.0f);
        set("lctr_x", 3.0f);
        set("lctr_y", 0.0f);
        set("lctr_z", 4.0f);
        testing::internal::CaptureStderr();
        renderFrame();
        renderFrame();
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(programUsed("depth_output"));
        EXPECT_FALSE(programUsed("volshadow_depth"));
        for (const SceneGfxEvent& e : m_gfx.events) {
            for (const float v : e.values) {
                ASSERT_FALSE(std::isnan(v)) << e.text();
            }
        }
        const std::string warning = "# warn: destruction: the light's matrices are not finite";
        const size_t at = log.find(warning);
        EXPECT_NE(at, std::string::npos) << log;
        EXPECT_EQ(log.find(warning, at + 1), std::string::npos) << log;
    }
}

TEST_F(RenderShatter, ALightCloserThanItsNearPlaneKeepsTheFarPlaneAtItsMinimum) {
    // 10.4 units from its target (off the vertical, where the look-at has no side axis).
    set("lpos_x", 0.0f);
    set("lpos_y", 10.0f);
    set("lpos_z", 3.0f);
    set("lctr_x", 0.0f);
    set("lctr_y", 0.0f);
    set("lctr_z", 0.0f);
    renderFrame();
    const std::vector<float> projection = lastOf("volshadow_depth", "mat_objectToShadowmap");
    ASSERT_EQ(projection.size(), 16u);
    const float n = 30.0f;
    const float f = 30.000002f;
    EXPECT_FLOAT_EQ(projection[10], (n + f) / (n - f));
    EXPECT_FLOAT_EQ(projection[14], 2.0f * f * n / (n - f));
}

TEST_F(RenderShatter, TheShadowMapComparesAndEachFaceCopiesItsDepthOnce) {
    // The compare mode was set in init, on the texture the fog reads as its shadow map.
    cGlRecorder* initCalls = m_recorder.get();
    const std::vector<std::string> made = initCalls->calls();
    renderFrame();
    std::string shadowLabel;
    for (const SceneGfxEvent& e : m_gfx.events) {
        if (e.op == "setTexture" && e.name == "shadowmap_tex") {
            shadowLabel = e.detail;
        }
    }
    ASSERT_EQ(shadowLabel.rfind("texture2D:", 0), 0u) << shadowLabel;
    const GLuint shadowName = static_cast<GLuint>(std::stoul(shadowLabel.substr(10)));
    const auto bound =
        std::find(made.begin(), made.end(), glCall("glBindTexture", GL_TEXTURE_2D, shadowName));
    ASSERT_NE(bound, made.end());
    const std::vector<std::string> parameters(bound + 1, bound + 4);
    EXPECT_EQ(
        parameters,
        (std::vector<std::string>{
            glCall("glTexParameteri", GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE),
            glCall("glTexParameteri", GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL),
            glCall("glTexParameteri", GL_TEXTURE_2D, GL_DEPTH_TEXTURE_MODE, GL_INTENSITY)}));

    // One copy of the face's depth after each of the five faces' colour pass, as large as a face.
    EXPECT_EQ(
        glCount(glCall("glCopyTexImage2D", GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT, 0, 0, kFace, kFace, 0)), 5u);
    size_t copies = 0;
    for (const std::string& call : m_recorder->calls()) {
        copies += call.rfind("glCopyTexImage2D(", 0) == 0 ? 1 : 0;
    }
    EXPECT_EQ(copies, 5u);
}

TEST_F(RenderShatter, ShadowPassAndFogDrawWithTheirStatesAndUniforms) {
    m_input.timeMs = 123456;
    set("vol_lightits", 0.5f);
    renderFrame();
    RenderState shadow{};
    RenderState fog{};
    int fogDraws = 0;
    for (const SceneGfxEvent& e : m_gfx.events) {
        if (e.op == "applyRenderState" && e.program == "depth_output" && shadow.depthWrite == 0) {
            std::memcpy(&shadow, &e.state, sizeof(shadow));
        }
        if (e.op == "draw" && e.program == "volshadow_depth") {
            EXPECT_EQ(e.number, 36);
            std::memcpy(&fog, &e.state, sizeof(fog));
            ++fogDraws;
        }
    }
    // The shadow pass: LESS with writes, culling with clockwise front faces, ONE/ZERO.
    EXPECT_EQ(shadow.depthFunction, kDepthLess);
    EXPECT_EQ(shadow.depthWrite, 1);
    EXPECT_EQ(shadow.cullFace, 1);
    EXPECT_EQ(shadow.frontFaceCcw, 0);
    EXPECT_EQ(shadow.blendSrcColor, kBlendOne);
    EXPECT_EQ(shadow.blendDstColor, kBlendZero);
    // The fog: the box's far side (front faces culled), whatever is in front, added as a screen.
    EXPECT_EQ(fogDraws, 5);
    EXPECT_EQ(fog.cullFace, 1);
    EXPECT_EQ(fog.cullBack, 0);
    EXPECT_EQ(fog.depthWrite, 0);
    EXPECT_EQ(fog.depthFunction, kDepthAlways);
    EXPECT_EQ(fog.colorMask, 0xF);
    EXPECT_EQ(fog.blendSrcColor, kBlendOne);
    EXPECT_EQ(fog.blendDstColor, kBlendOneMinusSrcColor);

    // Both of the fog's times are the frame's clock; the face size and the strength-scaled colour.
    EXPECT_EQ(lastOf("volshadow_depth", "time_ms"), (std::vector<float>{123456.0f, 123456.0f, 0.0f, 0.0f}));
    EXPECT_EQ(lastOf("volshadow_depth", "resolution"),
              (std::vector<float>{kFace, kFace, 1.0f / kFace, 1.0f / kFace}));
    const std::vector<float> colour = lastOf("volshadow_depth", "fogColor");
    ASSERT_EQ(colour.size(), 4u);
    EXPECT_FLOAT_EQ(colour[0], 0.5f * 0.57254905f);
    EXPECT_FLOAT_EQ(colour[1], 0.5f * 0.42745098f);
    EXPECT_FLOAT_EQ(colour[2], 0.5f);
    EXPECT_FLOAT_EQ(colour[3], 1.0f);
}

TEST_F(RenderShatter, TheGlowRunsAtTheMusicTimeWithoutSpread) {
    m_input.timeMs = 98765;
    renderFrame();
    int blurs = 0;
    for (const SceneGfxEvent& e : m_gfx.events) {
        if (e.program == "dir_blur" && e.name == "time_s") {
            EXPECT_FLOAT_EQ(e.values[0], 98.765f);
            ++blurs;
        }
        if (e.program == "dir_blur" && e.name == "blurdir") {
            // Without spread every level blurs by one step along each axis.
            EXPECT_FLOAT_EQ(std::max(e.values[0], e.values[1]), 1.0f) << e.text();
        }
    }
    EXPECT_GT(blurs, 0);
}

} // namespace
