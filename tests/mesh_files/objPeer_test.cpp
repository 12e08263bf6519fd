// Our OBJ loader beside Assimp's OBJ importer on the same files: quads, n-gons, mixed faces in groups
// with texture coordinates and normals. Both must see the same triangles over the same extent; a
// difference means one of the two reads the file differently.
#include "mesh_files/obj/objMesh.h"

#include "support/cTempDir.h"

#include <assimp/cimport.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>

namespace {

struct Measured {
    size_t triangles = 0;
    BoundingBox box;
};

Measured measureWithAssimp(const std::string& path) {
    Measured m;
    const aiScene* scene = aiImportFile(path.c_str(), aiProcess_Triangulate);
    if (scene == nullptr) {
        ADD_FAILURE() << "Assimp could not import " << path << ": " << aiGetErrorString();
        return m;
    }
    bool any = false;
    for (unsigned int i = 0; i < scene->mNumMeshes; ++i) {
        const aiMesh* mesh = scene->mMeshes[i];
        for (unsigned int f = 0; f < mesh->mNumFaces; ++f) {
            m.triangles += mesh->mFaces[f].mNumIndices == 3 ? 1 : 0;
        }
        for (unsigned int v = 0; v < mesh->mNumVertices; ++v) {
            const aiVector3D& p = mesh->mVertices[v];
            m.box.minX = any ? std::min(m.box.minX, p.x) : p.x;
            m.box.minY = any ? std::min(m.box.minY, p.y) : p.y;
            m.box.minZ = any ? std::min(m.box.minZ, p.z) : p.z;
            m.box.maxX = any ? std::max(m.box.maxX, p.x) : p.x;
            m.box.maxY = any ? std::max(m.box.maxY, p.y) : p.y;
            m.box.maxZ = any ? std::max(m.box.maxZ, p.z) : p.z;
            any = true;
        }
    }
    aiReleaseImport(scene);
    return m;
}

Measured measureWithOurs(const std::string& path) {
    std::ostringstream log;
    ObjMesh mesh;
    loadObjMesh(path, mesh, log, log);
    return Measured{mesh.indices.size() / 3, mesh.bounds};
}

std::string cube() {
    return "# a cube of quads\n"
           "v -1 -1 -1\nv 1 -1 -1\nv 1 1 -1\nv -1 1 -1\nv -1 -1 1\nv 1 -1 1\nv 1 1 1\nv -1 1 1\n"
           "f 5 6 7 8\nf 1 4 3 2\nf 1 2 6 5\nf 2 3 7 6\nf 3 4 8 7\nf 4 1 5 8\n";
}

// A prism with n-gon caps and quad sides, with texture coordinates and normals on every corner.
std::string prism(int sides, float radius, float height) {
    std::ostringstream obj;
    for (int ring = 0; ring < 2; ++ring) {
        for (int i = 0; i < sides; ++i) {
            const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(sides);
            obj << "v " << radius * std::cos(a) << " " << (ring == 0 ? 0.0f : height) << " "
                << radius * std::sin(a) << "\n";
        }
    }
    obj << "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\nvn 0 -1 0\nvn 0 1 0\nvn 1 0 0\n";
    obj << "g caps\nusemtl cap\nf";
    for (int i = sides; i >= 1; --i) {
        obj << " " << i << "/1/1";
    }
    obj << "\nf";
    for (int i = 1; i <= sides; ++i) {
        obj << " " << sides + i << "/3/2";
    }
    obj << "\ng sides\nusemtl side\n";
    for (int i = 1; i <= sides; ++i) {
        const int next = i % sides + 1;
        obj << "f " << i << "/1/3 " << next << "/2/3 " << sides + next << "/3/3 " << sides + i << "/4/3\n";
    }
    return obj.str();
}

// A height-field grid mixing quads and triangle pairs, in two groups, with CRLF line ends.
std::string mixedGrid(int columns, int rows) {
    std::ostringstream obj;
    for (int y = 0; y <= rows; ++y) {
        for (int x = 0; x <= columns; ++x) {
            obj << "v " << x * 0.5f << " " << std::sin(static_cast<float>(x * y)) << " " << -y * 0.25f
                << "\r\n";
            obj << "vt " << static_cast<float>(x) / columns << " " << static_cast<float>(y) / rows << "\r\n";
        }
    }
    const auto at = [columns](int x, int y) { return y * (columns + 1) + x + 1; };
    for (int y = 0; y < rows; ++y) {
        obj << "g band" << y % 2 << "\r\n";
        for (int x = 0; x < columns; ++x) {
            const int a = at(x, y);
            const int b = at(x + 1, y);
            const int c = at(x + 1, y + 1);
            const int d = at(x, y + 1);
            if ((x + y) % 2 == 0) {
                obj << "f " << a << "/" << a << " " << b << "/" << b << " " << c << "/" << c << " " << d
                    << "/" << d << "\r\n";
            } else {
                obj << "f " << a << "/" << a << " " << b << "/" << b << " " << c << "/" << c << "\r\n";
                obj << "f " << a << "/" << a << " " << c << "/" << c << " " << d << "/" << d << "\r\n";
            }
        }
    }
    return obj.str();
}

TEST(ObjPeer, TriangleCountsAndBoundsMatchAssimpsObjImporter) {
    struct Case {
        const char* name;
        std::string text;
        size_t triangles; // known from the construction, so neither side is taken on trust
    };
    const Case cases[] = {
        {"cube.obj", cube(), 12},
        {"hexagonal_prism.obj", prism(6, 2.0f, 3.0f), 2 * 4 + 6 * 2},
        {"twelve_sided_prism.obj", prism(12, 0.5f, -1.5f), 2 * 10 + 12 * 2},
        {"mixed_grid.obj", mixedGrid(7, 5), 7 * 5 * 2},
    };
    cTempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.write(c.name, c.text);
        const Measured ours = measureWithOurs(path);
        const Measured peer = measureWithAssimp(path);
        EXPECT_EQ(ours.triangles, c.triangles);
        EXPECT_EQ(peer.triangles, c.triangles);
        EXPECT_NEAR(ours.box.minX, peer.box.minX, 1e-6f);
        EXPECT_NEAR(ours.box.minY, peer.box.minY, 1e-6f);
        EXPECT_NEAR(ours.box.minZ, peer.box.minZ, 1e-6f);
        EXPECT_NEAR(ours.box.maxX, peer.box.maxX, 1e-6f);
        EXPECT_NEAR(ours.box.maxY, peer.box.maxY, 1e-6f);
        EXPECT_NEAR(ours.box.maxZ, peer.box.maxZ, 1e-6f);
    }
}

} // namespace
