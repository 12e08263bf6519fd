// The model generator's building blocks and writers: every shape's triangles face the way its normals
// point (the inside-out sphere towards its centre), splitting keeps every triangle exactly once,
// COLLADA written through Assimp's exporter comes back through the engine's import with its
// rotation and scale keys interpolated as written, and the show's models come out byte-identical
// on a second run.
#include "colladaWriter.h"
#include "meshSplit.h"
#include "objWriter.h"
#include "primitives.h"
#include "showModels.h"
#include "textMesh.h"

#include "mesh_files/sceneAnimation.h"
#include "mesh_files/sceneImport.h"
#include "support/cTempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Single-precision pi, used for the quarter-turn key and the expected angles.
constexpr float kPi = 3.14159265358979f;

// Counts the triangles whose winding disagrees with their vertex normals, and those with no area.
struct Orientation {
    int wrong = 0;
    int degenerate = 0;
};

// The face normal is the cross product of the two edges from corner 0, so it points to the side
// from which the corners run counter-clockwise; a triangle counts as wrong when any corner's
// normal points away from that side.
Orientation orientationOf(const cGenMesh& mesh) {
    Orientation result;
    for (const auto& t : mesh.triangles()) {
        const Vec3 a = mesh.positions()[t[0]];
        const Vec3 face = cross(mesh.positions()[t[1]] - a, mesh.positions()[t[2]] - a);
        // The cross product's length is twice the triangle's area; below 1e-9 there is no
        // direction to compare with, so the triangle is counted as degenerate and not judged.
        if (length(face) < 1e-9f) {
            ++result.degenerate;
            continue;
        }
        for (const uint32_t v : t) {
            // A normal at right angles to the face (dot 0) also counts as wrong; the break counts
            // each triangle at most once.
            if (dot(face, mesh.normals()[v]) <= 0.0f) {
                ++result.wrong;
                break;
            }
        }
    }
    return result;
}

