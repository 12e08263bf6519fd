// A pooled render target whose every use is checked: access to a handle without a target reports
// "(m_rt) rendertarget invalidated", one without its context "(context != 0) "; the release checks
// that the context really cleared the handle. Reports never stop the frame. The handle goes back to
// the pool once: a second release finds no context and does nothing.
#pragma once

#include "contract/igfxContext.h"
#include "contract/renderRecords.h"

#include <utility>

class iRenderTarget;
struct Texture;

class cGuardedRenderTarget {
public:
    explicit cGuardedRenderTarget(TempRenderTarget&& handle) : m_handle(std::move(handle)) {}
    ~cGuardedRenderTarget() { release(); }
    cGuardedRenderTarget(const cGuardedRenderTarget&) = delete;
    cGuardedRenderTarget& operator=(const cGuardedRenderTarget&) = delete;

    // The target, checked; a reference, so it can be handed to a post effect's output argument.
    iRenderTarget*& rt();
    // The target's colour texture (checked); null when the handle has no target.
    Texture* texture();
    // Gives the target back to the pool through the owning context, then checks both pointers.
    void release();

    // The plain handle, unchecked (for tests).
    const TempRenderTarget& handle() const { return m_handle; }

private:
    void check() const;

    TempRenderTarget m_handle;
};

// A full-size (divisor 1) or scaled pooled target with its checks.
inline cGuardedRenderTarget guardedTempTarget(igfxContext* gfx, int32_t divisor = 1) {
    return cGuardedRenderTarget(gfx->tempRenderTargetScaled(divisor));
}
