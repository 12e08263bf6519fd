// A framebuffer render target around one texture, optionally with a depth-stencil renderbuffer
// shared by every target of the same size. Binding saves the context's viewport and unbinding
// restores it; binding does not nest: unbinding always returns to the window's framebuffer.
#pragma once

#include "contract/iRenderTarget.h"

#include <cstdint>

class cRenderTarget_fbo final : public iRenderTarget {
public:
    cRenderTarget_fbo() = default;
    ~cRenderTarget_fbo() override;

    void initWithTexture(igfxContext* gfx, Texture* texture, bool withDepth) override;
    void initWithSize(igfxContext* gfx, int32_t width, int32_t height, bool withDepth) override;
    void bind(igfxContext* gfx, int32_t clearFlags) override;
    void unbind(igfxContext* gfx) override;
    Texture* texture() override { return m_texture; }

    uint32_t framebuffer() const { return m_framebuffer; }
    uint32_t depthStencil() const { return m_depthStencil; }
    bool hasDepth() const { return m_hasDepth; }

private:
    bool checkComplete() const;
    void dump() const;

    uint32_t m_framebuffer = 0;
    uint32_t m_depthStencil = 0;
    Texture* m_texture = nullptr;
    bool m_hasDepth = false;
    bool m_ownsTexture = false; // made by initWithSize; a caller's texture record stays the caller's
    int32_t m_savedViewport[4] = {-1, -1, -1, -1};
};

// The size key of the shared tables: width × 2^30 + height.
constexpr int64_t renderTargetSizeKey(int32_t width, int32_t height) {
    return static_cast<int64_t>(width) * (int64_t{1} << 30) + height;
}

// The process-wide table of shared depth-stencil renderbuffers; for tests and teardown.
uint32_t sharedDepthStencil(int32_t width, int32_t height);
