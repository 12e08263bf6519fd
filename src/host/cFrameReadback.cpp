// Double-buffered read-back through pixel-pack buffers.
#include "host/cFrameReadback.h"

#include "gfx/gl/glTable.h"

#include <cstring>
#include <iostream>

cFrameReadback::~cFrameReadback() {
    // A nonzero first name means init generated the buffers; a record whose init failed or never
    // ran deletes nothing.
    if (m_buffers[0] != 0 && gl.glDeleteBuffersARB != nullptr) {
        gl.glDeleteBuffersARB(kBuffers, m_buffers);
    }
}

bool cFrameReadback::init(int width, int height) {
    if (width <= 0 || height <= 0 || gl.glGenBuffersARB == nullptr || gl.glMapBufferARB == nullptr) {
        std::cerr << "## ERRR: frame read-back: no pixel buffers for " << width << "x" << height << std::endl;
        return false;
    }
    m_width = width;
    m_height = height;
    gl.glGenBuffersARB(kBuffers, m_buffers);
    for (const unsigned buffer : m_buffers) {
        gl.glBindBufferARB(GL_PIXEL_PACK_BUFFER, buffer);
        // Each buffer is sized for one whole frame, width × height × 4 BGRA bytes, with no initial
        // contents; GL_STREAM_READ declares data written by GL and read back once.
        gl.glBufferDataARB(GL_PIXEL_PACK_BUFFER, static_cast<GLsizeiptr>(frameBytes()), nullptr, GL_STREAM_READ);
    }
    gl.glBindBufferARB(GL_PIXEL_PACK_BUFFER, 0);
    return true;
}

bool cFrameReadback::request() {
    if (m_pending == kBuffers) {
        return false;
    }
    // With 4-byte pixels and alignment 4, rows carry no padding, so one read fills exactly
    // frameBytes.
    gl.glPixelStorei(GL_PACK_ALIGNMENT, 4);
    gl.glReadBuffer(GL_BACK);
    gl.glBindBufferARB(GL_PIXEL_PACK_BUFFER, m_buffers[m_next]);
    // While a pack buffer is bound, the last argument is an offset into it, so the call queues the
    // copy and returns without waiting for the pixels.
    gl.glReadPixels(0, 0, m_width, m_height, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    gl.glBindBufferARB(GL_PIXEL_PACK_BUFFER, 0);
    m_next = (m_next + 1) % kBuffers;
    ++m_pending;
    return true;
}

bool cFrameReadback::collect(std::vector<uint8_t>* out) {
    if (m_pending == 0) {
        return false;
    }
    // The oldest read lies m_pending slots behind m_next: with m_next 0 and 2 pending, (0 + 2 - 2)
    // % 2 = 0; with 1 pending, it is 1.
    const int oldest = (m_next + kBuffers - m_pending) % kBuffers;
    gl.glBindBufferARB(GL_PIXEL_PACK_BUFFER, m_buffers[oldest]);
    const void* pixels = gl.glMapBufferARB(GL_PIXEL_PACK_BUFFER, GL_READ_ONLY);
    out->resize(frameBytes());
    bool ok = pixels != nullptr;
    if (ok) {
        std::memcpy(out->data(), pixels, frameBytes());
        gl.glUnmapBufferARB(GL_PIXEL_PACK_BUFFER);
    } else {
        std::cerr << "## ERRR: frame read-back: the pixel buffer could not be mapped" << std::endl;
    }
    gl.glBindBufferARB(GL_PIXEL_PACK_BUFFER, 0);
    // The read is used up even when mapping failed, which frees its slot for the next request.
    --m_pending;
    return ok;
}