TEST(Modelgen, EveryShapeFacesWhereItsNormalsPoint) {
    std::vector<Vec3> helix;
    // Forty points, 0.3 rad apart on a radius-3 circle and rising 0.5 each time: 11.7 rad in all,
    // almost two turns, 19.5 high.
    for (int i = 0; i < 40; ++i) {
        const float a = 0.3f * static_cast<float>(i);
        helix.push_back({3.0f * std::cos(a), 3.0f * std::sin(a), 0.5f * static_cast<float>(i)});
    }
    TextStyle text;
    text.chunk = 1.5f;
    const struct Case {
        const char* what;
        cGenMesh mesh;
        int poleTriangles; // a sphere's pole rows have no degenerate triangles left
    } cases[] = {
        {"box", makeBox({-1, -2, -3}, {1, 2, 3}), 0},
        {"beam along x", makeBeam({0, 0, 0}, {5, 0, 0}, 1, 2, {0, 1, 0}), 0},
        {"beam along the up vector", makeBeam({0, 0, 0}, {0, 5, 0}, 1, 1, {0, 1, 0}, 0.5f, 0.5f), 0},
        {"slanted beam", makeBeam({1, 2, 3}, {-4, 0, 7}, 0.5f, 0.8f, {0, 0, 1}), 0},
        {"tube along a helix", makeTube(helix, 0.4f, 8), 0},
        {"sphere tile", makeSphereTile({1, 0, 0}, {0.9f, 0, -0.4f}, {0.9f, 0.4f, -0.4f}, {0.9f, 0.4f, 0}, 9, 10, 0.8f), 0},
        {"sphere", makeSphere(10, 8, 16, false), 0},
        {"lettering", makeStrokeTextMesh("AXOLOTL 2014", text), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An empty mesh would have no wrong and no degenerate triangles and pass, so each shape
        // must yield triangles.
        ASSERT_FALSE(c.mesh.empty());
        const Orientation o = orientationOf(c.mesh);
        EXPECT_EQ(o.wrong, 0);
        EXPECT_EQ(o.degenerate, c.poleTriangles);
    }
}

TEST(Modelgen, InsideOutSphereFacesItsCentreAndKeepsItsTextureCoordinates) {
    const cGenMesh outside = makeSphere(10, 8, 16, false);
    const cGenMesh inside = makeSphere(10, 8, 16, true);
    // The same vertex count lets the loop compare the two spheres vertex by vertex.
    ASSERT_EQ(inside.positions().size(), outside.positions().size());
    for (size_t v = 0; v < inside.positions().size(); ++v) {
        const Vec3 p = inside.positions()[v];
        EXPECT_NEAR(length(p), 10.0f, 1e-4f);
        // With unit normals on radius 10, a dot below -9.99 leaves the normal pointing within a
        // small fraction of a degree of straight at the centre.
        EXPECT_LT(dot(inside.normals()[v], p), -9.99f) << "vertex " << v;
        // Texture coordinates are compared exactly: turning the sphere inside out must not move
        // the texture on any vertex.
        EXPECT_EQ(inside.uvs()[v].u, outside.uvs()[v].u);
        EXPECT_EQ(inside.uvs()[v].v, outside.uvs()[v].v);
    }
    EXPECT_EQ(orientationOf(inside).wrong, 0) << "the winding turns with the normals";
}

TEST(Modelgen, PiecesHoldEveryTriangleOnceAroundTheirCentres) {
    TextStyle style;
    style.chunk = 1.6f;
    const cGenMesh text = makeStrokeTextMesh("KLAVIK", style);
    // The text is split into pieces at a size of 2.0; the lettering is long enough to give at
    // least ten pieces.
    const std::vector<MeshPiece> pieces = splitIntoPieces(text, 2.0f);
    ASSERT_GE(pieces.size(), 10u);
    size_t triangles = 0;
    double area = 0.0;
    for (const MeshPiece& piece : pieces) {
        triangles += piece.mesh.triangles().size();
        const Vec3 c = piece.mesh.centre();
        EXPECT_NEAR(length(c), 0.0f, 1e-4f) << "a piece is centred on its node's origin";
        for (const auto& t : piece.mesh.triangles()) {
            const Vec3 a = piece.mesh.positions()[t[0]];
            // Each triangle adds twice its area; the same factor is used for the original, so the
            // totals compare directly.
            area += length(cross(piece.mesh.positions()[t[1]] - a, piece.mesh.positions()[t[2]] - a));
        }
    }
    double original = 0.0;
    for (const auto& t : text.triangles()) {
        const Vec3 a = text.positions()[t[0]];
        original += length(cross(text.positions()[t[1]] - a, text.positions()[t[2]] - a));
    }
    // Equal counts and equal total area (to a relative 1e-5): a dropped triangle and a duplicated
    // one would have to match in area to pass both.
    EXPECT_EQ(triangles, text.triangles().size());
    EXPECT_NEAR(area, original, original * 1e-5);
}

// The point (x, y, z) under a column-major matrix.
Vec3 apply(const Matrix4& m, Vec3 p) {
    // Column-major: the columns of the upper 3x3 are at 0, 4 and 8, and the translation is at 12,
    // 13 and 14, with the point's w taken as 1.
    return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
            m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}

TEST(Modelgen, RotationAndScaleKeysComeBackThroughTheImportInterpolated) {
    // One node turning a quarter turn about z, doubling in size and moving 4 along x over keys at
    // ticks 0 and 10; a second, still node beside it.
    ColladaModel model;
    model.name = "keys";
    model.duration = 10.0f;
    ColladaNode spinner;
    spinner.name = "spinner";
    spinner.mesh = makeBox({-1, -1, -1}, {1, 1, 1});
    spinner.keys = {NodeKey{0.0f, {0, 0, 0}, Quat{}, {1, 1, 1}},
                    NodeKey{10.0f, {4, 0, 0}, axisAngle({0, 0, 1}, kPi / 2.0f), {2, 2, 2}}};
    ColladaNode still;
    still.name = "still";
    // The still node has a fixed translation and no keys, so the import must give it no animation.
    still.translation = {0, 5, 0};
    still.mesh = makeBox({-1, -1, -1}, {1, 1, 1});
    model.nodes = {spinner, still};
    std::string error;
    // An empty text means the export failed, and error then holds the reason.
    const std::string text = colladaText(model, &error);
    ASSERT_FALSE(text.empty()) << error;
    cTempDir dir;
    const std::string path = dir.write("keys.dae", text);

    // The import writes its log to standard output, so the log is captured to check it for
    // warnings in either spelling.
    testing::internal::CaptureStdout();
    const std::unique_ptr<cImportedScene> scene = importScene(path);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(log.find("Warn"), std::string::npos) << log;
    EXPECT_EQ(log.find("WARN"), std::string::npos) << log;
    const int32_t node = scene->nodeIndex("spinner");
    ASSERT_GE(node, 0);
    // An animated node links to a channel index of 0 or more; -1 marks a node without keys.
    ASSERT_GE(scene->animationLinks()[static_cast<size_t>(node)], 0);
    EXPECT_EQ(scene->animationLinks()[static_cast<size_t>(scene->nodeIndex("still"))], -1);

    const struct Case {
        float t;
        float angle;
        float scale;
        float x;
    } cases[] = {{0.0f, 0.0f, 1.0f, 0.0f}, {0.5f, kPi / 4.0f, 1.5f, 2.0f}, {0.25f, kPi / 8.0f, 1.25f, 1.0f},
                 {1.0f, kPi / 2.0f, 2.0f, 4.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        std::vector<Matrix4> world;
        // Builds every node's world matrix at time t from the identity at the root; the result is
        // indexed by node.
        nodeMatrices(*scene, identityTransform(), c.t, world);
        const Matrix4& m = world[static_cast<size_t>(node)];
        // (1, 0, 0) is turned by the angle, then scaled, then moved.
        const Vec3 p = apply(m, {1, 0, 0});
        EXPECT_NEAR(p.x, c.x + c.scale * std::cos(c.angle), 1e-3f);
        EXPECT_NEAR(p.y, c.scale * std::sin(c.angle), 1e-3f);
        EXPECT_NEAR(p.z, 0.0f, 1e-3f);
        // Rotation and scale leave the origin fixed, so the origin's image is the translation
        // alone.
        const Vec3 origin = apply(m, {0, 0, 0});
        EXPECT_NEAR(origin.x, c.x, 1e-3f);
    }
}

std::string readBytes(const std::filesystem::path& path) {
    // Binary mode, so the bytes compared are the file's bytes with no line-ending changes.
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

TEST(Modelgen, TheShowsModelsAreTheSameBytesOnEveryRun) {
    cTempDir first;
    cTempDir second;
    // Both runs share one log and one error string; only the files written are compared.
    std::ostringstream log;
    std::string error;
    ASSERT_TRUE(writeShowModels(first.path(), log, &error)) << error;
    ASSERT_TRUE(writeShowModels(second.path(), log, &error)) << error;
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(first.path())) {
        ++files;
        // Each file of the first run is matched by name with the file of the second run.
        const std::filesystem::path other = std::filesystem::path(second.path()) / entry.path().filename();
        EXPECT_EQ(readBytes(entry.path()), readBytes(other)) << entry.path().filename();
        // A file still ending in .part would show that a write was left unfinished.
        EXPECT_NE(entry.path().extension(), ".part") << "no temporary file is left behind";
    }
    EXPECT_EQ(files, 23);
}

TEST(Modelgen, ObjTextListsOneOfEachAttributePerVertexAndGroupsFaces) {
    cGenMesh mesh;
    mesh.setGroup(0);
    // setGroup before each append puts each box's faces in its own group, 0 and 3.
    mesh.append(makeBox({0, 0, 0}, {1, 1, 1}));
    mesh.setGroup(3);
    mesh.append(makeBox({2, 0, 0}, {3, 1, 1}));
    const std::string text = objText(mesh, "two");
    const auto count = [&text](const std::string& prefix) {
        size_t n = 0;
        // Each prefix is searched after a newline, so "v " cannot match "vt" or "vn" lines, and
        // the file's first line is never counted.
        for (size_t at = text.find("\n" + prefix); at != std::string::npos; at = text.find("\n" + prefix, at + 1)) {
            ++n;
        }
        return n;
    };
    // Forty-eight is 24 per box, four corners for each of six sides; the 24 faces are 12 triangles
    // per box.
    EXPECT_EQ(count("v "), 48u);
    EXPECT_EQ(count("vt "), 48u);
    EXPECT_EQ(count("vn "), 48u);
    EXPECT_EQ(count("f "), 24u);
    // Groups are named after the object and the group index, and each face corner uses the same
    // 1-based index for position, texture coordinate and normal.
    EXPECT_NE(text.find("\ng two_0\nf 1/1/1 2/2/2 3/3/3\n"), std::string::npos);
    EXPECT_NE(text.find("\ng two_3\n"), std::string::npos);
    // No coordinate may be written as negative zero.
    EXPECT_EQ(text.find("-0.00000"), std::string::npos);
}

} // namespace
