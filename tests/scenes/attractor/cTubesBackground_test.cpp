// The attractor's tube background through the scene: every mesh of every node drawn with "debugcol"
// under view-projection * Rx(90) * the node's world matrix, in the kick's colour; no tubes when the
// context has no scene for them. (Apart from the scene's own matrix tests: the import has its own
// matrix type.)
#include "mesh_files/cImportedScene.h"
#include "mesh_files/sceneAnimation.h"
#include "scenes/attractor/attractorSceneFixture.h"
#include "scenes/attractor/cTubesBackground.h"

#include <cmath>

namespace {

// A recording context whose loadScene hands out a small tubes scene (or none while it is empty).
class cTubesGfx : public cSceneRecordingGfx {
public:
    cImportedScene* loadScene(const std::string& path) override {
        record("loadScene", path);
        return tubes.nodes().empty() ? nullptr : &tubes;
    }
    cImportedScene tubes;
};

using TubesBackground = AttractorSceneFixture<cTubesGfx>;

Matrix4 translation(float x, float y, float z) {
    const float p[3] = {x, y, z};
    const float unit[3] = {1.0f, 1.0f, 1.0f};
    const float noTurn[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    return composeTransform(p, unit, noTurn);
}

TEST_F(TubesBackground, EveryMeshOfEveryNodeInTheKickColour) {
    // A root and two tubes, the second with two meshes.
    const int32_t root = gfx.tubes.addNode("bg_tubes", -1, identityTransform());
    const int32_t first = gfx.tubes.addNode("tube00", root, translation(2.0f, 0.0f, 0.0f));
    const int32_t second = gfx.tubes.addNode("tube01", root, translation(0.0f, 0.0f, 3.0f));
    SceneMesh triangle;
    triangle.indices = {0, 1, 2};
    triangle.positions = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    ASSERT_EQ(gfx.tubes.addMesh(first, triangle), 0);
    ASSERT_EQ(gfx.tubes.addMesh(second, triangle), 1);
    ASSERT_EQ(gfx.tubes.addMesh(second, triangle), 2);
    sync.values["attractor#mainkick"] = -0.6f;
    sync.values["attractor#campos_z"] = 10.0f;
    init();
    EXPECT_EQ(gfx.eventsOf("loadScene").at(0).name, "data/models/bg_tubes.dae");
    ASSERT_NE(swirlTubes(), nullptr);
    EXPECT_TRUE(swirlTubes()->loaded());
    m_recorder->clear();
    testing::internal::CaptureStderr();
    renderFrame();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "no assertion report";

    const std::vector<float> colour = gfx.lastValues("setVector", "debug_color");
    const float h = (1.4f + 0.6f) * 0.125f;
    ASSERT_EQ(colour.size(), 4u);
    EXPECT_FLOAT_EQ(colour[0], h * 121.0f / 255.0f);
    EXPECT_FLOAT_EQ(colour[1], h * 85.0f / 255.0f);
    EXPECT_FLOAT_EQ(colour[2], h);
    EXPECT_FLOAT_EQ(colour[3], 1.0f);

    const std::vector<SceneGfxEvent> mvps = matricesSet("debugcol", "mvp");
    ASSERT_EQ(mvps.size(), 3u);
    const std::vector<SceneGfxEvent> vps = matricesSet("kaleido3d_point", "vp");
    ASSERT_EQ(vps.size(), 1u);
    Matrix4 viewProjection{};
    std::copy(vps[0].values.begin(), vps[0].values.end(), viewProjection.begin());
    // Rx(90): y -> z, z -> -y; the tube at z = 3 stands at y = -3 in the world.
    Matrix4 standUp{};
    standUp[0] = 1.0f;
    standUp[6] = 1.0f;
    standUp[9] = -1.0f;
    standUp[15] = 1.0f;
    const Matrix4 expected[3] = {multiply(viewProjection, multiply(standUp, translation(2.0f, 0.0f, 0.0f))),
                                 multiply(viewProjection, multiply(standUp, translation(0.0f, 0.0f, 3.0f))),
                                 multiply(viewProjection, multiply(standUp, translation(0.0f, 0.0f, 3.0f)))};
    for (int d = 0; d < 3; ++d) {
        SCOPED_TRACE(d);
        for (int i = 0; i < 16; ++i) {
            EXPECT_NEAR(mvps[d].values[i], expected[d][i], 1e-4f);
        }
    }
    // One indexed draw per mesh, all inside A's binding with "debugcol" selected.
    EXPECT_EQ(callsOf("glDrawElements").size(), 3u);
    for (const SceneGfxEvent& e : gfx.eventsOf("applyRenderState")) {
        if (e.program == "debugcol") {
            RenderState s{};
            std::memcpy(&s, &e.state, sizeof(s));
            EXPECT_EQ(s.clipPlanes, 0) << "the tubes are never clipped by the kaleidoscope's planes";
        }
    }
}

TEST_F(TubesBackground, NoSceneMeansNoTubesAndTheRestOfTheFrameAsUsual) {
    init();
    EXPECT_FALSE(swirlTubes()->loaded());
    renderFrame();
    EXPECT_TRUE(matricesSet("debugcol", "mvp").empty());
    EXPECT_EQ(gfx.lastValues("setVector", "debug_color").size(), 4u);
    EXPECT_EQ(callsOf("glDrawArrays").size(), 16u);
}

} // namespace
