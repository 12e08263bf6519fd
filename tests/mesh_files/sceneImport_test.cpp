// Scene import through Assimp on COLLADA documents written by the tests: the node table in pre-order
// with transposed rest transforms, one mesh record per (node, mesh) use, animation channels
// resampled onto key times normalised by the longest animation, the warning lines, and the end of
// the process for a file Assimp cannot import.
#include "mesh_files/sceneImport.h"

#include "mesh_files/sceneAnimation.h"

#include "colladaFixture.h"
#include "support/cTempDir.h"

#include <assimp/cimport.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace {

using Floats = std::vector<float>;

struct Imported {
    std::unique_ptr<cImportedScene> scene;
    std::string log; // standard output during the import
};

Imported importDocument(const cTempDir& dir, const std::string& name, const std::string& document) {
    const std::string path = dir.write(name, document);
    testing::internal::CaptureStdout();
    Imported imported;
    imported.scene = importScene(path);
    imported.log = testing::internal::GetCapturedStdout();
    return imported;
}

std::vector<std::string> nodeNames(const cImportedScene& scene) {
    std::vector<std::string> names;
    for (const SceneNode& node : scene.nodes()) {
        names.push_back(node.name);
    }
    return names;
}

const SceneChannel* channelOf(const cImportedScene& scene, const std::string& node) {
    for (const SceneChannel& channel : scene.channels()) {
        if (channel.nodeName == node) {
            return &channel;
        }
    }
    return nullptr;
}

TEST(SceneImport, OneNodeWithOneTriangle) {
    cTempDir dir;
    // Row-major in the file: translation (1, 2, 3) in the last column.
    const Imported imported = importDocument(
        dir, "one.dae", collada::document({{"A", "1 0 0 1 0 1 0 2 0 0 1 3 0 0 0 1", {"tri"}, {}}}));
    const cImportedScene& scene = *imported.scene;
    EXPECT_NE(imported.log.find(" read file " + dir.file("one.dae") + "\n"), std::string::npos)
        << imported.log;

    // Assimp puts COLLADA's visual scene above the file's nodes as the root.
    EXPECT_EQ(nodeNames(scene), (std::vector<std::string>{"Scene", "A"}));
    EXPECT_EQ(scene.parents(), (std::vector<int32_t>{-1, 0}));
    EXPECT_EQ(scene.animationLinks(), (std::vector<int32_t>{-1, -1}));
    EXPECT_TRUE(scene.nodes()[0].meshes.empty());
    EXPECT_EQ(scene.nodes()[1].meshes, (std::vector<int32_t>{0}));
    EXPECT_EQ(scene.nodeTransforms()[1], (Matrix4{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1}))
        << "column-major: the translation is the last four floats";

    ASSERT_EQ(scene.meshes().size(), 1u);
    const SceneMesh& mesh = scene.meshes()[0];
    ASSERT_EQ(mesh.indices.size(), 3u);
    ASSERT_EQ(mesh.vertexCount(), 3u);
    std::vector<Floats> corners;
    for (const uint32_t index : mesh.indices) {
        corners.push_back(Floats(mesh.positions.begin() + 3 * index, mesh.positions.begin() + 3 * index + 3));
    }
    std::sort(corners.begin(), corners.end());
    EXPECT_EQ(corners, (std::vector<Floats>{{0, 0, 0}, {0, 1, 0}, {1, 0, 0}}));
    const MeshAttribute* normals = mesh.attribute(kAttributeNormals);
    ASSERT_NE(normals, nullptr) << "smooth normals are generated for a file without them";
    EXPECT_EQ(normals->values, (Floats{0, 0, 1, 0, 0, 1, 0, 0, 1}));
    EXPECT_EQ(mesh.attribute(kAttributeTexCoords0), nullptr);
    EXPECT_TRUE(scene.channels().empty());
}

TEST(SceneImport, NodesAreInPreOrderAndASharedMeshIsConvertedForEachUse) {
    cTempDir dir;
    const Imported imported =
        importDocument(dir, "tree.dae",
                       collada::document({{"A", "", {"tri"}, {{"A1", "", {}, {}}, {"A2", "", {"tri"}, {}}}},
                                          {"B", "", {"tri"}, {}}}));
    const cImportedScene& scene = *imported.scene;
    EXPECT_EQ(nodeNames(scene), (std::vector<std::string>{"Scene", "A", "A1", "A2", "B"}));
    EXPECT_EQ(scene.parents(), (std::vector<int32_t>{-1, 0, 1, 1, 0}));
    ASSERT_EQ(scene.meshes().size(), 3u);
    EXPECT_EQ(scene.nodes()[1].meshes, (std::vector<int32_t>{0}));
    EXPECT_EQ(scene.nodes()[3].meshes, (std::vector<int32_t>{1}));
    EXPECT_EQ(scene.nodes()[4].meshes, (std::vector<int32_t>{2}));
    EXPECT_EQ(scene.meshes()[0].positions, scene.meshes()[2].positions);
    EXPECT_EQ(scene.nodeTransforms().size(), 5u);
}

