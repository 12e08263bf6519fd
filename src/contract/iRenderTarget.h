// A framebuffer render target. The declaration order of the virtual operations is the slot order.
#pragma once

#include <cstdint>

class igfxContext;
struct Texture;

class iRenderTarget {
public:
    virtual void initWithTexture(igfxContext* gfx, Texture* texture, bool withDepth) = 0; // 0
    virtual void initWithSize(igfxContext* gfx, int32_t width, int32_t height, bool withDepth) = 0; // 1
    virtual void bind(igfxContext* gfx, int32_t clearFlags) = 0;                          // 2
    virtual void unbind(igfxContext* gfx) = 0;                                            // 3
    virtual Texture* texture() = 0;                                                       // 4
    virtual ~iRenderTarget() = default;                                                   // 5
};
