// The OBJ loader on small files written by the tests: fixed-width vertex records, the keyword table,
// corners read by the data declared so far, fan triangulation, group parts, shared and split
// vertices, smooth normals, and the files it must survive (bad numbers, bad faces, long lines,
// garbage). The fatal exits run in child processes.
#include "mesh_files/obj/cObjLoader.h"

#include "support/cTempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Floats = std::vector<float>;
using Ints = std::vector<int32_t>;
using Indices = std::vector<uint32_t>;

// Members are constructed in declaration order, so out and err exist before the loader is given
// them. parse hands the object out through a unique_ptr, so it is never moved or copied after the
// loader receives the streams.
struct Parsed {
    std::ostringstream out;
    std::ostringstream err;
    cObjLoader loader{out, err};
    ObjMesh mesh;
};

// Parses the text; with build, also triangulates and builds as the model code does.
std::unique_ptr<Parsed> parse(const std::string& text, bool build = true) {
    // With build false the test sees the loader's per-face arrays as parsed, before any polygon is
    // split. With build true, triangulate runs before build, which is the order the model code
    // uses.
    auto parsed = std::make_unique<Parsed>();
    parsed->loader.parse(text);
    if (build) {
        parsed->loader.triangulate();
        parsed->loader.build(parsed->mesh);
    }
    return parsed;
}

// Reduces each part to (firstIndex, group) so a case can compare the whole part list as pairs. For
// example, two groups over three triangles give {{0,0},{3,1},{9,-1}}.
std::vector<std::pair<int32_t, int32_t>> partsOf(const ObjMesh& mesh) {
    std::vector<std::pair<int32_t, int32_t>> parts;
    for (const MeshPart& part : mesh.parts) {
        parts.emplace_back(part.firstIndex, part.group);
    }
    return parts;
}

// Whatever the input, the built mesh indexes only its own vertices and its parts tile the indices.
void expectConsistentMesh(const ObjMesh& mesh) {
    // The built mesh stores three floats per position, unlike the loader's own positions(), which
    // store four.
    const size_t vertices = mesh.positions.size() / 3;
    EXPECT_EQ(mesh.positions.size() % 3, 0u);
    // Normals always exist, one per vertex, because the loader fills in missing ones. Texture
    // coordinates are either absent altogether or two per vertex.
    EXPECT_EQ(mesh.normals.size(), mesh.positions.size());
    EXPECT_TRUE(mesh.texcoords.empty() || mesh.texcoords.size() == vertices * 2);
    EXPECT_EQ(mesh.indices.size() % 3, 0u);
    for (const uint32_t index : mesh.indices) {
        ASSERT_LT(index, vertices);
    }
    for (const float n : mesh.normals) {
        ASSERT_TRUE(std::isfinite(n));
    }
    // The last part is a sentinel: its firstIndex equals the index count and its group is -1. So
    // even an empty mesh has two parts, {0,0} and {0,-1}.
    ASSERT_GE(mesh.parts.size(), 2u);
    EXPECT_EQ(mesh.parts.back().firstIndex, static_cast<int32_t>(mesh.indices.size()));
    EXPECT_EQ(mesh.parts.back().group, -1);
    // Parts are ordered by firstIndex, so part i covers the indices from its firstIndex up to the
    // next part's firstIndex.
    for (size_t i = 1; i < mesh.parts.size(); ++i) {
        EXPECT_LE(mesh.parts[i - 1].firstIndex, mesh.parts[i].firstIndex);
    }
}

// Three positions used as a prefix, so that face indices 1 to 3 are valid after it.
const char* const kTriangle = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";

