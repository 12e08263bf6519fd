// Render states for post-effect tests: a caller's state in which every bit differs from the
// standard post state, and that state with the standard (or premultiplied) post bits written over it.
#pragma once

#include "contract/renderRecords.h"

// The caller's state the effects run under: every bit differs from the standard post state, so a bit
// an effect forgets to write (or writes and does not restore) shows.
inline RenderState callerState() {
    RenderState s{};
    s.depthWrite = 1;
    s.depthFunction = kDepthLess;
    s.clipPlanes = 5;
    s.polygonMode = kPolygonLine;
    s.cullFace = 1;
    s.cullBack = 1;
    s.frontFaceCcw = 1;
    s.multisample = 1;
    setBlendFactors(s, kBlendSrcAlpha, kBlendOneMinusSrcAlpha, kBlendDstAlpha, kBlendOne);
    s.colorMask = 0x5;
    return s;
}

inline RenderState standardOver(RenderState s) {
    s.depthWrite = 0;
    s.depthFunction = kDepthAlways;
    s.cullFace = 0;
    setBlendFactors(s, kBlendOne, kBlendZero, kBlendOne, kBlendZero);
    s.colorMask = 0xF;
    return s;
}

inline RenderState premultipliedOver(RenderState s) {
    s = standardOver(s);
    setBlendFactors(s, kBlendOne, kBlendOneMinusSrcAlpha, kBlendOne, kBlendOne);
    return s;
}

// The standard post state that replaces the colour and keeps the target's alpha.
inline RenderState keepAlphaOver(RenderState s) {
    s = standardOver(s);
    setBlendFactors(s, kBlendOne, kBlendZero, kBlendZero, kBlendOne);
    return s;
}
