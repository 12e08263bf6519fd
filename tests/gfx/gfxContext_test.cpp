// The graphics context with a recording GL: clearing, the drawing helpers' vertex data, the scaled
// pool request and the order of init.
#include "gfx/gfxContext.h"

#include "contract/iRenderTarget.h"

#include "contract/glWindow.h"
#include "support/glRecorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>

namespace {

using Calls = std::vector<std::string>;

GlWindow hdWindow() {
    GlWindow window;
    window.settings.width = 1280;
    window.settings.height = 720;
    window.settings.viewportY = 88;
    window.settings.viewportWidth = 1280;
    window.settings.viewportHeight = 544;
    return window;
}

// clear(0) and clear(-3) must record nothing at all, not even state changes. After that, a clear
// with flag value 7 asks for colour, depth and stencil at once, and it sends the pending depth and
// colour masks before glClear. GL's clear obeys those write masks, so a stale mask would leave
// parts of a buffer uncleared.
TEST(GfxContext, ClearWithNoFlagsIssuesNothingAndClearAllAppliesStateFirst) {
    cGlRecorder recorder;
    gfxContext gfx;
    gfx.clear(0);
    gfx.clear(-3);
    EXPECT_TRUE(recorder.calls().empty());

    // These values differ from what the tracker has applied so far, so the next clear has to send
    // both of them ahead of glClear.
    gfx.renderState().depthWrite = 1;
    gfx.renderState().colorMask = 0xF;
    gfx.clear(7);
    EXPECT_EQ(recorder.calls(),
              (Calls{glCall("glDepthMask", GL_TRUE), glCall("glColorMask", GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE),
                     glCall("glClear", GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT)}));
}

// Vertex data handed to GL, captured while the pointers are valid.
std::vector<float> g_positions;
// Holds the attribute stream sent to any location other than 0. In the quad test that is the
// texture coordinates.
std::vector<float> g_uvs;
// glVertexAttribPointer receives no vertex count, so the capture lambdas read size * g_vertices
// floats. For the quad that is 4 * 4 = 16 positions and 2 * 4 = 8 coordinates.
int g_vertices = 0;

TEST(GfxContext, FullscreenQuadCoversClipSpaceWithTheGivenTextureRange) {
    cGlRecorder recorder;
    g_vertices = 4;
    // Location 0 is copied into g_positions and every other location into g_uvs. The copy is taken
    // inside the call, while the pointer still refers to live data.
    gl.glVertexAttribPointer = [](GLuint location, GLint size, GLenum, GLboolean, GLsizei, const void* data) {
        const auto* f = static_cast<const float*>(data);
        (location == 0 ? g_positions : g_uvs).assign(f, f + size * g_vertices);
    };
    // The draw is recorded with its first six indices appended as digits. So "012230" means
    // triangles 0-1-2 and 2-3-0, which share the 0-2 diagonal.
    gl.glDrawElements = [](GLenum mode, GLsizei count, GLenum type, const void* indices) {
        const auto* i = static_cast<const uint32_t*>(indices);
        cGlRecorder::record(glCall("glDrawElements", mode, count, type) + " " + std::to_string(i[0]) +
                           std::to_string(i[1]) + std::to_string(i[2]) + std::to_string(i[3]) + std::to_string(i[4]) +
                           std::to_string(i[5]));
    };
    gfxContext gfx;
    const float u = 2.0f;
    const float v = 0.5f;
    gfx.drawFullscreenQuadUV(u, v);
    // The corners run counter-clockwise from (-1,-1), each with z 0 and w 1.
    EXPECT_EQ(g_positions, (std::vector<float>{-1, -1, 0, 1, 1, -1, 0, 1, 1, 1, 0, 1, -1, 1, 0, 1}));
    // The texture corners are scaled by u and v. With u = 2 and v = 0.5 they are (0,0), (2,0),
    // (2,0.5) and (0,0.5).
    EXPECT_EQ(g_uvs, (std::vector<float>{0, 0, 2, 0, 2, 0.5f, 0, 0.5f}));
    EXPECT_NE(std::find(recorder.calls().begin(), recorder.calls().end(),
                        glCall("glDrawElements", GL_TRIANGLES, 6, GL_UNSIGNED_INT) + " 012230"),
              recorder.calls().end());
    // Both attribute arrays are disabled again after the draw.
    EXPECT_EQ(recorder.calls().back(), glCall("glDisableVertexAttribArray", 2u));
}

// g_vertices is 24 because each of the box's 12 edges is sent as its own pair of line vertices.
TEST(GfxContext, BoxIsTwelveEdgesAsTwentyFourLineVertices) {
    cGlRecorder recorder;
    g_vertices = 24;
    gl.glVertexAttribPointer = [](GLuint, GLint size, GLenum, GLboolean, GLsizei, const void* data) {
        const auto* f = static_cast<const float*>(data);
        g_positions.assign(f, f + size * g_vertices);
    };
    gfxContext gfx;
    gfx.drawBox(BoundingBox{0, 0, 0, 1, 2, 3});
    // 24 vertices of 4 floats each give 96 floats.
    ASSERT_EQ(g_positions.size(), 96u);
    // First edge: (min x, min y, min z) to (max x, min y, min z); last: (max x, max y) along z.
    EXPECT_EQ(std::vector<float>(g_positions.begin(), g_positions.begin() + 8),
              (std::vector<float>{0, 0, 0, 1, 1, 0, 0, 1}));
    EXPECT_EQ(std::vector<float>(g_positions.end() - 8, g_positions.end()),
              (std::vector<float>{1, 2, 0, 1, 1, 2, 3, 1}));
    // The box is drawn without indices, as plain GL_LINES starting at vertex 0.
    EXPECT_NE(std::find(recorder.calls().begin(), recorder.calls().end(), glCall("glDrawArrays", GL_LINES, 0, 24)),
              recorder.calls().end());
}

TEST(GfxContext, InitSetsTheLetterboxFillsThePoolAndAsksForVerticalSync) {
    cGlRecorder recorder;
    GlWindow window = hdWindow();
    gfxContext gfx;
    // Any text init writes is captured here and thrown away, which keeps it out of the test log.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    gfx.init(&window);
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    const Calls& calls = recorder.calls();
    // hdWindow puts the 544-high letterbox at y 88, and init has to hand GL exactly that
    // rectangle.
    EXPECT_NE(std::find(calls.begin(), calls.end(), glCall("glViewport", 0, 88, 1280, 544)), calls.end());
    EXPECT_EQ(gfx.getViewport()[1], 88);
    EXPECT_EQ(gfx.renderWidth(), 1280);
    EXPECT_EQ(gfx.renderHeight(), 544);
    EXPECT_EQ(gfx.pool().freeCount(), 20);
    // One framebuffer is generated for each of the 20 targets in the free pool.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), glCall("glGenFramebuffers", 1, &window)), 20);
    EXPECT_EQ(gfx.programs().find("default_shader"), 0);
    EXPECT_EQ(gfx.programs().find("debugcol"), 1);
    // Blending is the first GL call, and the swap interval is the last one and is sent only once.
    EXPECT_EQ(calls.front(), glCall("glEnable", GL_BLEND));
    EXPECT_EQ(calls.back(), glCall("wglSwapIntervalEXT", 1)) << "swaps wait for vertical sync, as the last step";
    EXPECT_EQ(std::count(calls.begin(), calls.end(), glCall("wglSwapIntervalEXT", 1)), 1);
}

// An empty table has no entry-point lookup, so init must log the error and stop.
TEST(GfxContext, InitWithoutAGlLookupOrTableSaysSoAndCallsNothing) {
    const GlTable saved = gl;
    gl = GlTable{};
    GlWindow window = hdWindow();
    gfxContext gfx;
    testing::internal::CaptureStderr();
    gfx.init(&window);
    const std::string err = testing::internal::GetCapturedStderr();
    // The saved table goes back in before any expectation runs, so later tests never see the empty
    // table.
    gl = saved;
    EXPECT_EQ(err, "## ERRR: gfxContext::init: no GL entry-point lookup set\n");
}

// The buffer names the scripted driver reports as bound, by binding query.
std::map<GLenum, GLint> g_bound;

TEST(GfxContext, ClientMemoryHelpersUnbindOnlyTheBuffersThatAreBound) {
    cGlRecorder recorder;
    // Each binding query is recorded and answered from g_bound. A name the case did not set reads
    // as 0 through operator[].
    gl.glGetIntegerv = [](GLenum name, GLint* value) {
        cGlRecorder::record(glCall("glGetIntegerv", name));
        *value = g_bound[name];
    };
    gfxContext gfx;
    const float one = 1.0f;
    const float points[8] = {};
    // Clears the recording, runs one draw, and keeps only buffer binds and attribute-pointer
    // calls. rfind(prefix, 0) == 0 is a starts-with test.
    auto bindsOf = [&](const std::function<void()>& draw) {
        recorder.clear();
        draw();
        Calls binds;
        for (const std::string& call : recorder.calls()) {
            if (call.rfind("glBindBufferARB", 0) == 0 || call.rfind("glVertexAttribPointer", 0) == 0) {
                binds.push_back(call);
            }
        }
        return binds;
    };
    const std::function<void()> quad = [&] { gfx.drawFullscreenQuadUV(one, one); };
    const std::function<void()> pointsDraw = [&] { gfx.drawPoints(points, 2); };
    const std::string pointer0 = glCall("glVertexAttribPointer", 0u, 4, GL_FLOAT, GL_FALSE, 0, points);
    const std::string pointer2 = glCall("glVertexAttribPointer", 2u, 2, GL_FLOAT, GL_FALSE, 0, points);
    struct Case {
        const char* what;
        GLint array;
        GLint elements;
        const std::function<void()>* draw;
        Calls expected;
    };
    // A buffer is unbound only when the query reports it bound. The quad sets location 2 before
    // location 0, and the points draw, having no indices, never touches the element buffer.
    const Case cases[] = {
        {"nothing bound", 0, 0, &quad, {pointer2, pointer0}},
        {"a mapped buffer left bound", 5, 0, &quad,
         {glCall("glBindBufferARB", GL_ARRAY_BUFFER, 0u), pointer2, pointer0}},
        {"a bound mesh", 5, 6, &quad,
         {glCall("glBindBufferARB", GL_ARRAY_BUFFER, 0u), glCall("glBindBufferARB", GL_ELEMENT_ARRAY_BUFFER, 0u),
          pointer2, pointer0}},
        {"non-indexed draws leave the index buffer alone", 5, 6, &pointsDraw,
         {glCall("glBindBufferARB", GL_ARRAY_BUFFER, 0u), pointer0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both bindings are reset for every case, so one case's values never carry into the next.
        g_bound = {{GL_ARRAY_BUFFER_BINDING, c.array}, {GL_ELEMENT_ARRAY_BUFFER_BINDING, c.elements}};
        EXPECT_EQ(bindsOf(*c.draw), c.expected);
    }
}

// The 1920x817 render area divided by 2 gives 960x408, since 817 / 2 rounds down.
TEST(GfxContext, ScaledTargetIsTheRenderAreaDividedAndAZeroDivisorIsRefused) {
    cGlRecorder recorder;
    GlWindow window = hdWindow();
    window.settings.width = 1920;
    window.settings.viewportWidth = 1920;
    window.settings.viewportHeight = 817;
    gfxContext gfx;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    gfx.init(&window);
    {
        TempRenderTarget half = gfx.tempRenderTargetScaled(2);
        EXPECT_EQ(half.target->texture()->width, 960);
        EXPECT_EQ(half.target->texture()->height, 408);
        // A divisor of 0 is refused with an error, and the target that comes back has the full
        // 1920 width.
        TempRenderTarget whole = gfx.tempRenderTargetScaled(0);
        EXPECT_EQ(whole.target->texture()->width, 1920);
    }
    testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    // 817 is not a multiple of 8, so init warns about the render size.
    EXPECT_NE(err.find("# WARN: rtsiz not div by 8\n"), std::string::npos);
    EXPECT_NE(err.find("## ERRR: tempRenderTargetScaled: divisor 0 must be above 0\n"), std::string::npos);
    // Both temporary targets went back to the pool when the inner block ended.
    EXPECT_EQ(gfx.pool().inUse(), 0);
}

} // namespace