// In the loader's arrays a position is always 4 floats (w defaults to 1), a texture coordinate 2
// and a normal 3. Values past the width are dropped and missing values are padded with 0. In the
// colour case the fourth value, 0.5, is taken as w and the remaining two are dropped.
TEST(ObjLoader, VertexRecordsAlwaysTakeTheirFixedWidth) {
    struct Case {
        const char* text;
        Floats positions;
        Floats texcoords;
        Floats normals;
        // An empty warning means err must stay empty; otherwise the text only has to appear
        // somewhere in err.
        const char* warning; // "" for none
    };
    const Case cases[] = {
        {"v 1 2 3", {1, 2, 3, 1}, {}, {}, ""},
        {"v 1 2 3 4", {1, 2, 3, 4}, {}, {}, ""},
        // Vertex colours after the position (a common extension) do not shift later positions.
        {"v 1 2 3 0.5 0.5 0.5\nv 4 5 6", {1, 2, 3, 0.5f, 4, 5, 6, 1}, {}, {}, ""},
        {"v 1 2\nv 4 5 6", {1, 2, 0, 1, 4, 5, 6, 1}, {}, {}, "# warn, position with 2 values in line 1"},
        {"vt 0.5 0.25 0", {}, {0.5f, 0.25f}, {}, ""},
        {"vt 0.5\nvt 1 1", {}, {0.5f, 0, 1, 1}, {}, ""},
        {"vt\nvt 1 1", {}, {0, 0, 1, 1}, {}, "# warn, texture coordinate without values in line 1"},
        {"vn 0 0 1 7", {}, {}, {0, 0, 1}, ""},
        {"vn 1\nvn 0 1 0", {}, {}, {1, 0, 0, 0, 1, 0}, "# warn, normal with 1 values in line 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto p = parse(c.text, false);
        EXPECT_EQ(p->loader.positions(), c.positions);
        EXPECT_EQ(p->loader.texcoords(), c.texcoords);
        EXPECT_EQ(p->loader.normals(), c.normals);
        if (*c.warning == '\0') {
            EXPECT_EQ(p->err.str(), "");
        } else {
            EXPECT_NE(p->err.str().find(c.warning), std::string::npos) << p->err.str();
        }
    }
}

// Each token is placed first in a position record followed by "7 8". Overflow ("1e999"), nan, inf,
// hex and stray characters read as 0 with a warning. Underflow ("1e-50") silently becomes 0, and
// forms such as "+2", ".5" and "5." are accepted.
TEST(ObjLoader, MalformedNumbersReadAsZeroWithAWarningNamingTheLine) {
    struct Case {
        const char* token;
        float value;
        bool warned;
    };
    const Case cases[] = {
        {"abc", 0, true},    {"1.5x", 0, true},      {"1e999", 0, true},  {"nan", 0, true},
        {"inf", 0, true},    {"--1", 0, true},       {"+", 0, true},      {"1,5", 0, true},
        {"+2", 2, false},    {"-2.5e1", -25, false}, {".5", 0.5f, false}, {"5.", 5, false},
        {"1e-50", 0, false}, {"0x10", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.token);
        const auto p = parse(std::string("v ") + c.token + " 7 8\n", false);
        // The bad number still takes its slot, so the record keeps its width of four floats: x, 7,
        // 8 and w = 1.
        ASSERT_EQ(p->loader.positions().size(), 4u);
        EXPECT_EQ(p->loader.positions()[0], c.value);
        EXPECT_EQ(p->loader.positions()[1], 7.0f) << "the numbers after a bad one are still read";
        // The whole err text is compared, so exactly one warning line is allowed per bad token.
        const std::string line =
            std::string("# warn, malformed number \"") + c.token + "\" in line 1, read as 0\n";
        EXPECT_EQ(p->err.str(), c.warned ? line : "");
    }
}

// "V" is rejected because keywords are case-sensitive, and "vertex" is rejected rather than read
// as "v", so keywords match only as whole tokens. "vp" gets its own "not supported" warning, while
// "p" and "l" print TOK_P and TOK_L to err. curv, curv2, surf, s and mtllib lines, comments, blank
// lines and whitespace-only lines (including one ending in CR) produce no output.
TEST(ObjLoader, KeywordsAreWholeCaseSensitiveTokens) {
    const auto p = parse("V 1 2 3\n"
                         "vp 0.5 0.5\n"
                         "p 1\n"
                         "l 1 2\n"
                         "vertex 1 2 3\n"
                         "curv 0 1 1 2\n"
                         "curv2 1 2\n"
                         "surf 0 1 0 1 1\n"
                         "s off\n"
                         "mtllib a.mtl\n"
                         "# comment\n"
                         "\n"
                         "  \t \r\n"
                         "usemtl\r\n" +
                             std::string(kTriangle) + "f 1 2 3\n",
                         false);
    EXPECT_EQ(p->err.str(), "# warn, unknown token: \"V\" in line 1... skipped!\n"
                            "# warn, \"vp\" in line 2 not supported... skipped!\n"
                            "TOK_P\n"
                            "TOK_L\n"
                            "# warn, unknown token: \"vertex\" in line 5... skipped!\n");
    EXPECT_EQ(p->loader.flags(), cObjLoader::kHasMaterials) << "a usemtl without a name still counts";
    // 12 floats means only the three positions from kTriangle: the "V" and "vertex" lines added
    // none.
    EXPECT_EQ(p->loader.positions().size(), 12u);
    ASSERT_EQ(p->loader.faceCount(), 1u);
    EXPECT_EQ(p->loader.faceGroup(0), -1) << "curve and surface lines make no groups";
}

// A corner's texture and normal indices are read only for the kinds of data declared on earlier
// lines. So the first face, written with full corners, keeps positions only. Indices are stored
// zero-based: "2/1/1" becomes position 1, texcoord 0, normal 0. No warnings appear because nothing
// is built here.
TEST(ObjLoader, CornersAreReadByTheKindsOfDataDeclaredEarlierInTheFile) {
    const auto p =
        parse(std::string(kTriangle) + "f 1/1/1 2/1/1 3/1/1\n" // before any vt or vn: positions only
                                       "vt 0 0\n"
                                       "vt 1 0\n"
                                       "f 1/2/1 2/1/1 3/2/1\n" // vt declared, vn not yet
                                       "vn 0 0 1\n"
                                       "f 1/1/1 2/2/1 3/1/1\n"
                                       "f 1//1 2//1 3//1\n"
                                       "f 1 2 3\n"
                                       "f 3/2 1/2 2/2\n",
              false);
    struct Expected {
        Ints positions;
        Ints texcoords;
        Ints normals;
    };
    const Expected expected[] = {
        {{0, 1, 2}, {}, {}},        {{0, 1, 2}, {1, 0, 1}, {}}, {{0, 1, 2}, {0, 1, 0}, {0, 0, 0}},
        {{0, 1, 2}, {}, {0, 0, 0}}, {{0, 1, 2}, {}, {}},        {{2, 0, 1}, {1, 1, 1}, {}},
    };
    ASSERT_EQ(p->loader.faceCount(), std::size(expected));
    for (size_t f = 0; f < std::size(expected); ++f) {
        SCOPED_TRACE("face " + std::to_string(f));
        EXPECT_EQ(p->loader.facePositions(f), expected[f].positions);
        EXPECT_EQ(p->loader.faceTexCoords(f), expected[f].texcoords);
        EXPECT_EQ(p->loader.faceNormals(f), expected[f].normals);
    }
    EXPECT_EQ(p->err.str(), "");
}

// Both polygons are fanned from corner 1. The first triangle of each replaces the polygon in
// place, and the remaining triangles are appended after all existing faces, keeping their group.
// The pentagon's later triangles are appended last-first: (1 4 5), then (1 3 4). Corner data
// follows the corners: the quad's normals 1 1 2 2 give {0,0,1} and {0,1,1}.
TEST(ObjLoader, PolygonsAreFannedFromTheFirstCornerWithTheSplitsAppended) {
    const auto p = parse("v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv -1 1 0\n"
                         "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\nvt 0 0.5\n"
                         "vn 0 0 1\nvn 0 0 -1\n"
                         "g quad\n"
                         "f 1/1/1 2/2/1 3/3/2 4/4/2\n"
                         "g pentagon\n"
                         "f 1/1/1 2/2/1 3/3/1 4/4/2 5/5/2\n",
                         false);
    // After parsing this file, with its faces of more than three corners, the pending flag is set;
    // triangulate clears it.
    EXPECT_NE(p->loader.flags() & cObjLoader::kTriangulationPending, 0);
    p->loader.triangulate();
    EXPECT_EQ(p->loader.flags() & cObjLoader::kTriangulationPending, 0);
    struct Expected {
        Ints positions;
        Ints texcoords;
        Ints normals;
        int32_t group;
    };
    // Quad 1 2 3 4 -> (1 2 3), (1 3 4); pentagon 1..5 -> (1 2 3) in place, (1 4 5) and (1 3 4) appended.
    const Expected expected[] = {
        {{0, 1, 2}, {0, 1, 2}, {0, 0, 1}, 0}, {{0, 1, 2}, {0, 1, 2}, {0, 0, 0}, 1},
        {{0, 2, 3}, {0, 2, 3}, {0, 1, 1}, 0}, {{0, 3, 4}, {0, 3, 4}, {0, 1, 1}, 1},
        {{0, 2, 3}, {0, 2, 3}, {0, 0, 1}, 1},
    };
    ASSERT_EQ(p->loader.faceCount(), std::size(expected));
    for (size_t f = 0; f < std::size(expected); ++f) {
        SCOPED_TRACE("face " + std::to_string(f));
        EXPECT_EQ(p->loader.facePositions(f), expected[f].positions);
        EXPECT_EQ(p->loader.faceTexCoords(f), expected[f].texcoords);
        EXPECT_EQ(p->loader.faceNormals(f), expected[f].normals);
        EXPECT_EQ(p->loader.faceGroup(f), expected[f].group);
    }
}

// Position i is (i, i % 2, 0). No two faces share a position, so each face's three indices are its
// own and the index order shows the order of the faces.
TEST(ObjLoader, TriangleIndicesAreGroupedIntoPartsInAscendingGroupOrder) {
    // Each face uses its own three positions, so vertex k is position k and the indices show the order.
    std::string nine;
    for (int i = 0; i < 9; ++i) {
        nine += "v " + std::to_string(i) + " " + std::to_string(i % 2) + " 0\n";
    }
    struct Case {
        const char* what;
        std::string faces;
        std::vector<std::pair<int32_t, int32_t>> parts;
        Indices indices;
    };
    // In the split case, the quad's second triangle was appended after face b in the face list,
    // yet its indices {0,2,3} come before group b's, because build orders triangles by group.
    // Faces before the first g line are emitted first, ahead of part 0. Every g line, named or not
    // and even with a repeated name, starts a new group number.
    const Case cases[] = {
        {"no g lines", "f 1 2 3\nf 4 5 6\n", {{0, 0}, {6, -1}}, {0, 1, 2, 3, 4, 5}},
        {"two groups",
         "g a\nf 1 2 3\ng b\nf 4 5 6\nf 7 8 9\n",
         {{0, 0}, {3, 1}, {9, -1}},
         {0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {"faces before the first g come first and start no part",
         "f 1 2 3\ng a\nf 4 5 6\ng b\nf 7 8 9\n",
         {{3, 0}, {6, 1}, {9, -1}},
         {0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {"a name used again is a new group",
         "g a\nf 1 2 3\ng b\nf 4 5 6\ng a\nf 7 8 9\n",
         {{0, 0}, {3, 1}, {6, 2}, {9, -1}},
         {0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {"g without a name", "g\nf 1 2 3\ng\nf 4 5 6\n", {{0, 0}, {3, 1}, {6, -1}}, {0, 1, 2, 3, 4, 5}},
        {"a split polygon stays in its group",
         "g a\nf 1 2 3 4\ng b\nf 5 6 7\n",
         {{0, 0}, {6, 1}, {9, -1}},
         {0, 1, 2, 0, 2, 3, 4, 5, 6}},
        {"no faces", "g a\n", {{0, 0}, {0, -1}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto p = parse(nine + c.faces);
        EXPECT_EQ(partsOf(p->mesh), c.parts);
        EXPECT_EQ(p->mesh.indices, c.indices);
        expectConsistentMesh(p->mesh);
    }
}

// Only positions 1 to 4, texture coordinate 1 and normals 1 and 2 are used by the cases. Vertex
// 4's texture coordinate (1 1) appears only in the texture-coordinate split.
TEST(ObjLoader, CornersShareAVertexOnlyWhenPositionNormalAndTexCoordAllMatch) {
    const std::string data = "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\nvt 0 0\nvt 1 1\nvn 0 0 1\nvn 0 0 -1\n";
    struct Case {
        const char* what;
        const char* faces;
        size_t vertices;
        Indices indices;
    };
    // Split by normal: the vertices sorted by (position, normal) are p1n1=0, p2n1=1, p2n2=2,
    // p3n1=3, p3n2=4 and p4n2=5. The first face, p1 p2 p3 with n1, becomes 0 1 3. The second, p2
    // p4 p3 with n2, becomes 2 5 4.
    const Case cases[] = {
        {"shared", "f 1/1/1 2/1/1 3/1/1\nf 2/1/1 4/1/1 3/1/1\n", 4, {0, 1, 2, 1, 3, 2}},
        // Vertices are numbered by position, then normal, then texture coordinate.
        {"split by normal", "f 1/1/1 2/1/1 3/1/1\nf 2/1/2 4/1/2 3/1/2\n", 6, {0, 1, 3, 2, 5, 4}},
        {"split by texture coordinate", "f 1/1/1 2/1/1 3/1/1\nf 2/2/1 4/1/1 3/2/1\n", 6, {0, 1, 3, 2, 5, 4}},
        {"numbered by position, not by first use", "f 3/1/1 1/1/1 2/1/1\n", 3, {2, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto p = parse(data + c.faces);
        EXPECT_EQ(p->mesh.positions.size(), c.vertices * 3);
        EXPECT_EQ(p->mesh.indices, c.indices);
        expectConsistentMesh(p->mesh);
    }
    const auto split = parse(data + cases[1].faces);
    // Positions 2 and 3 appear twice each, once per normal, in the numbering traced above; the
    // normals follow as n1 n1 n2 n1 n2 n2.
    EXPECT_EQ(split->mesh.positions, (Floats{0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 1, 0, 0, 1, 0, 1, 1, 0}));
    EXPECT_EQ(split->mesh.normals, (Floats{0, 0, 1, 0, 0, 1, 0, 0, -1, 0, 0, 1, 0, 0, -1, 0, 0, -1}));
    // All zeros, because the split-by-normal faces use only vt 1, which is (0, 0).
    EXPECT_EQ(split->mesh.texcoords, (Floats{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(split->mesh.flags, cObjLoader::kHasTexCoords | cObjLoader::kHasNormals);
}

// Face 1 2 3 has cross product (1,0,0)×(0,1,0) = (0,0,1), and face 1 4 5 has (0,2,0)×(0,0,2) =
// (4,0,0). Their unnormalised sum (4,0,1), divided by sqrt(17), is position 1's expected normal,
// so larger faces weigh more. The collinear triangle contributes a zero cross product, yet its
// vertices must still come out finite and of unit length.
TEST(ObjLoader, SmoothNormalsWeighFacesByAreaAndStayFinite) {
    // Position 1 is shared by a unit triangle facing +z and a four-times larger one facing +x.
    const auto p = parse("v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 2 0\nv 0 0 2\n"
                         "v 5 5 5\nv 6 5 5\nv 7 5 5\n" // a degenerate (collinear) triangle
                         "v 9 9 9\n"                   // used by no face
                         "f 1 2 3\nf 1 4 5\nf 6 7 8\n");
    EXPECT_EQ(p->err.str(), "# warn, created smooth normals...\n");
    EXPECT_NE(p->mesh.flags & cObjLoader::kHasNormals, 0);
    const float length = std::sqrt(17.0f);
    EXPECT_NEAR(p->mesh.normals[0], 4.0f / length, 1e-6f);
    EXPECT_NEAR(p->mesh.normals[1], 0.0f, 1e-6f);
    EXPECT_NEAR(p->mesh.normals[2], 1.0f / length, 1e-6f);
    for (size_t v = 0; v < p->mesh.normals.size(); v += 3) {
        const float* n = &p->mesh.normals[v];
        ASSERT_TRUE(std::isfinite(n[0]) && std::isfinite(n[1]) && std::isfinite(n[2])) << "vertex " << v / 3;
        EXPECT_NEAR(n[0] * n[0] + n[1] * n[1] + n[2] * n[2], 1.0f, 1e-5f) << "vertex " << v / 3;
    }
    // Created smooth normals are stored one per position, so each face's normal indices equal its
    // position indices.
    for (size_t f = 0; f < p->loader.faceCount(); ++f) {
        EXPECT_EQ(p->loader.faceNormals(f), p->loader.facePositions(f));
    }
    // The unused position's normal is finite in the loader's own array too.
    const std::vector<float>& all = p->loader.normals();
    // 27 floats is nine positions times three, the ninth being the unused v 9 9 9 at floats 24 to
    // 26.
    ASSERT_EQ(all.size(), 27u);
    EXPECT_TRUE(std::isfinite(all[24]) && std::isfinite(all[25]) && std::isfinite(all[26]));
}

// Faces are numbered from 0 in the warnings. Face 1 has neither texture coordinates nor normals,
// and faces 2 and 3 lack only normals. Because the file declares a normal, missing normals get the
// face's flat normal rather than smooth ones. The missing texture coordinate becomes vt 1 (0.25,
// 0.75), not the vt 2 the other faces use.
TEST(ObjLoader, FacesMissingTexCoordsOrNormalsAreFilledInWithAWarning) {
    const auto p = parse(std::string(kTriangle) + "vt 0.25 0.75\nvt 1 1\nvn 0 0 1\n"
                                                  "f 1/2/1 2/2/1 3/2/1\n"
                                                  "f 1 2 3\n"       // neither
                                                  "f 1/2 2/2 3/2\n" // no normals, reversed below
                                                  "f 3/2 2/2 1/2\n");
    EXPECT_EQ(p->err.str(), "# warn: missing texcoords in face 1. Using first texcoord.\n"
                            "# warn: missing normals in face 1. Using its flat normal.\n"
                            "# warn: missing normals in face 2. Using its flat normal.\n"
                            "# warn: missing normals in face 3. Using its flat normal.\n");
    expectConsistentMesh(p->mesh);
    bool firstTexCoordUsed = false;
    bool backFacing = false;
    for (size_t v = 0; v < p->mesh.positions.size() / 3; ++v) {
        firstTexCoordUsed |= p->mesh.texcoords[2 * v] == 0.25f && p->mesh.texcoords[2 * v + 1] == 0.75f;
        // Face 3 winds 3 2 1, clockwise in the xy plane, so its flat normal is (0,0,-1) while face
        // 0's is +z.
        backFacing |= p->mesh.normals[3 * v + 2] == -1.0f;
    }
    EXPECT_TRUE(firstTexCoordUsed);
    EXPECT_TRUE(backFacing) << "the reversed face's flat normal points the other way";
}

TEST(ObjLoader, FacesThatCannotBeReadWholeAreDroppedWithOneLineEach) {
    struct Case {
        const char* face;
        const char* reason;
    };
    const Case cases[] = {
        {"f 1 2", "fewer than three corners"},
        {"f", "fewer than three corners"},
        {"f -3 -2 -1", "corner without a position index \"-3\""},
        {"f 1 2 -1", "corner without a position index \"-1\""},
        {"f a b c", "corner without a position index \"a\""},
        {"f /1 2 3", "corner without a position index \"/1\""},
        {"f 1 2 4", "index outside the data read so far"},
        {"f 0 1 2", "index outside the data read so far"},
        {"f 1 2 99999999999999999999999", "index outside the data read so far"},
        {"f 1/3/1 2/1/1 3/1/1", "index outside the data read so far"},
        {"f 1/1/2 2/1/1 3/1/1", "index outside the data read so far"},
        {"f 1/0/1 2/1/1 3/1/1", "index outside the data read so far"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.face);
        const auto p =
            parse(std::string(kTriangle) + "vt 0 0\nvt 1 1\nvn 0 0 1\n" + c.face + "\nf 1/1/1 2/2/1 3/1/1\n");
        EXPECT_EQ(p->err.str(), std::string("# warn, face in line 7 skipped: ") + c.reason + "\n");
        EXPECT_EQ(p->loader.faceCount(), 1u);
        EXPECT_EQ(p->mesh.indices.size(), 3u);
        expectConsistentMesh(p->mesh);
    }
    // Indices are checked against what was read before the face, not the whole file.
    const auto forward = parse("f 1 2 3\n" + std::string(kTriangle));
    EXPECT_EQ(forward->loader.faceCount(), 0u);
    EXPECT_NE(forward->err.str().find("# warn, face in line 1 skipped: index outside the data read so far"),
              std::string::npos);
}

TEST(ObjLoader, LinesOfAnyLengthAreReadWhole) {
    // The long number rounds to 1.0f, so the fourth position reads as (1, 2, 3).
    const std::string longComment = "# " + std::string(5000, 'x') + "\n";
    const std::string longNumber = "v 1." + std::string(300, '0') + "1 2 3\n";
    std::string longFace = "f";
    // Corners cycle 1 2 3 1 2 3..., so many fan triangles repeat a position; build still emits all
    // 98, dropping none as degenerate.
    for (int i = 0; i < 100; ++i) {
        longFace += " " + std::to_string(i % 3 == 0 ? 1 : (i % 3 == 1 ? 2 : 3));
    }
    const auto p =
        parse(longComment + std::string(kTriangle) + longNumber + "f 1 2 3\n" + longFace + "\nf 3 2 1\n");
    // 16 floats is four positions at four floats each: the three from kTriangle and the
    // long-number line.
    ASSERT_EQ(p->loader.positions().size(), 16u);
    EXPECT_EQ(p->loader.positions()[12], 1.0f);
    EXPECT_EQ(p->loader.positions()[14], 3.0f);
    // One triangle, a 100-corner polygon (98 triangles) and the face after it.
    EXPECT_EQ(p->mesh.indices.size(), (1 + 98 + 1) * 3u);
    expectConsistentMesh(p->mesh);
}

TEST(ObjLoader, EmptyFilesGiveAnEmptyMeshWithOnePart) {
    // Empty text, blank lines, a comment and a whitespace-only line with CR all give the same
    // empty mesh with parts {0,0} and {0,-1}.
    for (const char* text : {"", "\n\n\n", "# nothing here\n", "   \t\r\n"}) {
        SCOPED_TRACE(testing::PrintToString(text));
        const auto p = parse(text);
        EXPECT_TRUE(p->mesh.positions.empty());
        EXPECT_TRUE(p->mesh.indices.empty());
        EXPECT_EQ(partsOf(p->mesh), (std::vector<std::pair<int32_t, int32_t>>{{0, 0}, {0, -1}}));
    }
}

// Even seeds draw from the OBJ alphabet and odd seeds take raw bytes. Each seed fixes its mt19937
// sequence, so a failing seed reproduces exactly.
TEST(ObjLoader, GarbageNeverLeadsOutsideTheArrays) {
    // Bytes from the OBJ alphabet make faces and vertices that nearly parse; raw bytes add NULs and
    // control characters.
    const std::string alphabet = "vtnfg/ 0123456789-.e\n\n#";
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        // A 2000-byte std::string, so any NUL bytes it contains are part of its length.
        std::string text(2000, '\0');
        for (char& c : text) {
            c = seed % 2 == 0 ? alphabet[random() % alphabet.size()] : static_cast<char>(random() & 0xFF);
        }
        const auto p = parse(text);
        expectConsistentMesh(p->mesh);
        // A second loader on the same streams takes the unify_indices path instead of build.
        // Afterwards it must hold one three-float normal per four-float position.
        cObjLoader unified(p->out, p->err);
        unified.parse(text);
        unified.triangulate();
        unified.unify_indices();
        EXPECT_EQ(unified.normals().size() / 3, unified.positions().size() / 4);
    }
}

// unify_indices renumbers positions in order of first use in the faces: p3, p1, p2, p4. Each new
// vertex takes the texture coordinate of that first use. p3 first appears with vt 1 (0,0) and p1
// with vt 2 (1,1), so face 1's corner 3/2 ends up with (0,0). Face 2 has no texture coordinates
// and gets the first texcoord with a warning, but no smooth-normal warning is written. All three
// index arrays then hold the same indices: face 2's 1 2 4 becomes {1,2,3}.
TEST(ObjLoader, UnifyIndicesGivesEachPositionTheDataOfItsFirstUse) {
    const auto p = parse("v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvt 0 0\nvt 1 1\n"
                         "f 3/1 1/2 2/1\n"
                         "f 3/2 2/2 4/1\n"
                         "f 1 2 4\n",
                         false);
    p->loader.unify_indices();
    EXPECT_EQ(p->err.str(), "# warn: missing texcoords in face 2. Using first texcoord.\n");
    EXPECT_EQ(p->loader.positions(), (Floats{1, 1, 0, 1, 0, 0, 0, 1, 1, 0, 0, 1, 0, 1, 0, 1}));
    EXPECT_EQ(p->loader.texcoords(), (Floats{0, 0, 1, 1, 0, 0, 0, 0}));
    // 12 floats is four unified positions with one three-float normal each.
    EXPECT_EQ(p->loader.normals().size(), 12u);
    const Ints expected[] = {{0, 1, 2}, {0, 2, 3}, {1, 2, 3}};
    for (size_t f = 0; f < 3; ++f) {
        EXPECT_EQ(p->loader.facePositions(f), expected[f]);
        EXPECT_EQ(p->loader.faceTexCoords(f), expected[f]);
        EXPECT_EQ(p->loader.faceNormals(f), expected[f]);
    }
}

// Reloading the same loader must clear the earlier file's flags and declared data. Otherwise
// plain.obj's "1/1/1" corners would be read against vt and vn counts carried over from all.obj.
TEST(ObjLoaderFile, LoadFileReportsProgressAndStartsEachFileAfresh) {
    cTempDir dir;
    const std::string withAll =
        dir.write("all.obj", std::string(kTriangle) + "vt 0 0\nvn 0 0 1\nf 1/1/1 2/1/1 3/1/1\n");
    const std::string plain = dir.write("plain.obj", std::string(kTriangle) + "f 1/1/1 2/1/1 3/1/1");
    std::ostringstream out;
    std::ostringstream err;
    cObjLoader loader(out, err);
    loader.load_file(withAll);
    // Progress goes to out as a line "-", the parsing message with the quoted path, and a closing
    // "-".
    EXPECT_EQ(out.str(), "-\ncObjLoader::load_file parsing \"" + withAll + "\" ... done reading obj.\n-\n");
    EXPECT_EQ(loader.flags(), cObjLoader::kHasTexCoords | cObjLoader::kHasNormals);

    // The second file has neither: it must get smooth normals and no texture coordinates, and its
    // corners are read as positions only (its last line has no newline).
    loader.load_file(plain);
    // Flags of 0 show that nothing from all.obj carried over.
    EXPECT_EQ(loader.flags(), 0);
    ASSERT_EQ(loader.faceCount(), 1u);
    EXPECT_TRUE(loader.faceTexCoords(0).empty());
    ObjMesh mesh;
    loader.triangulate();
    loader.build(mesh);
    // Only the smooth-normal warning appears: with no texture coordinates in the file at all, no
    // missing-texcoord warning is written.
    EXPECT_EQ(err.str(), "# warn, created smooth normals...\n");
    EXPECT_TRUE(mesh.texcoords.empty());
    EXPECT_EQ(mesh.indices.size(), 3u);
}

TEST(ObjLoaderFile, MeshBoundsCoverTheUsedPositions) {
    cTempDir dir;
    // Position 4 (100, 100, 100) is used by no face, so the expected bounds come from the first
    // three positions only.
    const std::string path = dir.write("box.obj", "v -1 2 -3\nv 4 -5 6\nv 0 0 0\nv 100 100 100\nf 1 2 3\n");
    std::ostringstream out;
    ObjMesh mesh;
    // The same stream receives both output and warnings.
    loadObjMesh(path, mesh, out, out);
    EXPECT_EQ(mesh.bounds.minX, -1.0f);
    EXPECT_EQ(mesh.bounds.minY, -5.0f);
    EXPECT_EQ(mesh.bounds.minZ, -3.0f);
    EXPECT_EQ(mesh.bounds.maxX, 4.0f);
    EXPECT_EQ(mesh.bounds.maxY, 2.0f);
    EXPECT_EQ(mesh.bounds.maxZ, 6.0f);
}

// -1 as a process exit status reads back as 255.
constexpr int kExitMinusOne = 255;

// EXPECT_EXIT runs the call in a child process and matches the regex against what it writes to
// stderr; here the loader is default-constructed.
TEST(ObjLoaderDeathTest, AnEmptyPathEndsTheProcess) {
    EXPECT_EXIT(cObjLoader().load_file(""), testing::ExitedWithCode(kExitMinusOne),
                "^## ERRR in cObjLoader\\.cpp line [0-9]+: file was not found in path: \n$");
}

// A path to a file that does not exist and a path to a directory both end the process with the
// same "File not found" message.
TEST(ObjLoaderDeathTest, AFileThatCannotBeReadEndsTheProcess) {
    cTempDir dir;
    const std::string missing = dir.file("missing.obj");
    EXPECT_EXIT(cObjLoader().load_file(missing), testing::ExitedWithCode(kExitMinusOne),
                "^File not found: \"" + missing + " in cObjLoader::load_file\\(\\.\\.\\)\n$");
    EXPECT_EXIT(cObjLoader().load_file(dir.path()), testing::ExitedWithCode(kExitMinusOne),
                "^File not found: \"" + dir.path() + " in cObjLoader::load_file\\(\\.\\.\\)\n$");
}

} // namespace
