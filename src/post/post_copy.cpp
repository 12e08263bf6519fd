// The copy family. Every function pushes the render state and pops it again, so the caller's pending
// state is back in force afterwards; only post_passthrough draws under that state as it stands.
#include "post/post_copy.h"

#include "post/post_programs.h"

namespace {

constexpr const char* kPassthrough = "passthrough";
constexpr const char* kPassthroughUvclamp = "passthrough_uvclamp";

// Sampling stops this far (scaled by the texel size over the extent) short of (u, v).
constexpr float kUvclampMargin = 0.06125f;

} // namespace

void post_passthrough(igfxContext* gfx, const Texture* tex) {
    post_load_passthrough(gfx);
    gfx->pushRenderState();
    gfx->useProgramByName(kPassthrough);
    post_set_texture(gfx, kPassthrough, "tex0", tex);
    gfx->drawFullscreenQuad();
    gfx->popRenderState();
}

void post_copy(igfxContext* gfx, const Texture* tex) {
    gfx->pushRenderState();
    post_set_state(gfx);
    post_passthrough(gfx, tex);
    gfx->popRenderState();
}

void post_copy_blended(igfxContext* gfx, const Texture* tex) {
    gfx->pushRenderState();
    post_set_premultiplied_state(gfx);
    post_passthrough(gfx, tex);
    gfx->popRenderState();
}

void post_copy_to(igfxContext* gfx, const Texture* tex, PostTarget& out) {
    gfx->pushRenderState();
    post_set_state(gfx);
    out->bind(gfx, 0);
    post_passthrough(gfx, tex);
    out->unbind(gfx);
    gfx->popRenderState();
}

void post_passthrough_scaled(igfxContext* gfx, const Texture* tex, float u, float v) {
    post_load_passthrough_scaled(gfx);
    gfx->pushRenderState();
    post_set_state(gfx);
    gfx->useProgramByName(kPassthrough);
    post_set_texture(gfx, kPassthrough, "tex0", tex);
    gfx->drawFullscreenQuadUV(u, v);
    gfx->popRenderState();
}

void post_passthrough_uvclamp(igfxContext* gfx, const Texture* tex, float u, float v) {
    post_load_passthrough_uvclamp(gfx);
    gfx->pushRenderState();
    post_set_premultiplied_state(gfx);
    gfx->useProgramByName(kPassthroughUvclamp);
    post_set_texture(gfx, kPassthroughUvclamp, "tex0", tex);
    const float width = tex != nullptr ? static_cast<float>(tex->width) : 0.0f;
    const float height = tex != nullptr ? static_cast<float>(tex->height) : 0.0f;
    post_set_vector(gfx, kPassthroughUvclamp, "texelsiz",
                    post_vec(u - kUvclampMargin / (width * u), v - kUvclampMargin / (height * v)));
    gfx->drawFullscreenQuadUV(u, v);
    gfx->popRenderState();
}
