// The buffer helper: sizes, usages, and that unbind undoes exactly the last binding.
#include "gfx/gl/cVBO.h"

#include "support/glRecorder.h"

#include <gtest/gtest.h>

namespace {

using Calls = std::vector<std::string>;

// The buffer name the scripted driver hands out: not 0, so binding it and unbinding (0) differ.
constexpr GLuint kName = 7;
// Names passed to the driver's delete call, in order. Each NamingRecorder clears the list when it
// is constructed.
std::vector<GLuint> g_deleted;

// A recorder whose driver names every buffer kName and records the names it is asked to delete.
class NamingRecorder : public cGlRecorder {
public:
    // Every generated name is kName. Deleting records the count and the first name, and keeps all
    // names in g_deleted.
    NamingRecorder() {
        g_deleted.clear();
        gl.glGenBuffersARB = [](GLsizei n, GLuint* names) {
            cGlRecorder::record(glCall("glGenBuffersARB", n));
            for (GLsizei i = 0; i < n; ++i) {
                names[i] = kName;
            }
        };
        gl.glDeleteBuffersARB = [](GLsizei n, const GLuint* names) {
            cGlRecorder::record(glCall("glDeleteBuffersARB", n) + " " + std::to_string(names[0]));
            g_deleted.insert(g_deleted.end(), names, names + n);
        };
    }
};

// The buffer holds 9 four-byte indices, which is 36 bytes. Upload generates a name, binds the
// element target, sends the data for static drawing and then unbinds that target.
TEST(VBO, IndexBufferOfNineIndicesIsThirtySixBytes) {
    NamingRecorder recorder;
    cVBO indices(1);
    const uint32_t data[9] = {};
    indices.upload(9, data, GL_ELEMENT_ARRAY_BUFFER);
    EXPECT_EQ(indices.size(), 36);
    EXPECT_EQ(recorder.calls(), (Calls{glCall("glGenBuffersARB", 1), glCall("glBindBufferARB", GL_ELEMENT_ARRAY_BUFFER, kName),
                                       glCall("glBufferDataARB", GL_ELEMENT_ARRAY_BUFFER, 36, &data, GL_STATIC_DRAW),
                                       glCall("glBindBufferARB", GL_ELEMENT_ARRAY_BUFFER, 0u)}));
}

// unbind reverses only the most recent bind. Attribute binds disable their location and then
// unbind the array buffer, while an index bind unbinds only the element buffer.
TEST(VBO, UnbindUndoesTheLastBinding) {
    NamingRecorder recorder;
    cVBO buffer(2);
    recorder.clear();
    buffer.unbind();
    EXPECT_TRUE(recorder.calls().empty()) << "never bound: nothing to undo";

    struct Case {
        const char* what;
        void (*bind)(cVBO&);
        Calls unbindCalls;
    };
    // The cases run one after another on the same buffer, and each bind replaces the kind that
    // unbind will undo.
    const Case cases[] = {
        {"positions", [](cVBO& b) { b.bindPositions(); },
         {glCall("glDisableVertexAttribArray", 0u), glCall("glBindBufferARB", GL_ARRAY_BUFFER, 0u)}},
        {"normals", [](cVBO& b) { b.bindNormals(); },
         {glCall("glDisableVertexAttribArray", 1u), glCall("glBindBufferARB", GL_ARRAY_BUFFER, 0u)}},
        {"texture coordinates 1", [](cVBO& b) { b.bindTexCoords(1); },
         {glCall("glDisableVertexAttribArray", 3u), glCall("glBindBufferARB", GL_ARRAY_BUFFER, 0u)}},
        {"indices", [](cVBO& b) { b.bindIndices(); }, {glCall("glBindBufferARB", GL_ELEMENT_ARRAY_BUFFER, 0u)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.bind(buffer);
        recorder.clear();
        buffer.unbind();
        EXPECT_EQ(recorder.calls(), c.unbindCalls);
    }
}

// Texture set 1 goes to location 2 + 1 = 3. It is read as 2 floats at offset 0 of the bound
// buffer.
TEST(VBO, BindTexCoordsSetsTheAttributeAtTwoPlusTheSet) {
    NamingRecorder recorder;
    cVBO buffer(2);
    recorder.clear();
    buffer.bindTexCoords(1);
    EXPECT_EQ(recorder.calls(), (Calls{glCall("glBindBufferARB", GL_ARRAY_BUFFER, kName),
                                       glCall("glVertexAttribPointer", 3u, 2, GL_FLOAT, GL_FALSE, 0, nullptr),
                                       glCall("glEnableVertexAttribArray", 3u)}));
    EXPECT_EQ(buffer.bindingKind(), 4);
}

// Usage code 6 selects GL_DYNAMIC_DRAW, and an unknown code such as 42 leaves the usage as it was.
// allocate(100) on a buffer of 3 components gives 100 * 3 * 4 = 1200 bytes with no data, and that
// data call is the second one recorded.
TEST(VBO, DynamicUsageBeforeAllocateAndUnknownUsageIgnored) {
    cGlRecorder recorder;
    cVBO buffer(3);
    buffer.setUsage(6);
    EXPECT_EQ(buffer.usage(), static_cast<uint32_t>(GL_DYNAMIC_DRAW));
    buffer.setUsage(42);
    EXPECT_EQ(buffer.usage(), static_cast<uint32_t>(GL_DYNAMIC_DRAW));
    recorder.clear();
    buffer.allocate(100);
    EXPECT_EQ(buffer.size(), 1200);
    EXPECT_EQ(recorder.calls()[1], glCall("glBufferDataARB", GL_ARRAY_BUFFER, 1200, nullptr, GL_DYNAMIC_DRAW));
}

// With zero components, allocate prints the failed assertion to stderr and keeps going, and the
// size stays 0.
TEST(VBO, AllocatingWithoutComponentsReportsTheAssertionAndGoesOn) {
    cGlRecorder recorder;
    cVBO buffer(0);
    testing::internal::CaptureStderr();
    buffer.allocate(10);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "## ASSERT FAILED: (m_comp_per_attrib > 0) \n");
    EXPECT_EQ(buffer.size(), 0);
}

// Both map and unmap bind the array buffer first. The second release finds the name already 0 and
// sends nothing.
TEST(VBO, MapAndUnmapGoThroughTheArrayBindingAndReleaseIsOnce) {
    NamingRecorder recorder;
    {
        cVBO buffer(1);
        recorder.clear();
        buffer.map();
        EXPECT_FALSE(buffer.unmap()); // the recorder's unmap returns GL_FALSE
        buffer.release();
        buffer.release();
        EXPECT_EQ(buffer.name(), 0u);
    }
    EXPECT_EQ(recorder.calls(), (Calls{glCall("glBindBufferARB", GL_ARRAY_BUFFER, kName),
                                       glCall("glMapBufferARB", GL_ARRAY_BUFFER, GL_WRITE_ONLY),
                                       glCall("glBindBufferARB", GL_ARRAY_BUFFER, kName),
                                       glCall("glUnmapBufferARB", GL_ARRAY_BUFFER),
                                       glCall("glDeleteBuffersARB", 1) + " 7"}))
        << "released once; the destructor finds nothing left to delete";
}

// A buffer that was never released is deleted by its destructor.
TEST(VBO, DestroyingABufferDeletesItsName) {
    NamingRecorder recorder;
    { cVBO buffer(3); }
    EXPECT_EQ(g_deleted, std::vector<GLuint>{kName});
}

} // namespace
