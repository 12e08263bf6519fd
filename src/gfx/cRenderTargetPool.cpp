// Temporary render-target pool and depth copies.
#include "gfx/cRenderTargetPool.h"

#include "contract/igfxContext.h"
#include "contract/textureFormat.h"
#include "gfx/cRenderTarget_fbo.h"
#include "gfx/gl/glTable.h"
#include "gfx/textures.h"

#include <algorithm>
#include <iostream>
#include <vector>

// Destruction goes through teardown, which returns at once when the pool was never used.
cRenderTargetPool::~cRenderTargetPool() { teardown(); }

TempRenderTarget cRenderTargetPool::take(igfxContext* owner, int32_t width, int32_t height) {
    // The count rises before the search, so the peak includes this target whether it is reused or
    // new.
    ++m_inUse;
    m_maximumInUse = std::max(m_maximumInUse, m_inUse);
    const int64_t key = renderTargetSizeKey(width, height);
    // Reuses the first free target with the same size key, found by a linear search.
    for (auto it = m_free.begin(); it != m_free.end(); ++it) {
        if (it->first == key) {
            cRenderTarget_fbo* target = it->second;
            m_free.erase(it);
            --m_freeCount;
            return TempRenderTarget(target, owner);
        }
    }
    if (m_warnOnAllocation) {
        std::cout << "# performance-warning: allocated rendertarget runtime: " << width << "x" << height << std::endl;
    }
    // A new target when none of this size is free; the pool takes it over only when it is
    // released.
    auto* target = new cRenderTarget_fbo;
    target->initWithSize(owner, width, height, true);
    return TempRenderTarget(target, owner);
}

void cRenderTargetPool::release(TempRenderTarget& handle) {
    if (handle.target == nullptr) {
        return;
    }
    // The key is rebuilt from the target's texture size, so a released target is found again by a
    // take of the same width and height.
    --m_inUse;
    auto* target = static_cast<cRenderTarget_fbo*>(handle.target);
    const Texture* texture = target->texture();
    m_free.emplace_back(renderTargetSizeKey(texture->width, texture->height), target);
    ++m_freeCount;
    handle.target = nullptr;
    handle.owner = nullptr;
}

std::vector<std::pair<int32_t, int32_t>> cRenderTargetPool::freeSizes() const {
    std::vector<std::pair<int32_t, int32_t>> sizes;
    for (const auto& entry : m_free) {
        const Texture* texture = entry.second->texture();
        sizes.emplace_back(texture->width, texture->height);
    }
    return sizes;
}

void cRenderTargetPool::fill(igfxContext* owner, int32_t width, int32_t height) {
    struct Step {
        int32_t divisor;
        int count;
    };
    // Twenty targets in all, matching the reserve: five full size, four half size, three each at a
    // quarter, an eighth and a sixteenth, and two at a thirty-second. For example, 1920x1080 at a
    // sixteenth is 120x67 after integer division.
    const Step steps[] = {{1, 5}, {2, 4}, {4, 3}, {8, 3}, {16, 3}, {32, 2}};
    std::vector<TempRenderTarget> held;
    held.reserve(20);
    for (const Step& step : steps) {
        // Divisibility is checked only at the eighth step; 1920x1080 passes, although its
        // sixteenth has an odd height.
        if (step.divisor == 8 && (width % 8 != 0 || height % 8 != 0)) {
            std::cerr << "# WARN: rtsiz not div by 8" << std::endl;
        }
        for (int i = 0; i < step.count; ++i) {
            held.push_back(take(owner, width / step.divisor, height / step.divisor));
        }
    }
    // Set after all the takes, so filling logs nothing, while any later take that misses the pool
    // logs the size.
    m_warnOnAllocation = true;
    // Released in reverse order, so the last target taken is the first put back on the free list.
    for (auto it = held.rbegin(); it != held.rend(); ++it) {
        release(*it);
    }
}

void cRenderTargetPool::teardown() {
    // A pool that never handed out a target has nothing to log or free.
    if (m_free.empty() && m_inUse == 0 && m_maximumInUse == 0) {
        return;
    }
    if (m_inUse != 0) {
        std::cerr << "## ERRR, rendertargetmanager: rendertarget still bound while exiting..." << std::endl;
    }
    // m_freeCount is the number of free targets at exit, not the number ever created.
    std::cout << "# rrt-manager: number of tmp-rt allocated: " << m_freeCount << std::endl;
    std::cout << "# rtt-manager: maximum concurrently allocated RTs: " << m_maximumInUse << std::endl;
    for (auto& entry : m_free) {
        delete entry.second;
    }
    m_free.clear();
    m_freeCount = 0;
    m_maximumInUse = 0;
    m_inUse = 0;
}

Texture* depthTextureOf(igfxContext* gfx, cRenderTarget_fbo* target) {
    // The map is allocated once and never freed, and is keyed by the depth-stencil name, so one
    // copy texture serves each depth buffer for the life of the process.
    static auto* copies = new std::unordered_map<uint32_t, Texture*>;
    if (target->depthStencil() == 0) {
        // Copies are kept per depth buffer; without one there is nothing to copy.
        std::cerr << "## ERRR: depthTexture: the target has no depth buffer" << std::endl;
        return nullptr;
    }
    const Texture* colour = target->texture();
    auto found = copies->find(target->depthStencil());
    if (found == copies->end()) {
        // The copy is sized from the colour texture when it is first made and is never resized
        // afterwards.
        Texture* depth =
            createTexture2D(colour->width, colour->height, kFormatDepth, kFormatDepth16, kWrapClampToEdge, nullptr);
        found = copies->emplace(target->depthStencil(), depth).first;
    }
    Texture* depth = found->second;
    // Binding the target makes its framebuffer the source of the copy below.
    target->bind(gfx, kClearNone);
    gl.glBindTexture(GL_TEXTURE_2D, depth->name);
    // Copies depth->width by depth->height depth values, starting at the framebuffer's lower-left
    // corner, into level 0 of the copy texture.
    gl.glCopyTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT, 0, 0, depth->width, depth->height, 0);
    gl.glBindTexture(GL_TEXTURE_2D, 0);
    target->unbind(gfx);
    return depth;
}
