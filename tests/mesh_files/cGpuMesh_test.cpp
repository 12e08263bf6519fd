// The GPU mesh of an imported scene with buffers held in memory: concatenated indices offset by the
// vertices before them, attributes aligned by vertex with zeros where a mesh lacks a kind, the
// bindings a mask selects, and draws of index ranges.
#include "mesh_files/cGpuMesh.h"

#include "mesh_files/bufferGlFake.h"
#include "support/glRecorder.h"
#include "support/cNullGfxContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using Calls = std::vector<std::string>;
using Floats = std::vector<float>;

// Counts applyRenderState calls and records each one among the GL calls, so a test can see whether
// a draw set state and where it fell in the call order.
class CountingContext : public cNullGfxContext {
public:
    void applyRenderState() override {
        ++applied;
        cGlRecorder::record("applyRenderState");
    }
    int applied = 0;
};

// Mesh 0: one triangle with normals and texture coordinates; mesh 1: a quad with normals only, used
// by a second node.
cImportedScene twoMeshScene() {
    // Node b is a child of a. The triangle brings three vertices and the quad four, seven in all,
    // which sizes every buffer below.
    cImportedScene scene;
    const int32_t a = scene.addNode("a", -1, Matrix4{});
    const int32_t b = scene.addNode("b", a, Matrix4{});
    SceneMesh triangle;
    triangle.indices = {0, 1, 2};
    triangle.positions = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    triangle.attributes = {{kAttributeNormals, {0, 0, 1, 0, 0, 1, 0, 0, 1}},
                           {kAttributeTexCoords0, {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f}}};
    SceneMesh quad;
    quad.indices = {0, 1, 2, 2, 3, 0};
    quad.positions = {2, 2, 2, 3, 2, 2, 3, 3, 2, 2, 3, 2};
    quad.attributes = {{kAttributeNormals, {0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0}}};
    // addMesh returns mesh indices in the order the meshes were added, which the draw test uses as
    // mesh numbers.
    EXPECT_EQ(scene.addMesh(a, triangle), 0);
    EXPECT_EQ(scene.addMesh(b, quad), 1);
    return scene;
}

// Buffer names in creation order: indices, positions, then the kinds ascending.
constexpr GLuint kIndices = 1;
// These names hold only because install resets the fake's counter to 1 before each build.
constexpr GLuint kPositions = 2;
constexpr GLuint kNormals = 3;
constexpr GLuint kTexCoords = 4;

TEST(GpuMesh, AllMeshesShareBuffersAlignedByVertex) {
    cGlRecorder recorder;
    bufferfake::install();
    const cImportedScene scene = twoMeshScene();
    const auto gpu = cGpuMesh::build(scene);
    ASSERT_NE(gpu, nullptr);

    // 3 + 6 indices in all; the quad's range starts where the triangle's ends.
    EXPECT_EQ(gpu->indexCount(), 9);
    EXPECT_EQ(gpu->kinds(), (std::vector<int32_t>{kAttributeNormals, kAttributeTexCoords0}));
    ASSERT_EQ(gpu->ranges().size(), 2u);
    EXPECT_EQ(gpu->ranges()[0].first, 0);
    EXPECT_EQ(gpu->ranges()[0].end, 3);
    EXPECT_EQ(gpu->ranges()[1].first, 3);
    EXPECT_EQ(gpu->ranges()[1].end, 9);

    // The quad's indices are offset by the triangle's three vertices: {0,1,2,2,3,0} + 3 gives
    // {3,4,5,5,6,3}.
    EXPECT_EQ(bufferfake::contents<uint32_t>(kIndices), (std::vector<uint32_t>{0, 1, 2, 3, 4, 5, 5, 6, 3}));
    EXPECT_EQ(bufferfake::contents<float>(kPositions),
              (Floats{0, 0, 0, 1, 0, 0, 0, 1, 0, 2, 2, 2, 3, 2, 2, 3, 3, 2, 2, 3, 2}));
    EXPECT_EQ(bufferfake::contents<float>(kNormals),
              (Floats{0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0}));
    // The triangle's three vertices give six texture floats, and the quad's four vertices get
    // eight zeros.
    EXPECT_EQ(bufferfake::contents<float>(kTexCoords),
              (Floats{0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0, 0, 0, 0, 0, 0, 0, 0}))
        << "the quad has no texture coordinates: zeros keep the vertices aligned";

    // Sized without data and dynamic; mapped for writing; no array buffer left bound.
    const Calls& calls = recorder.calls();
    // 36 bytes are 9 indices of 4 bytes; 84 are 7 vertices × 3 floats × 4 bytes, for positions and
    // normals; 56 are 7 × 2 floats × 4 bytes. Every buffer, the indices included, is sized through
    // the array-buffer target.
    for (const auto& [size, target] : std::vector<std::pair<long long, GLenum>>{
             {36, GL_ARRAY_BUFFER}, {84, GL_ARRAY_BUFFER}, {56, GL_ARRAY_BUFFER}}) {
        EXPECT_NE(std::find(calls.begin(), calls.end(),
                            glCall("glBufferDataARB", target, size, nullptr, GL_DYNAMIC_DRAW)),
                  calls.end())
            << size;
    }
    // One map and one unmap for each of the four buffers.
    EXPECT_EQ(
        std::count(calls.begin(), calls.end(), glCall("glMapBufferARB", GL_ARRAY_BUFFER, GL_WRITE_ONLY)), 4);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), glCall("glUnmapBufferARB", GL_ARRAY_BUFFER)), 4);
    // Binding 0 last leaves no array buffer bound when build returns.
    EXPECT_EQ(calls.back(), glCall("glBindBufferARB", GL_ARRAY_BUFFER, 0u));
}

