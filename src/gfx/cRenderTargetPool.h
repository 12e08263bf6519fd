// The pool of temporary render targets: handed out by exact size, oldest released first, pre-filled
// with the sizes the post-processing chain uses so that no framebuffer is made during the show; a
// target made later is logged as a performance warning.
#pragma once

#include "contract/renderRecords.h"

#include <cstdint>
#include <list>
#include <unordered_map>
#include <utility>
#include <vector>

class cRenderTarget_fbo;
class igfxContext;

class cRenderTargetPool {
public:
    cRenderTargetPool() = default;
    ~cRenderTargetPool();
    cRenderTargetPool(const cRenderTargetPool&) = delete;
    cRenderTargetPool& operator=(const cRenderTargetPool&) = delete;

    TempRenderTarget take(igfxContext* owner, int32_t width, int32_t height);
    void release(TempRenderTarget& handle);
    // Takes 5 full, 4 half, 3 quarter, 3 eighth, 3 sixteenth and 2 thirty-second size targets of the
    // render area and gives them back, then warns about every later allocation.
    void fill(igfxContext* owner, int32_t width, int32_t height);
    // Prints the statistics and destroys the pooled targets.
    void teardown();

    int32_t freeCount() const { return m_freeCount; }
    // Width and height of each free target, oldest released first.
    std::vector<std::pair<int32_t, int32_t>> freeSizes() const;
    int32_t inUse() const { return m_inUse; }
    int32_t maximumInUse() const { return m_maximumInUse; }

private:
    std::list<std::pair<int64_t, cRenderTarget_fbo*>> m_free; // oldest released at the front
    int32_t m_freeCount = 0;
    int32_t m_inUse = 0;
    int32_t m_maximumInUse = 0;
    bool m_warnOnAllocation = false;
};

// The depth of a target as a texture, copied anew on every call; one texture per depth buffer.
Texture* depthTextureOf(igfxContext* gfx, cRenderTarget_fbo* target);
