// The parts of the graphics interface implemented by the interface itself, and the pooled-target
// handle's release on destruction.
#include "contract/igfxContext.h"

igfxContext::~igfxContext() = default;

int32_t* igfxContext::getViewport() { return m_viewport; }

TempRenderTarget& TempRenderTarget::operator=(TempRenderTarget&& other) noexcept {
    if (this != &other) {
        if (owner != nullptr) {
            owner->releaseTempRenderTarget(*this);
        }
        target = other.target;
        owner = other.owner;
        other.target = nullptr;
        other.owner = nullptr;
    }
    return *this;
}

TempRenderTarget::~TempRenderTarget() {
    if (owner != nullptr) {
        owner->releaseTempRenderTarget(*this);
    }
}
