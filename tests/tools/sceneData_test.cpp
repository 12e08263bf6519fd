// The scenes' models and pictures in the run tree, as the data build made them: every path a scene
// loads exists with that exact case; every OBJ reads through the show's loader without a warning,
// with normals and texture coordinates (the sky sphere's normals pointing inwards); every COLLADA
// file imports with the show's flags without a warning line, and each greeting shatters (pieces
// whose matrices differ between the animation's start and end); every picture decodes as 24- or
// 32-bit colour, power-of-two where the scene asks for mipmaps; and `ferrolux-tool model info` /
// `scene info` accept every file of the models folder.
#include "modelCommand.h"
#include "sceneFiles.h"

#include "gfx/cImage.h"
#include "mesh_files/obj/objMesh.h"
#include "mesh_files/sceneAnimation.h"
#include "mesh_files/sceneImport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// FERROLUX_RUN_DIR is given by the build; paths in the scene list are relative to it.
std::string runPath(const char* relative) { return std::string(FERROLUX_RUN_DIR) + "/" + relative; }

bool endsWith(const std::string& text, const std::string& suffix) {
    // The size check comes first, so the subtraction cannot wrap around for a text shorter than
    // the suffix.
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Keeps the scene list's order; the match is case-sensitive, so callers list each spelling they
// accept, for example both ".DAE" and ".dae".
std::vector<std::string> filesEndingIn(std::initializer_list<const char*> suffixes) {
    std::vector<std::string> paths;
    for (const scenefiles::SceneFile& file : scenefiles::kSceneFiles) {
        for (const char* suffix : suffixes) {
            if (endsWith(file.path, suffix)) {
                paths.push_back(file.path);
            }
        }
    }
    return paths;
}

bool hasWarningLine(const std::string& log) {
    std::istringstream lines(log);
    std::string line;
    while (std::getline(lines, line)) {
        std::string lower = line;
        // Lowercasing through unsigned char keeps tolower defined for bytes above 127, so "Warn",
        // "WARN" and "warn" all match.
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        // "warn" and "errr" count anywhere in a line, but "error" only at its start.
        if (lower.find("warn") != std::string::npos || lower.find("errr") != std::string::npos ||
            lower.rfind("error", 0) == 0) {
            return true;
        }
    }
    return false;
}

TEST(SceneData, EveryFileAScenesLoadsExistsWithItsExactCase) {
    // The list holds 29 files; the greetings have twelve three-letter codes, checked for
    // duplicates through the set.
    EXPECT_EQ(std::size(scenefiles::kSceneFiles), 29u);
    std::set<std::string> codes;
    for (const scenefiles::Greeting& g : scenefiles::kGreetings) {
        EXPECT_EQ(std::string(g.code).size(), 3u) << g.code;
        codes.insert(g.code);
    }
    EXPECT_EQ(codes.size(), 12u) << "the greeting codes are distinct";
    for (const scenefiles::SceneFile& file : scenefiles::kSceneFiles) {
        SCOPED_TRACE(file.path);
        // Listing the folder compares names exactly, whatever the file system's case rules.
        const fs::path path = runPath(file.path);
        bool found = false;
        std::error_code error;
        // The error_code form does not throw: a missing folder gives no entries, so found stays
        // false and the check fails.
        for (const auto& entry : fs::directory_iterator(path.parent_path(), error)) {
            found = found || entry.path().filename() == path.filename();
        }
        EXPECT_TRUE(found);
        EXPECT_GT(fs::file_size(path, error), 0u);
    }
}

TEST(SceneData, EveryObjModelLoadsWithoutAWarningWithNormalsAndTextureCoordinates) {
    const std::vector<std::string> models = filesEndingIn({".obj"});
    ASSERT_EQ(models.size(), 9u);
    for (const std::string& relative : models) {
        SCOPED_TRACE(relative);
        ObjMesh mesh;
        std::ostringstream out;
        std::ostringstream err;
        loadObjMesh(runPath(relative.c_str()), mesh, out, err);
        EXPECT_EQ(err.str(), "") << "no warning from the loader";
        ASSERT_FALSE(mesh.indices.empty());
        // Positions are stored flat as x y z, three floats per vertex.
        const size_t vertices = mesh.positions.size() / 3;
        EXPECT_EQ(mesh.flags & 0x83, 0x03) << "texture coordinates and normals, triangulation done";
        EXPECT_EQ(mesh.normals.size(), 3 * vertices);
        EXPECT_EQ(mesh.texcoords.size(), 2 * vertices);
        // Every index must name a loaded vertex; max_element has something to read because indices
        // was checked not to be empty.
        EXPECT_LT(*std::max_element(mesh.indices.begin(), mesh.indices.end()), vertices);
        if (relative == "data/models/inv_sphere_r10_vert_uv.obj") {
            EXPECT_NEAR(mesh.bounds.maxX, 10.0f, 1e-3f);
            for (size_t v = 0; v < vertices; ++v) {
                const float* p = &mesh.positions[3 * v];
                const float* n = &mesh.normals[3 * v];
                // For a radius-10 sphere with unit normals, a dot below -9.9 means each normal
                // points almost straight at the centre.
                ASSERT_LT(p[0] * n[0] + p[1] * n[1] + p[2] * n[2], -9.9f) << "vertex " << v << " faces inwards";
            }
        }
    }
}

// A scene together with everything the importer printed to standard output while loading it.
struct Imported {
    std::unique_ptr<cImportedScene> scene;
    std::string log;
};

Imported import(const std::string& relative) {
    // Capture starts before the import and ends right after it, so the log holds only that file's
    // lines.
    testing::internal::CaptureStdout();
    Imported imported;
    imported.scene = importScene(runPath(relative.c_str()));
    imported.log = testing::internal::GetCapturedStdout();
    return imported;
}

// The nodes whose world matrices differ between two animation times.
int nodesThatMove(const cImportedScene& scene, float from, float to) {
    std::vector<Matrix4> start;
    std::vector<Matrix4> end;
    nodeMatrices(scene, identityTransform(), from, start);
    nodeMatrices(scene, identityTransform(), to, end);
    int moving = 0;
    for (size_t n = 0; n < start.size(); ++n) {
        float difference = 0.0f;
        for (size_t k = 0; k < 16; ++k) {
            difference = std::max(difference, std::abs(start[n][k] - end[n][k]));
        }
        moving += difference > 1e-2f ? 1 : 0;
    }
    return moving;
}

TEST(SceneData, EveryColladaFileImportsWithoutAWarningAndItsPiecesMove) {
    // Both spellings of the extension are collected, since endsWith is case-sensitive.
    const std::vector<std::string> scenes = filesEndingIn({".DAE", ".dae"});
    ASSERT_EQ(scenes.size(), 14u);
    for (const std::string& relative : scenes) {
        SCOPED_TRACE(relative);
        const Imported imported = import(relative);
        EXPECT_FALSE(hasWarningLine(imported.log)) << imported.log;
        const cImportedScene& scene = *imported.scene;
        ASSERT_FALSE(scene.meshes().empty());
        for (const SceneMesh& mesh : scene.meshes()) {
            EXPECT_NE(mesh.attribute(kAttributeNormals), nullptr);
            EXPECT_NE(mesh.attribute(kAttributeTexCoords0), nullptr);
        }
        for (const SceneChannel& channel : scene.channels()) {
            EXPECT_TRUE(channel.isComplete()) << channel.nodeName;
            EXPECT_GE(scene.nodeIndex(channel.nodeName), 0) << channel.nodeName << " drives a node";
        }
        if (relative.find("Greet_") != std::string::npos) {
            // Times 0 and 1 are the animation's start and end.
            const int moving = nodesThatMove(scene, 0.0f, 1.0f);
            // Every piece flies off: all animated nodes move.
            EXPECT_GE(moving, 10);
            // The number of moving nodes must equal the number of channels.
            EXPECT_EQ(static_cast<size_t>(moving), scene.channels().size());
            for (size_t n = 0; n < scene.nodes().size(); ++n) {
                // At time 0 every piece stands where its rest transform puts it: the word is whole.
                const Matrix4 local = localNodeMatrix(scene, n, 0.0f);
                for (size_t k = 0; k < 16; ++k) {
                    ASSERT_NEAR(local[k], scene.nodeTransforms()[n][k], 1e-3f) << "node " << n;
                }
            }
        } else {
            // The tower and the tubes loop; they move in between.
            EXPECT_GE(nodesThatMove(scene, 0.0f, 0.3f), 2);
        }
    }
}

TEST(SceneData, EveryPictureDecodesInColourPowerOfTwoWhereMipmapped) {
    const std::vector<std::string> pictures = filesEndingIn({".jpg", ".png"});
    ASSERT_EQ(pictures.size(), 6u);
    const std::set<std::string> mipmapped{"data/textures/box_light.png", "data/textures/stair_light.png",
                                          "data/textures/bg_purple.png"};
    for (const std::string& relative : pictures) {
        SCOPED_TRACE(relative);
        const cImage image(runPath(relative.c_str()));
        ASSERT_TRUE(image.loaded());
        EXPECT_TRUE(image.bitsPerPixel() == 24 || image.bitsPerPixel() == 32) << image.bitsPerPixel();
        if (endsWith(relative, ".jpg")) {
            EXPECT_EQ(image.bitsPerPixel(), 24);
        }
        if (mipmapped.count(relative) != 0) {
            // A power of two has exactly one bit set, so width & (width - 1) is 0: 256 & 255 = 0,
            // while 300 & 299 = 296.
            EXPECT_EQ(image.width() & (image.width() - 1), 0) << image.width();
            EXPECT_EQ(image.height() & (image.height() - 1), 0) << image.height();
        }
    }
}

TEST(SceneData, TheToolAcceptsEveryFileOfTheModelsFolder) {
    int files = 0;
    for (const auto& entry : fs::directory_iterator(runPath("data/models"))) {
        const std::string path = entry.path().string();
        SCOPED_TRACE(path);
        std::ostringstream out;
        std::ostringstream err;
        // Files ending in .obj go to the model command and all others to the scene command; each
        // report must contain its count line.
        const int code = endsWith(path, ".obj") ? runModelCommand({"info", path}, out, err)
                                                : runSceneCommand({"info", path}, out, err);
        EXPECT_EQ(code, 0) << err.str();
        EXPECT_NE(out.str().find(endsWith(path, ".obj") ? "triangles " : "meshes "), std::string::npos);
        ++files;
    }
    // Every entry of the folder is run, so the count covers all 23 files.
    EXPECT_EQ(files, 23);
}

} // namespace