TEST(SceneImport, KeyTimesOfEveryAnimationAreDividedByTheLongestDuration) {
    cTempDir dir;
    // Two channels each, so Assimp keeps the animations apart.
    const Imported imported = importDocument(
        dir, "two_animations.dae",
        collada::document(
            {{"A", "", {"tri"}, {}}, {"B", "", {}, {}}, {"C", "", {}, {}}, {"D", "", {}, {}}},
            {{"short", {{"A", {0, 2}, {0, 0, 0, 1, 0, 0}}, {"C", {0, 2}, {0, 0, 0, 0, 0, 1}}}},
             {"long", {{"B", {0, 4}, {0, 0, 0, 0, 4, 0}}, {"D", {0, 4}, {0, 0, 0, 0, 0, 4}}}}}));
    const cImportedScene& scene = *imported.scene;
    EXPECT_NE(imported.log.find("num anims: 4\n"), std::string::npos) << imported.log;
    ASSERT_EQ(scene.channels().size(), 4u);
    for (const char* name : {"A", "C"}) {
        SCOPED_TRACE(name);
        const SceneChannel* channel = channelOf(scene, name);
        ASSERT_NE(channel, nullptr);
        EXPECT_EQ(channel->times, (Floats{0.0f, 0.5f})) << "the shorter animation runs from 0 to 0.5";
    }
    for (const char* name : {"B", "D"}) {
        SCOPED_TRACE(name);
        const SceneChannel* channel = channelOf(scene, name);
        ASSERT_NE(channel, nullptr);
        EXPECT_EQ(channel->times, (Floats{0.0f, 1.0f}));
    }
    const SceneChannel& a = *channelOf(scene, "A");
    EXPECT_EQ(a.positions, (Floats{0, 0, 0, 1, 0, 0}));
    EXPECT_EQ(a.scalings, (Floats{1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(a.rotations, (Floats{0, 0, 0, 1, 0, 0, 0, 1})) << "stored as x, y, z, w";
    // Every animated node links to its own channel.
    for (size_t node = 1; node < scene.nodes().size(); ++node) {
        const int32_t link = scene.animationLinks()[node];
        ASSERT_GE(link, 0);
        EXPECT_EQ(scene.channels()[static_cast<size_t>(link)].nodeName, scene.nodes()[node].name);
    }
    EXPECT_EQ(scene.animationLinks()[0], -1);
}

TEST(SceneImport, KeysAtZeroOneAndThreeAreNormalisedAndInterpolated) {
    cTempDir dir;
    const Imported imported =
        importDocument(dir, "keys.dae",
                       collada::document({{"A", "", {"tri"}, {}}},
                                         {{"move", {{"A", {0, 1, 3}, {0, 0, 0, 1, 0, 0, 5, 0, 0}}}}}));
    const cImportedScene& scene = *imported.scene;
    const SceneChannel* channel = channelOf(scene, "A");
    ASSERT_NE(channel, nullptr);
    ASSERT_EQ(channel->times.size(), 3u);
    EXPECT_FLOAT_EQ(channel->times[0], 0.0f);
    EXPECT_FLOAT_EQ(channel->times[1], 1.0f / 3.0f);
    EXPECT_FLOAT_EQ(channel->times[2], 1.0f);

    // At t = 0.5: between the keys at 1/3 and 1 with weight 0.25, under a root that lifts by 10.
    Matrix4 root = identityTransform();
    root[13] = 10.0f;
    std::vector<Matrix4> world;
    nodeMatrices(scene, root, 0.5f, world);
    ASSERT_EQ(world.size(), 2u);
    EXPECT_NEAR(world[1][12], 2.0f, 1e-5f);
    EXPECT_NEAR(world[1][13], 10.0f, 1e-5f);
    EXPECT_NEAR(world[0][13], 10.0f, 1e-5f) << "the unanimated root keeps its rest transform";
}

TEST(SceneImport, VertexColoursAreReportedAndDropped) {
    cTempDir dir;
    const Imported imported =
        importDocument(dir, "colours.dae", collada::document({{"A", "", {"coloured"}, {}}}));
    EXPECT_NE(imported.log.find("# WARN: mesh \"coloured\" has vertex-colors, but not read...\n"),
              std::string::npos)
        << imported.log;
    ASSERT_EQ(imported.scene->meshes().size(), 1u);
    EXPECT_EQ(imported.scene->meshes()[0].attributes.size(), 1u) << "normals only";
}

TEST(SceneImport, BoundsAreMeasuredUnderTheNodeTransforms) {
    cTempDir dir;
    const std::string path = dir.write(
        "bounds.dae",
        collada::document({{"A", "2 0 0 1 0 2 0 2 0 0 2 3 0 0 0 1", {"tri"}, {}}, {"B", "", {"tri"}, {}}}));
    float minimum[3] = {};
    float maximum[3] = {};
    float centre[3] = {};
    const aiScene* measured = sceneBounds(path, minimum, maximum, centre);
    ASSERT_NE(measured, nullptr);
    aiReleaseImport(measured);
    EXPECT_EQ((Floats(minimum, minimum + 3)), (Floats{0, 0, 0}));
    EXPECT_EQ((Floats(maximum, maximum + 3)), (Floats{3, 4, 3}));
    EXPECT_EQ((Floats(centre, centre + 3)), (Floats{1.5f, 2, 1.5f}));
    EXPECT_EQ(sceneBounds(dir.file("missing.dae"), minimum, maximum, centre), nullptr);
    EXPECT_EQ((Floats(maximum, maximum + 3)), (Floats{0, 0, 0}));
}

// -1 as a process exit status reads back as 255.
constexpr int kExitMinusOne = 255;

TEST(SceneImportDeathTest, AFileAssimpCannotImportEndsTheProcess) {
    cTempDir dir;
    const std::string garbage = dir.write("garbage.dae", "<COLLADA><this is not a scene");
    const std::string missing = dir.file("missing.dae");
    for (const std::string& path : {garbage, missing}) {
        SCOPED_TRACE(path);
        // The line goes to standard output; the child sends that to its error stream for the check.
        EXPECT_EXIT(
            {
                std::cout.rdbuf(std::cerr.rdbuf());
                importScene(path);
            },
            testing::ExitedWithCode(kExitMinusOne), "## ERRR: couldn't find model \"" + path + "\"\n$");
    }
}

} // namespace
