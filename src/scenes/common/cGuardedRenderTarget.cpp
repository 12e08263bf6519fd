// Guarded pooled render targets.
#include "scenes/common/cGuardedRenderTarget.h"

#include "contract/iRenderTarget.h"
#include "report/engineAssert.h"

void cGuardedRenderTarget::check() const {
    if (m_handle.target == nullptr) {
        reportAssertion("(m_rt) rendertarget invalidated");
    }
    if (m_handle.owner == nullptr) {
        reportAssertion("(context != 0) ");
    }
}

// check reports but never stops the frame, so this can still return a null target.
iRenderTarget*& cGuardedRenderTarget::rt() {
    check();
    return m_handle.target;
}

Texture* cGuardedRenderTarget::texture() {
    check();
    return m_handle.target != nullptr ? m_handle.target->texture() : nullptr;
}

// The context is expected to clear both pointers; the reports fire only if it did not. The
// destructor calls this too, so an explicit release followed by destruction gives the target back
// only once.
void cGuardedRenderTarget::release() {
    if (m_handle.owner != nullptr) {
        m_handle.owner->releaseTempRenderTarget(m_handle);
    }
    if (m_handle.target != nullptr) {
        reportAssertion("(!m_rt) rt-release failed?!");
    }
    if (m_handle.owner != nullptr) {
        reportAssertion("(!context) rt-release failed?!");
    }
}