TEST(GpuMesh, TheMaskSelectsTheAttributesBoundAndUnbound) {
    cGlRecorder recorder;
    bufferfake::install();
    const auto gpu = cGpuMesh::build(twoMeshScene());
    CountingContext gfx;
    recorder.clear();
    // With positions and normals selected, the index buffer is bound first. Then each selected
    // attribute binds its buffer, points attribute 0 or 1 at offset 0 with three floats per
    // vertex, and is enabled.
    gpu->bind(&gfx, (1u << kAttributePositions) | (1u << kAttributeNormals));
    EXPECT_TRUE(gpu->isBound());
    EXPECT_EQ(recorder.calls(), (Calls{glCall("glBindBufferARB", GL_ELEMENT_ARRAY_BUFFER, kIndices),
                                       glCall("glBindBufferARB", GL_ARRAY_BUFFER, kPositions),
                                       glCall("glVertexAttribPointer", 0u, 3, GL_FLOAT, GL_FALSE, 0, nullptr),
                                       glCall("glEnableVertexAttribArray", 0u),
                                       glCall("glBindBufferARB", GL_ARRAY_BUFFER, kNormals),
                                       glCall("glVertexAttribPointer", 1u, 3, GL_FLOAT, GL_FALSE, 0, nullptr),
                                       glCall("glEnableVertexAttribArray", 1u)}));
    recorder.clear();
    // Unbinding releases the index buffer first, then disables each attribute and unbinds the
    // array buffer after it.
    gpu->unbind(&gfx, (1u << kAttributePositions) | (1u << kAttributeNormals));
    EXPECT_FALSE(gpu->isBound());
    EXPECT_EQ(
        recorder.calls(),
        (Calls{glCall("glBindBufferARB", GL_ELEMENT_ARRAY_BUFFER, 0u),
               glCall("glDisableVertexAttribArray", 0u), glCall("glBindBufferARB", GL_ARRAY_BUFFER, 0u),
               glCall("glDisableVertexAttribArray", 1u), glCall("glBindBufferARB", GL_ARRAY_BUFFER, 0u)}));

    recorder.clear();
    // With every bit set, the texture coordinates are bound too, and they come last.
    gpu->bind(&gfx, 0xFFFFFFFFu);
    EXPECT_EQ(recorder.calls().back(), glCall("glEnableVertexAttribArray", 2u))
        << "the first texture-coordinate set goes to attribute 2";
    EXPECT_EQ(gfx.applied, 0) << "binding draws nothing";
}

