// Compositing, the vignette modulation and the screen-space overlays. An unknown mode has no program
// to select, and selecting nothing would draw with whichever program was current, so those calls
// stop before touching the state or the target and say so on the error log.
#include "post/post_comp.h"

#include "post/post_programs.h"

#include <iostream>

namespace {

constexpr const char* kMaskedOverlay = "overlay_comp_masked";
constexpr const char* kModulateRnd = "modulate_comp_rnd";
constexpr const char* kSsOverlayMasked = "ss_overlay_masked";
constexpr const char* kSsOverlayTextured = "ss_overlay_textured";

void reportUnknownMode(const char* function, int32_t mode) {
    std::cerr << "## ERRR: " << function << ": unknown mode " << mode << ", nothing drawn" << std::endl;
}

// The screen-space overlays draw only their rectangle, so they cannot use the full-screen pass.
template <typename SetUniforms>
void rectanglePass(igfxContext* gfx, PostTarget& out, const char* program, float x0, float y0, float x1,
                   float y1, SetUniforms setUniforms) {
    gfx->pushRenderState();
    post_set_state(gfx);
    out->bind(gfx, 0);
    gfx->useProgramByName(program);
    setUniforms();
    const float one = 1.0f;
    gfx->drawQuad(x0, y0, x1, y1, one, one);
    out->unbind(gfx);
    gfx->popRenderState();
}

} // namespace

void post_comp(igfxContext* gfx, const Texture* over, const Texture* under, PostTarget& out, int32_t mode,
               float a, float b) {
    post_load_comp(gfx);
    if (mode < comp_overlay || mode > comp_burn) {
        reportUnknownMode("post_comp", mode);
        return;
    }
    const char* program = kPostCompPrograms[mode];
    post_pass(gfx, out, 0, program, [&] {
        post_set_texture(gfx, program, "tex_over", over);
        post_set_texture(gfx, program, "tex_under", under);
        post_set_vector(gfx, program, "opasity", post_vec(a, b));
    });
}

void post_comp_masked(igfxContext* gfx, const Texture* over, const Texture* under, const Texture* mask,
                      PostTarget& out, int32_t mode, float opacity) {
    post_load_comp_masked(gfx);
    if (mode != comp_overlay) {
        reportUnknownMode("post_comp_masked", mode);
        return;
    }
    post_pass(gfx, out, 0, kMaskedOverlay, [&] {
        post_set_texture(gfx, kMaskedOverlay, "tex_over", over);
        post_set_texture(gfx, kMaskedOverlay, "tex_under", under);
        post_set_texture(gfx, kMaskedOverlay, "tex_mask", mask);
        post_set_vector(gfx, kMaskedOverlay, "opasity", post_vec(opacity));
    });
}

void post_modulate_rnd(igfxContext* gfx, const Texture* tex, PostTarget& out, float opacity, float time) {
    post_load_modulate_rnd(gfx);
    post_pass(gfx, out, 0, kModulateRnd, [&] {
        post_set_texture(gfx, kModulateRnd, "tex_over", post_vignette_texture);
        post_set_texture(gfx, kModulateRnd, "tex_under", tex);
        post_set_vector(gfx, kModulateRnd, "opasity", post_vec(opacity, 1.0f));
        post_set_vector(gfx, kModulateRnd, "time_s", post_vec(time));
    });
}

void post_ss_overlay_masked(igfxContext* gfx, const Texture* over, const Texture* mask, PostTarget& out,
                            float x0, float y0, float x1, float y1, float opacity) {
    post_load_ss_overlay_masked(gfx);
    rectanglePass(gfx, out, kSsOverlayMasked, x0, y0, x1, y1, [&] {
        post_set_texture(gfx, kSsOverlayMasked, "tex_over", over);
        post_set_texture(gfx, kSsOverlayMasked, "tex_mask", mask);
        post_set_vector(gfx, kSsOverlayMasked, "opasity", post_vec(opacity));
    });
}

void post_ss_overlay_textured(igfxContext* gfx, const Texture* over, PostTarget& out, float x0, float y0,
                              float x1, float y1, float opacity) {
    post_load_ss_overlay_textured(gfx);
    rectanglePass(gfx, out, kSsOverlayTextured, x0, y0, x1, y1, [&] {
        post_set_texture(gfx, kSsOverlayTextured, "tex_over", over);
        post_set_vector(gfx, kSsOverlayTextured, "opasity", post_vec(opacity));
    });
}
