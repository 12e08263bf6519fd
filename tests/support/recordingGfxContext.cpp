// The recording graphics context for post-effect tests.
#include "support/recordingGfxContext.h"

#include <cstdio>

// "%g" gives the shortest form, e.g. 0.5 gives "0.5", 1.0f gives "1" and 1e-7 gives "1e-07".
// Expected strings in tests must be written the same way.
std::string recordedFloat(float value) {
    char text[32];
    std::snprintf(text, sizeof(text), "%g", static_cast<double>(value));
    return text;
}

cFakeRenderTarget::cFakeRenderTarget(cRecordingGfxContext* owner, int number, int32_t width, int32_t height)
    : m_owner(owner), m_number(number) {
    // The texture name is 1000 plus the target's number, e.g. rt3 carries texture 1003, so a
    // setTexture record shows which target was sampled.
    m_texture = cRecordingGfxContext::textureOf(static_cast<uint32_t>(1000 + number), width, height);
}

void cFakeRenderTarget::bind(igfxContext* gfx, int32_t clearFlags) {
    // Records the bind, then sets the viewport to the target's full size through gfx. On a
    // cRecordingGfxContext that only stores the viewport and records nothing.
    m_owner->record("bind(" + label() + ", " + std::to_string(clearFlags) + ")");
    const int32_t zero = 0;
    gfx->setViewport(zero, zero, m_texture.width, m_texture.height);
}

void cFakeRenderTarget::unbind(igfxContext* /*gfx*/) { m_owner->record("unbind(" + label() + ")"); }

std::vector<std::string> cRecordingGfxContext::callsStartingWith(const std::string& prefix) const {
    std::vector<std::string> found;
    for (const std::string& call : calls) {
        // rfind starting at position 0 only checks for a match at the start of the string.
        if (call.rfind(prefix, 0) == 0) {
            found.push_back(call);
        }
    }
    return found;
}

cFakeRenderTarget* cRecordingGfxContext::makeTarget(int32_t width, int32_t height) {
    // Numbers start at 1 and count every target made, both by makeTarget and by tempRenderTarget,
    // so labels never repeat.
    m_targets.push_back(std::make_unique<cFakeRenderTarget>(this, static_cast<int>(m_targets.size()) + 1, width, height));
    return m_targets.back().get();
}

Texture cRecordingGfxContext::textureOf(uint32_t name, int32_t width, int32_t height) {
    Texture texture;
    texture.target = 0x0DE1; // GL_TEXTURE_2D
    texture.name = name;
    texture.width = width;
    texture.height = height;
    texture.format = 3;
    return texture;
}

Texture* cRecordingGfxContext::loadTexture(const std::string& path, int32_t mipmap, int32_t wrap, int32_t compressed,
                                          int32_t dimensions) {
    record("loadTexture(" + path + ", " + std::to_string(mipmap) + ", " + std::to_string(wrap) + ", " +
           std::to_string(compressed) + ", " + std::to_string(dimensions) + ")");
    // Names start at 500 and grow with the count of textures held, depth textures included. Every
    // loaded texture is 256x256. The unique_ptr keeps each address stable while the vector grows.
    m_textures.push_back(std::make_unique<Texture>(textureOf(static_cast<uint32_t>(500 + m_textures.size()), 256, 256)));
    return m_textures.back().get();
}

void cRecordingGfxContext::setVector(const std::string& program, const std::string& uniform, const float* v) {
    // Exactly four floats are read from v, so callers must pass at least four.
    record("setVector(" + program + ", " + uniform + ", " + recordedFloat(v[0]) + ", " + recordedFloat(v[1]) + ", " +
           recordedFloat(v[2]) + ", " + recordedFloat(v[3]) + ")");
}

void cRecordingGfxContext::setTexture(const std::string& program, const std::string& uniform, const Texture* texture) {
    record("setTexture(" + program + ", " + uniform + ", " +
           (texture != nullptr ? std::to_string(texture->name) : std::string("null")) + ")");
}

void cRecordingGfxContext::drawFullscreenQuadUV(const float& u, const float& v) {
    // Goes through recordDraw, so the draw also lands in draws with the render-state word pending
    // at that moment.
    recordDraw("drawFullscreenQuadUV(" + recordedFloat(u) + ", " + recordedFloat(v) + ")");
}

void cRecordingGfxContext::drawQuad(const float& x0, const float& y0, const float& x1, const float& y1, const float& u,
                                   const float& v) {
    recordDraw("drawQuad(" + recordedFloat(x0) + ", " + recordedFloat(y0) + ", " + recordedFloat(x1) + ", " +
           recordedFloat(y1) + ", " + recordedFloat(u) + ", " + recordedFloat(v) + ")");
}

TempRenderTarget cRecordingGfxContext::tempRenderTarget(int32_t width, int32_t height) {
    cFakeRenderTarget* target = makeTarget(width, height);
    // The record names the target it produced, e.g. "tempRenderTarget(960, 540) = rt1".
    record("tempRenderTarget(" + std::to_string(width) + ", " + std::to_string(height) + ") = " + target->label());
    // Counts live temporaries; outstandingTargets() at 0 at the end shows each one was released.
    ++m_outstanding;
    return TempRenderTarget(target, this);
}

TempRenderTarget cRecordingGfxContext::tempRenderTargetScaled(int32_t divisor) {
    record("tempRenderTargetScaled(" + std::to_string(divisor) + ")");
    // Integer division of the screen size: the default 1920x1080 with divisor 2 gives 960x540, and
    // with divisor 3 gives 640x360. A scaled request records two lines, its own and then the
    // tempRenderTarget one.
    return tempRenderTarget(m_screenWidth / divisor, m_screenHeight / divisor);
}

void cRecordingGfxContext::releaseTempRenderTarget(TempRenderTarget& target) {
    // An empty handle is ignored, with no record and no change to the count, so releasing the same
    // handle twice shows up only once.
    if (target.target == nullptr) {
        return;
    }
    // The cast assumes the target was made by this context.
    record("releaseTempRenderTarget(" + static_cast<cFakeRenderTarget*>(target.target)->label() + ")");
    --m_outstanding;
    target.target = nullptr;
    target.owner = nullptr;
}

Texture* cRecordingGfxContext::depthTexture(iRenderTarget* target) {
    record("depthTexture(" + static_cast<cFakeRenderTarget*>(target)->label() + ")");
    // Every depth texture gets name 900 and the size of the target's colour texture. A new one is
    // stored on each call.
    m_textures.push_back(std::make_unique<Texture>(textureOf(900, target->texture()->width, target->texture()->height)));
    return m_textures.back().get();
}
