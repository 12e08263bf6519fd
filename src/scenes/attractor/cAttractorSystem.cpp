// The attractor's point ring and its vertex buffer.
#include "scenes/attractor/cAttractorSystem.h"

#include "contract/igfxContext.h"
#include "report/engineAssert.h"
#include "gfx/gl/glErrors.h"
#include "gfx/gl/glTable.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr int32_t kDynamicDraw = 6;
constexpr size_t kRingBytes = static_cast<size_t>(cAttractorSystem::kCapacity) * 3 * sizeof(float);
} // namespace

cAttractorSystem::cAttractorSystem()
    : m_buffer(3), m_calculator(std::make_unique<cAttractorCalculator_pickover>()),
      m_ring(static_cast<size_t>(kCapacity) * 3, 0.0f) {
    m_buffer.setUsage(kDynamicDraw);
    m_buffer.allocate(kCapacity);
}

void cAttractorSystem::setParameters(float p0, float p1, float p2, float p3) {
    m_parameters[0] = p0;
    m_parameters[1] = p1;
    m_parameters[2] = p2;
    m_parameters[3] = p3;
}

bool cAttractorSystem::update() {
    // Orphaning: new storage of the same size, so mapping does not wait for draws of the old one.
    m_buffer.allocate(kCapacity);
    void* mapped = m_buffer.map();
    if (mapped == nullptr) {
        reportWarning("attractor: cVBO::map failed, points not updated this frame");
        gl.glBindBufferARB(GL_ARRAY_BUFFER, 0);
        m_bufferUsable = false;
        return false;
    }
    const float* p = m_parameters;
    if (kCapacity < kBatch + m_writeCursor) {
        m_writeCursor = 0;
        m_calculator->restart(m_ring.data(), kBatch, p[0], p[1], p[2], p[3]);
    } else {
        m_calculator->compute(m_ring.data() + static_cast<size_t>(m_writeCursor) * 3, kBatch, p[0], p[1], p[2], p[3]);
    }
    m_writeCursor += kBatch;
    m_pointsWritten = std::max(m_pointsWritten, m_writeCursor);
    std::memcpy(mapped, m_ring.data(), kRingBytes);
    m_bufferUsable = m_buffer.unmap();
    if (!m_bufferUsable) {
        checkGlError("gfx/cVBO", "cVBO::unmap");
    }
    gl.glBindBufferARB(GL_ARRAY_BUFFER, 0);
    return m_bufferUsable;
}

void cAttractorSystem::draw(igfxContext* gfx) {
    const int32_t count = drawCount();
    if (count == 0) {
        return;
    }
    gfx->applyRenderState();
    m_buffer.bindPositions();
    gl.glDrawArrays(GL_POINTS, 0, count);
    m_buffer.unbind();
}
