// Models with a recording GL whose buffers live in memory: upload sizes and the release of the CPU
// copies, the attributes bound by the flags, drawing whole or part by part at the parts' byte
// offsets, and the registries behind the context's addModel, model and loadScene.
#include "gfx/cModel.h"

#include "gfx/gfxContext.h"
#include "mesh_files/bufferGlFake.h"
#include "mesh_files/cImportedScene.h"
#include "mesh_files/colladaFixture.h"
#include "mesh_files/obj/cObjLoader.h"
#include "support/glRecorder.h"
#include "support/cNullGfxContext.h"
#include "support/cTempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Calls = std::vector<std::string>;

// Any non-null pointer: the recorder prints every one as "ptr".
const int kAnything = 0;
// Used as the expected data pointer wherever upload hands the GL a real CPU array, so only its
// being non-null is compared.
const void* const kSomeData = &kAnything;

// Writes each applyRenderState into the same call log as the GL calls, so tests see where render
// state is applied relative to binding and drawing.
class CountingContext : public cNullGfxContext {
public:
    void applyRenderState() override { cGlRecorder::record("applyRenderState"); }
};

// An OBJ text with `groups[g]` triangles in group g, each triangle on its own three positions.
std::string groupedObj(const std::vector<int>& groups, bool materials) {
    std::ostringstream obj;
    int vertex = 1;
    // One normal shared by every face, so each face line takes the v//vn form with normal 1.
    obj << "vn 0 0 1\n";
    for (size_t g = 0; g < groups.size(); ++g) {
        // Each group is named part<g>, and it opens with a usemtl line only when materials are
        // asked for.
        obj << "g part" << g << "\n" << (materials ? "usemtl m\n" : "");
        for (int t = 0; t < groups[g]; ++t) {
            // Triangle t sits at (t,0,0), (t+1,0,0) and (t,1,0), so no two triangles share a
            // vertex.
            obj << "v " << t << " 0 0\nv " << t + 1 << " 0 0\nv " << t << " 1 0\n";
            // OBJ vertex numbers start at 1: the first triangle uses 1,2,3 and the second uses
            // 4,5,6.
            obj << "f " << vertex << "//1 " << vertex + 1 << "//1 " << vertex + 2 << "//1\n";
            vertex += 3;
        }
    }
    return obj.str();
}

// Runs the OBJ text through parse, triangulate and build, then computes the bounds from the built
// positions. Both log streams go to a local stream that is thrown away.
ObjMesh meshOf(const std::string& text) {
    std::ostringstream log;
    cObjLoader loader(log, log);
    loader.parse(text);
    loader.triangulate();
    ObjMesh mesh;
    loader.build(mesh);
    mesh.bounds = boundsOfPositions(mesh.positions);
    return mesh;
}

// Expected sequence for bindBuffers. As the upload test shows, buffer names 1 to 4 hold positions,
// normals, texture coordinates and indices. Attributes 0, 1 and 2 take 3, 3 and 2 floats, and the
// element buffer is left bound for drawing.
Calls bindCalls(uint8_t flags) {
    Calls calls{glCall("glBindBufferARB", GL_ARRAY_BUFFER, 1u),
                glCall("glVertexAttribPointer", 0u, 3, GL_FLOAT, GL_FALSE, 0, nullptr),
                glCall("glEnableVertexAttribArray", 0u)};
    if ((flags & cObjLoader::kHasNormals) != 0) {
        calls.insert(calls.end(), {glCall("glBindBufferARB", GL_ARRAY_BUFFER, 2u),
                                   glCall("glVertexAttribPointer", 1u, 3, GL_FLOAT, GL_FALSE, 0, nullptr),
                                   glCall("glEnableVertexAttribArray", 1u)});
    }
    if ((flags & cObjLoader::kHasTexCoords) != 0) {
        calls.insert(calls.end(), {glCall("glBindBufferARB", GL_ARRAY_BUFFER, 3u),
                                   glCall("glVertexAttribPointer", 2u, 2, GL_FLOAT, GL_FALSE, 0, nullptr),
                                   glCall("glEnableVertexAttribArray", 2u)});
    }
    calls.push_back(glCall("glBindBufferARB", GL_ELEMENT_ARRAY_BUFFER, 4u));
    return calls;
}

