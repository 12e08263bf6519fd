// Animation evaluation on hand-built scenes: the key search at the ends and between keys, spherical
// interpolation, the translation-scaling-rotation order of a channel's matrix, the walk up the
// parent chain under the root matrix, and the tables' own guards.
#include "mesh_files/sceneAnimation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using Floats = std::vector<float>;

// The matrix applied to a point (x, y, z, 1).
Floats transformPoint(const Matrix4& m, float x, float y, float z) {
    Floats out(3, 0.0f);
    for (int r = 0; r < 3; ++r) {
        out[static_cast<size_t>(r)] = m[r] * x + m[4 + r] * y + m[8 + r] * z + m[12 + r];
    }
    return out;
}

void expectNear(const Floats& actual, const Floats& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) {
        EXPECT_NEAR(actual[i], expected[i], 1e-5f) << "component " << i;
    }
}

Matrix4 translation(float x, float y, float z) {
    Matrix4 m = identityTransform();
    m[12] = x;
    m[13] = y;
    m[14] = z;
    return m;
}

TEST(SceneAnimation, KeySearchFindsTheKeysAroundTheTime) {
    struct Case {
        const char* what;
        Floats times;
        float t;
        size_t i;
        size_t j;
        float f;
    };
    const float third = 1.0f / 3.0f;
    const Case cases[] = {
        {"between the keys at 1/3 and 1", {0, third, 1}, 0.5f, 1, 2, 0.25f},
        {"on a key", {0, third, 1}, third, 1, 2, 0.0f},
        {"before the first key", {0, third, 1}, -1.0f, 0, 1, 0.0f},
        {"after the last key", {0, third, 1}, 2.0f, 2, 2, 1.0f},
        {"a single key", {0.5f}, 0.1f, 0, 0, 1.0f},
        {"two keys at one time", {0.5f, 0.5f}, 0.1f, 0, 1, 1.0f},
        {"a time that is not a number", {0, 1}, std::nanf(""), 1, 1, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const KeyPair k = findKeys(c.times.data(), c.times.size(), c.t);
        EXPECT_EQ(k.i, c.i);
        EXPECT_EQ(k.j, c.j);
        EXPECT_NEAR(k.f, c.f, 1e-6f);
    }
}

TEST(SceneAnimation, SlerpFollowsTheShorterArcWithoutRenormalising) {
    const float s45 = std::sin(0.25f * 3.14159265f);
    const float identity[4] = {0, 0, 0, 1};
    const float quarterTurnZ[4] = {0, 0, s45, s45};
    const float negatedQuarterTurnZ[4] = {0, 0, -s45, -s45};
    float out[4] = {};
    slerp(identity, quarterTurnZ, 0.5f, out);
    const float s22 = std::sin(0.125f * 3.14159265f);
    const float c22 = std::cos(0.125f * 3.14159265f);
    expectNear(Floats(out, out + 4), Floats{0, 0, s22, c22});
    slerp(identity, negatedQuarterTurnZ, 0.5f, out);
    expectNear(Floats(out, out + 4), Floats{0, 0, s22, c22});
    slerp(identity, quarterTurnZ, 0.0f, out);
    expectNear(Floats(out, out + 4), Floats(identity, identity + 4));
    slerp(identity, quarterTurnZ, 1.5f, out);
    expectNear(Floats(out, out + 4), Floats(quarterTurnZ, quarterTurnZ + 4));
    // Nearly equal quaternions blend linearly; unnormalised input stays unnormalised.
    const float twice[4] = {0, 0, 0, 2};
    slerp(twice, twice, 0.5f, out);
    expectNear(Floats(out, out + 4), Floats{0, 0, 0, 2});
}

TEST(SceneAnimation, ChannelMatricesRotateThenScaleThenTranslate) {
    const float s45 = std::sin(0.25f * 3.14159265f);
    const float p[3] = {10, 0, 0};
    const float s[3] = {2, 1, 1};
    const float q[4] = {0, 0, s45, s45}; // a quarter turn about z
    // (1, 0, 0) turns to (0, 1, 0), which the x scaling leaves alone; scaling first would give (0, 2, 0).
    expectNear(transformPoint(composeTransform(p, s, q), 1, 0, 0), Floats{10, 1, 0});
    expectNear(transformPoint(composeTransform(p, s, q), 0, 1, 0), Floats{8, 0, 0});
}

TEST(SceneAnimation, WorldMatricesWalkUpTheParentsUnderTheRootMatrix) {
    cImportedScene scene;
    const int32_t root = scene.addNode("root", -1, translation(0, 0, 5));
    const int32_t arm = scene.addNode("arm", root, translation(1, 0, 0));
    const int32_t hand = scene.addNode("hand", arm, translation(0, 0, 0));
    const int32_t other = scene.addNode("other", root, translation(0, 3, 0));
    SceneChannel move;
    move.nodeName = "hand";
    move.times = {0, 1};
    move.positions = {0, 0, 0, 0, 4, 0};
    move.scalings = {1, 1, 1, 1, 1, 1};
    move.rotations = {0, 0, 0, 1, 0, 0, 0, 1};
    EXPECT_EQ(scene.addChannel(move), 0);
    SceneChannel nobody = move;
    nobody.nodeName = "nobody";
    EXPECT_EQ(scene.addChannel(nobody), 1) << "kept in the table";
    EXPECT_EQ(scene.animationLinks(), (std::vector<int32_t>{-1, -1, 0, -1})) << "and drives nothing";

    Matrix4 doubled = identityTransform();
    doubled[0] = doubled[5] = doubled[10] = 2.0f;
    std::vector<Matrix4> world;
    nodeMatrices(scene, doubled, 0.25f, world);
    ASSERT_EQ(world.size(), 4u);
    expectNear(transformPoint(world[static_cast<size_t>(root)], 0, 0, 0), Floats{0, 0, 10});
    expectNear(transformPoint(world[static_cast<size_t>(arm)], 0, 0, 0), Floats{2, 0, 10});
    expectNear(transformPoint(world[static_cast<size_t>(hand)], 0, 0, 0), Floats{2, 2, 10});
    expectNear(transformPoint(world[static_cast<size_t>(other)], 0, 0, 0), Floats{0, 6, 10});
}

TEST(SceneAnimation, AnIncompleteChannelLeavesTheRestTransform) {
    cImportedScene scene;
    scene.addNode("node", -1, translation(7, 0, 0));
    SceneChannel broken;
    broken.nodeName = "node";
    broken.times = {0, 1};
    broken.positions = {0, 0, 0}; // one sample short
    broken.scalings = {1, 1, 1, 1, 1, 1};
    broken.rotations = {0, 0, 0, 1, 0, 0, 0, 1};
    scene.addChannel(broken);
    std::vector<Matrix4> world;
    nodeMatrices(scene, identityTransform(), 0.5f, world);
    expectNear(transformPoint(world[0], 0, 0, 0), Floats{7, 0, 0});
}

TEST(SceneAnimation, TablesRefuseIndicesThatPointOutsideThem) {
    cImportedScene scene;
    EXPECT_EQ(scene.addNode("first", 5, identityTransform()), 0);
    EXPECT_EQ(scene.addNode("second", 1, identityTransform()), 1) << "a node cannot be its own parent";
    EXPECT_EQ(scene.parents(), (std::vector<int32_t>{-1, -1}));

    SceneMesh triangle;
    triangle.positions = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    triangle.indices = {0, 1, 2};
    SceneMesh outside = triangle;
    outside.indices = {0, 1, 3};
    SceneMesh partial = triangle;
    partial.indices = {0, 1};
    EXPECT_EQ(scene.addMesh(0, triangle), 0);
    EXPECT_EQ(scene.addMesh(0, outside), -1);
    EXPECT_EQ(scene.addMesh(0, partial), -1);
    EXPECT_EQ(scene.addMesh(2, triangle), -1);
    EXPECT_EQ(scene.meshes().size(), 1u);
    EXPECT_EQ(scene.nodes()[0].meshes, (std::vector<int32_t>{0}));
}

} // namespace
