// Applying the packed render state field by field.
#include "gfx/gl/cRenderStateTracker.h"

#include "gfx/gl/glTable.h"

#include <cstring>

namespace {

constexpr GLenum kDepthFunctions[8] = {GL_LESS, GL_LEQUAL, GL_GREATER, GL_EQUAL, GL_GEQUAL, GL_ALWAYS, GL_ALWAYS,
                                       GL_ALWAYS};
constexpr GLenum kPolygonModes[4] = {GL_FILL, GL_POINT, GL_LINE, GL_FILL};
constexpr GLenum kBlendFactors[16] = {GL_ZERO,      GL_ONE,           GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR,
                                      GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA,
                                      GL_ONE,       GL_ONE,           GL_ONE,       GL_ONE,
                                      GL_ONE,       GL_ONE,           GL_ONE,       GL_ONE};

void enable(GLenum capability, bool on) {
    if (on) {
        gl.glEnable(capability);
    } else {
        gl.glDisable(capability);
    }
}

} // namespace

cRenderStateTracker::cRenderStateTracker() { m_stack.reserve(kReservedDepth); }

void cRenderStateTracker::forgetApplied() {
    const uint64_t complement = ~renderStateBits(m_pending);
    std::memcpy(&m_applied, &complement, sizeof(m_applied));
}

void cRenderStateTracker::apply() {
    const RenderState& p = m_pending;
    const RenderState& a = m_applied;
    if (renderStateBits(p) == renderStateBits(a)) {
        return;
    }
    // Invalid indices are a caller error; the tables above keep them from reading out of bounds.
    if (p.depthWrite != a.depthWrite) {
        gl.glDepthMask(p.depthWrite != 0 ? GL_TRUE : GL_FALSE);
    }
    if (p.depthFunction != a.depthFunction) {
        gl.glDepthFunc(kDepthFunctions[p.depthFunction]);
    }
    if (p.polygonMode != a.polygonMode) {
        gl.glPolygonMode(GL_FRONT_AND_BACK, kPolygonModes[p.polygonMode]);
    }
    if (p.cullBack != a.cullBack) {
        gl.glCullFace(p.cullBack != 0 ? GL_BACK : GL_FRONT);
    }
    if (p.cullFace != a.cullFace) {
        enable(GL_CULL_FACE, p.cullFace != 0);
    }
    if (p.frontFaceCcw != a.frontFaceCcw) {
        gl.glFrontFace(p.frontFaceCcw != 0 ? GL_CCW : GL_CW);
    }
    if (p.multisample != a.multisample) {
        enable(GL_MULTISAMPLE, p.multisample != 0);
    }
    for (int plane = 0; plane < 4; ++plane) {
        const unsigned bit = 1u << plane;
        if (((p.clipPlanes ^ a.clipPlanes) & bit) != 0) {
            enable(GL_CLIP_PLANE0 + plane, (p.clipPlanes & bit) != 0);
        }
    }
    if (p.blendSrcColor != a.blendSrcColor || p.blendDstColor != a.blendDstColor ||
        p.blendSrcAlpha != a.blendSrcAlpha || p.blendDstAlpha != a.blendDstAlpha) {
        gl.glBlendFuncSeparate(kBlendFactors[p.blendSrcColor], kBlendFactors[p.blendDstColor],
                               kBlendFactors[p.blendSrcAlpha], kBlendFactors[p.blendDstAlpha]);
    }
    if (p.colorMask != a.colorMask) {
        gl.glColorMask((p.colorMask & 1) != 0, (p.colorMask & 2) != 0, (p.colorMask & 4) != 0,
                       (p.colorMask & 8) != 0);
    }
    m_applied = m_pending;
}

void cRenderStateTracker::pop() {
    if (m_stack.empty()) {
        return;
    }
    m_pending = m_stack.back();
    m_stack.pop_back();
}
