// Buffer objects through the buffer-object extension's entry points.
#include "gfx/gl/cVBO.h"

#include "report/engineAssert.h"
#include "gfx/gl/glTable.h"

namespace {

constexpr GLenum kUsages[9] = {GL_STREAM_DRAW,  GL_STREAM_READ,  GL_STREAM_COPY,
                               GL_STATIC_DRAW,  GL_STATIC_READ,  GL_STATIC_COPY,
                               GL_DYNAMIC_DRAW, GL_DYNAMIC_READ, GL_DYNAMIC_COPY};

} // namespace

cVBO::cVBO(int32_t componentsPerAttribute)
    : m_componentsPerAttribute(componentsPerAttribute), m_usage(GL_STATIC_DRAW) {
    gl.glGenBuffersARB(1, &m_name);
}

cVBO::~cVBO() {
    // Without a loaded table (a process going down after its GL was unloaded) there is nothing to
    // delete the name with.
    if (gl.glDeleteBuffersARB != nullptr) {
        release();
    }
}

void cVBO::setUsage(int32_t usageIndex) {
    // An index outside the table keeps the current usage rather than reading past it.
    if (usageIndex >= 0 && usageIndex < 9) {
        m_usage = kUsages[usageIndex];
    }
}

void cVBO::upload(int32_t elementCount, const void* data, uint32_t target) {
    m_size = elementCount * m_componentsPerAttribute * 4;
    gl.glBindBufferARB(target, m_name);
    gl.glBufferDataARB(target, m_size, data, m_usage);
    gl.glBindBufferARB(target, 0);
}

void cVBO::allocate(int32_t vertexCount) {
    if (!(m_componentsPerAttribute > 0)) {
        reportAssertion("(m_comp_per_attrib > 0) ");
    }
    upload(vertexCount, nullptr, GL_ARRAY_BUFFER);
}

void cVBO::bindAttribute(int32_t kind, uint32_t location) {
    m_bindingKind = kind;
    gl.glBindBufferARB(GL_ARRAY_BUFFER, m_name);
    gl.glVertexAttribPointer(location, m_componentsPerAttribute, GL_FLOAT, GL_FALSE, 0, nullptr);
    gl.glEnableVertexAttribArray(location);
}

void cVBO::bindPositions() { bindAttribute(kPositions, 0); }

void cVBO::bindNormals() { bindAttribute(kNormals, 1); }

void cVBO::bindTexCoords(int32_t set) { bindAttribute(kTexCoords0 + set, static_cast<uint32_t>(2 + set)); }

void cVBO::bindIndices() {
    m_bindingKind = kIndices;
    gl.glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER, m_name);
}

void cVBO::unbind() {
    switch (m_bindingKind) {
    case kPositions:
    case kNormals:
    case kTexCoords0:
    case kTexCoords1:
        gl.glDisableVertexAttribArray(static_cast<uint32_t>(m_bindingKind - 1));
        gl.glBindBufferARB(GL_ARRAY_BUFFER, 0);
        break;
    case kIndices:
        gl.glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER, 0);
        break;
    default:
        break;
    }
}

void* cVBO::map() {
    gl.glBindBufferARB(GL_ARRAY_BUFFER, m_name);
    return gl.glMapBufferARB(GL_ARRAY_BUFFER, GL_WRITE_ONLY);
}

bool cVBO::unmap() {
    gl.glBindBufferARB(GL_ARRAY_BUFFER, m_name);
    return gl.glUnmapBufferARB(GL_ARRAY_BUFFER) != GL_FALSE;
}

void cVBO::release() {
    if (m_name != 0) {
        gl.glDeleteBuffersARB(1, &m_name);
        m_name = 0;
    }
}