TEST(GpuMesh, DrawIssuesOneDrawOverTheMeshRangeWhileBound) {
    cGlRecorder recorder;
    bufferfake::install();
    const auto gpu = cGpuMesh::build(twoMeshScene());
    CountingContext gfx;
    gpu->bind(&gfx, 0xFFFFFFFFu);
    recorder.clear();
    // Mesh 1 draws its 6 indices from byte 12, since its first index is 3 and each index is 4
    // bytes; mesh 0 draws 3 indices from byte 0. Meshes 2 and −1 are out of range and record
    // nothing, not even the binding query.
    gpu->draw(&gfx, 1);
    gpu->draw(&gfx, 0);
    gpu->draw(&gfx, 2);
    gpu->draw(&gfx, -1);
    // Each accepted draw first asks GL which index buffer is bound, then applies render state,
    // then draws.
    const std::string query = glCall("glGetIntegerv", GL_ELEMENT_ARRAY_BUFFER_BINDING);
    EXPECT_EQ(recorder.calls(), (Calls{query, "applyRenderState", bufferfake::drawAt(6, 12), query,
                                       "applyRenderState", bufferfake::drawAt(3, 0)}));

    // Unbound, the offset would be read as a client-memory pointer: nothing is drawn, one line says so.
    const auto fresh = cGpuMesh::build(twoMeshScene());
    struct Case {
        const char* what;
        cGpuMesh* mesh;
        std::function<void()> unbind;
    };
    // Three ways the index buffer ends up unbound. The second binds 0 straight through the GL
    // table, behind the mesh's back, so only the binding that GL reports has changed.
    const Case cases[] = {
        {"never bound", fresh.get(), [] {}},
        {"index buffer unbound by someone else", gpu.get(),
         [] { gl.glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER, 0); }},
        {"unbound", gpu.get(), [&] { gpu->unbind(&gfx, 0xFFFFFFFFu); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.unbind();
        recorder.clear();
        testing::internal::CaptureStderr();
        c.mesh->draw(&gfx, 0);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "## ERRR: cGpuMesh::draw: mesh 0 drawn while the buffers are not bound\n");
        // Still the two applies from the draws above: a refused draw applies no state.
        EXPECT_EQ(gfx.applied, 2) << "nothing drawn";
    }
}

TEST(GpuMesh, DestroyingTheMeshDeletesEveryBuffer) {
    cGlRecorder recorder;
    bufferfake::install();
    auto gpu = cGpuMesh::build(twoMeshScene());
    ASSERT_NE(gpu, nullptr);
    EXPECT_TRUE(bufferfake::state().deleted.empty());
    gpu.reset();
    // Sorted because the test checks which names are deleted, not in what order.
    std::vector<GLuint> deleted = bufferfake::state().deleted;
    std::sort(deleted.begin(), deleted.end());
    EXPECT_EQ(deleted, (std::vector<GLuint>{kIndices, kPositions, kNormals, kTexCoords}));
}

TEST(GpuMesh, BuffersTheDriverWillNotMapAreLeftUnwritten) {
    cGlRecorder recorder;
    bufferfake::install();
    // Every map returns null, so nothing is written. Build must still return a mesh with both
    // ranges and still end by unbinding.
    bufferfake::state().refuseMaps = true;
    const auto gpu = cGpuMesh::build(twoMeshScene());
    ASSERT_NE(gpu, nullptr);
    EXPECT_EQ(gpu->ranges().size(), 2u);
    EXPECT_EQ(recorder.calls().back(), glCall("glBindBufferARB", GL_ARRAY_BUFFER, 0u));
}

TEST(GpuMesh, AnEmptySceneBuildsEmptyBuffers) {
    cGlRecorder recorder;
    bufferfake::install();
    // With no meshes, every buffer is zero-sized and the fake's map returns null for it. Mesh 0
    // does not exist, so the draw applies no state.
    const auto gpu = cGpuMesh::build(cImportedScene());
    ASSERT_NE(gpu, nullptr);
    EXPECT_EQ(gpu->indexCount(), 0);
    EXPECT_TRUE(gpu->kinds().empty());
    CountingContext gfx;
    gpu->draw(&gfx, 0);
    EXPECT_EQ(gfx.applied, 0);
}

} // namespace