// Expected sequence for unbindBuffers. Attribute 0 and both targets are released first. Texture
// coordinates then normals follow, the reverse of their binding order, and each is followed by
// another array-buffer unbind.
Calls unbindCalls(uint8_t flags) {
    Calls calls{glCall("glDisableVertexAttribArray", 0u), glCall("glBindBufferARB", GL_ARRAY_BUFFER, 0u),
                glCall("glBindBufferARB", GL_ELEMENT_ARRAY_BUFFER, 0u)};
    if ((flags & cObjLoader::kHasTexCoords) != 0) {
        calls.insert(calls.end(), {glCall("glDisableVertexAttribArray", 2u),
                                   glCall("glBindBufferARB", GL_ARRAY_BUFFER, 0u)});
    }
    if ((flags & cObjLoader::kHasNormals) != 0) {
        calls.insert(calls.end(), {glCall("glDisableVertexAttribArray", 1u),
                                   glCall("glBindBufferARB", GL_ARRAY_BUFFER, 0u)});
    }
    return calls;
}

Calls concat(std::initializer_list<Calls> parts) {
    Calls all;
    for (const Calls& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// Two triangles in one group give 6 vertices. That is 6*3*4 = 72 bytes each of positions and
// normals, and 6*4 = 24 bytes of indices.
TEST(Model, UploadFillsFourStaticBuffersAndReleasesTheVertexArrays) {
    cGlRecorder recorder;
    bufferfake::install();
    cModel model(meshOf(groupedObj({2}, false)));
    recorder.clear();
    model.upload();
    // 6 vertices: 72 bytes of positions and of normals, no texture coordinates, 6 indices.
    EXPECT_EQ(
        recorder.calls(),
        (Calls{glCall("glBindBufferARB", GL_ARRAY_BUFFER, 1u),
               glCall("glBufferDataARB", GL_ARRAY_BUFFER, 72LL, kSomeData, GL_STATIC_DRAW),
               glCall("glBindBufferARB", GL_ARRAY_BUFFER, 0u), glCall("glBindBufferARB", GL_ARRAY_BUFFER, 2u),
               glCall("glBufferDataARB", GL_ARRAY_BUFFER, 72LL, kSomeData, GL_STATIC_DRAW),
               glCall("glBindBufferARB", GL_ARRAY_BUFFER, 0u), glCall("glBindBufferARB", GL_ARRAY_BUFFER, 3u),
               glCall("glBufferDataARB", GL_ARRAY_BUFFER, 0LL, nullptr, GL_STATIC_DRAW),
               glCall("glBindBufferARB", GL_ARRAY_BUFFER, 0u),
               glCall("glBindBufferARB", GL_ELEMENT_ARRAY_BUFFER, 4u),
               glCall("glBufferDataARB", GL_ELEMENT_ARRAY_BUFFER, 24LL, kSomeData, GL_STATIC_DRAW),
               glCall("glBindBufferARB", GL_ELEMENT_ARRAY_BUFFER, 0u)}));
    // The positions buffer holds both triangles in order: (0,0,0),(1,0,0),(0,1,0), then
    // (1,0,0),(2,0,0),(1,1,0).
    EXPECT_EQ(bufferfake::contents<float>(1),
              (std::vector<float>{0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 0, 0, 2, 0, 0, 1, 1, 0}));
    EXPECT_EQ(bufferfake::contents<uint32_t>(4), model.indices());
    // After upload the CPU position array is released down to a single zero.
    EXPECT_EQ(model.positions(), (std::vector<float>{0.0f}));
    EXPECT_EQ(model.indices().size(), 6u) << "indices stay for drawing by parts";
    // One group yields two entries, the part itself and a closing entry.
    EXPECT_EQ(model.parts().size(), 2u);
}

TEST(Model, OnlyTheAttributesTheFlagsNameAreBound) {
    for (const uint8_t flags : {uint8_t{0}, uint8_t{cObjLoader::kHasNormals},
                                uint8_t{cObjLoader::kHasTexCoords | cObjLoader::kHasNormals}}) {
        SCOPED_TRACE(static_cast<int>(flags));
        cGlRecorder recorder;
        bufferfake::install();
        ObjMesh mesh;
        mesh.flags = flags;
        mesh.positions = {0, 0, 0, 1, 0, 0, 0, 1, 0};
        mesh.indices = {0, 1, 2};
        // One part covering three indices, followed by a closing entry whose first index equals
        // the index count.
        mesh.parts = {{0, 0}, {3, -1}};
        cModel model(std::move(mesh));
        recorder.clear();
        model.bindBuffers();
        EXPECT_EQ(recorder.calls(), bindCalls(flags));
        recorder.clear();
        model.unbindBuffers();
        EXPECT_EQ(recorder.calls(), unbindCalls(flags));
    }
}

TEST(Model, WithMaterialsTheModelIsDrawnPartByPartAtEachPartsByteOffset) {
    cGlRecorder recorder;
    bufferfake::install();
    const ObjMesh mesh = meshOf(groupedObj({10, 20}, true));
    // Two groups of 10 and 20 triangles give part starts 0 and 30, plus a closing entry at 90, the
    // total index count.
    ASSERT_EQ(mesh.parts.size(), 3u);
    EXPECT_EQ(mesh.parts[1].firstIndex, 30);
    EXPECT_EQ(mesh.parts[2].firstIndex, 90);
    cModel model{ObjMesh(mesh)};
    model.upload();
    // The closing entry is not counted as a part.
    EXPECT_EQ(model.partCount(), 2);
    CountingContext gfx;
    recorder.clear();
    model.draw(&gfx);
    const uint8_t flags = model.flags();
    // Render state is applied once before binding and again before each part. Each draw takes the
    // part's index count and its byte offset: part 1 draws 60 indices starting 30*4 = 120 bytes
    // in.
    EXPECT_EQ(recorder.calls(), concat({{"applyRenderState"},
                                        bindCalls(flags),
                                        {"applyRenderState", bufferfake::drawAt(30, 0), "applyRenderState",
                                         bufferfake::drawAt(60, 120)},
                                        unbindCalls(flags)}));

    recorder.clear();
    // 7 and -1 name no part and are skipped; parts 1 and 0 are drawn in the order listed.
    const int32_t chosen[] = {1, 7, -1, 0};
    model.drawParts(&gfx, 4, chosen);
    EXPECT_EQ(recorder.calls(), concat({{"applyRenderState"},
                                        bindCalls(flags),
                                        {"applyRenderState", bufferfake::drawAt(60, 120), "applyRenderState",
                                         bufferfake::drawAt(30, 0)},
                                        unbindCalls(flags)}))
        << "listed order; numbers that name no part draw nothing";

    recorder.clear();
    // Index 2 is the closing entry, so nothing is recorded at all, not even binding or render
    // state.
    model.drawPart(&gfx, 2);
    EXPECT_TRUE(recorder.calls().empty());
}

TEST(Model, WithoutMaterialsTheModelIsOneDraw) {
    cGlRecorder recorder;
    bufferfake::install();
    cModel model(meshOf(groupedObj({10, 20}, false)));
    model.upload();
    CountingContext gfx;
    recorder.clear();
    model.draw(&gfx);
    const uint8_t flags = model.flags();
    EXPECT_EQ(
        recorder.calls(),
        concat({{"applyRenderState"}, bindCalls(flags), {bufferfake::drawAt(90, 0)}, unbindCalls(flags)}));
}

template <typename F> std::string stderrOf(F&& action) {
    testing::internal::CaptureStderr();
    action();
    return testing::internal::GetCapturedStderr();
}

TEST(ModelRegistry, ModelsAreLoadedOncePerNameAndOnlyFromObjFiles) {
    cGlRecorder recorder;
    bufferfake::install();
    cTempDir dir;
    // The file has no vn lines, so the loader reports that it created smooth normals.
    const std::string obj = dir.write("tri.obj", "v -1 0 2\nv 3 1 0\nv 0 -4 1\nf 1 2 3\n");
    gfxContext context;
    igfxContext* gfx = &context;

    iModel* first = nullptr;
    EXPECT_EQ(stderrOf([&] { first = gfx->addModel("tri", obj); }),
              "# warn, created smooth normals...\nuploading " + obj + "... done\n");
    ASSERT_NE(first, nullptr);
    const BoundingBox box = first->boundingBox();
    // Minimum and maximum taken per axis over (-1,0,2), (3,1,0) and (0,-4,1).
    EXPECT_EQ((std::vector<float>{box.minX, box.minY, box.minZ, box.maxX, box.maxY, box.maxZ}),
              (std::vector<float>{-1, -4, 0, 3, 1, 2}));
    EXPECT_EQ(gfx->model("tri"), first);

    iModel* again = nullptr;
    // A name already registered returns the existing model, and the other path is never read.
    EXPECT_EQ(stderrOf([&] { again = gfx->addModel("tri", dir.file("other.obj")); }),
              "# already inserted model tri\n");
    EXPECT_EQ(again, first);

    iModel* notObj = first;
    // A path that does not end in .obj gives null and prints nothing, yet the name is taken from
    // then on, as the next call shows.
    EXPECT_EQ(stderrOf([&] { notObj = gfx->addModel("mesh", dir.file("mesh.3ds")); }), "");
    EXPECT_EQ(notObj, nullptr);
    EXPECT_EQ(stderrOf([&] { notObj = gfx->addModel("mesh", obj); }), "# already inserted model mesh\n");
    EXPECT_EQ(notObj, nullptr);

    // Looking up an unknown name returns null but also takes the name, so a later addModel under
    // it is refused.
    EXPECT_EQ(gfx->model("never added"), nullptr);
    EXPECT_EQ(stderrOf([&] { notObj = gfx->addModel("never added", obj); }),
              "# already inserted model never added\n");
    EXPECT_EQ(notObj, nullptr);
}

TEST(ModelRegistry, ScenesAreImportedAgainOnlyWhenTheFileChanges) {
    cGlRecorder recorder;
    cTempDir dir;
    const std::string path = dir.write("scene.dae", collada::document({{"A", "", {"tri"}, {}}}));
    gfxContext context;
    igfxContext* gfx = &context;
    // Import output goes to stdout and is captured only to keep it out of the test log.
    testing::internal::CaptureStdout();
    cImportedScene* first = gfx->loadScene(path);
    cImportedScene* second = nullptr;
    // An unchanged file is not imported again: the same record comes back and a notice goes to
    // stderr.
    const std::string repeated = stderrOf([&] { second = gfx->loadScene(path); });
    testing::internal::GetCapturedStdout();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(second, first);
    EXPECT_EQ(repeated, "# scene already loaded \"" + path + "\"\n");

    // A newer file is imported again; the older record stays valid for whoever still holds it.
    std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) + std::chrono::seconds(5));
    testing::internal::CaptureStdout();
    cImportedScene* third = gfx->loadScene(path);
    testing::internal::GetCapturedStdout();
    ASSERT_NE(third, nullptr);
    EXPECT_NE(third, first);
    // The file's content is unchanged, so both imports have the same nodes.
    EXPECT_EQ(first->nodes().size(), third->nodes().size());
    cImportedScene* fourth = nullptr;
    // After the reimport, later loads of the path return the newer record.
    EXPECT_EQ(stderrOf([&] { fourth = gfx->loadScene(path); }), "# scene already loaded \"" + path + "\"\n");
    EXPECT_EQ(fourth, third);
}

TEST(ModelRegistryDeathTest, AMissingObjFileEndsTheProcess) {
    cTempDir dir;
    const std::string missing = dir.file("missing.obj");
    // The GL recorder and context are created inside the child process, which must exit with
    // status 255 and print the missing path.
    EXPECT_EXIT(
        {
            cGlRecorder recorder;
            gfxContext context;
            context.addModel("missing", missing);
        },
        testing::ExitedWithCode(255), "File not found: \"" + missing + " in cObjLoader::load_file");
}

} // namespace
