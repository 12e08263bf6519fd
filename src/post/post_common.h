// What every post effect shares: the calling convention (context, input textures, output target,
// parameters), the standard and premultiplied post states, the random table, and the common pass
// sequence (push, state, bind, program, uniforms, full-screen quad, unbind, pop). Effects draw only
// through the graphics context they are given.
#pragma once

#include "contract/iRenderTarget.h"
#include "contract/igfxContext.h"

#include <cstdint>
#include <initializer_list>
#include <string>

// An output target: a location holding a render-target pointer (a TempRenderTarget's `target`, or
// a scene's own iRenderTarget pointer).
using PostTarget = iRenderTarget*;

// Modes of post_comp.
enum comp_mode : int32_t {
    comp_overlay = 0,
    comp_add = 1,
    comp_add_dither = 2,
    comp_add_multalpha = 3,
    comp_screen = 4,
    comp_dodge = 5,
    comp_modulate = 6,
    comp_burn = 7,
};

// Parameter blocks: in_black, in_white, gamma, out_black, out_white (0..255 units).
using levels_params = float[5];
// threshold, white, gamma.
using glow_levels = float[3];
// weights of the five glow levels, half size first.
using glow_weights = float[5];

// The random table: 131072 floats in (0, 1) from a 48-bit generator seeded with 1337, and the
// wrapping cursor that a draw advances before reading (the first draw returns entry 1).
constexpr uint32_t kRndTableSize = 131072;
extern float rnd_table[kRndTableSize];
extern uint32_t rnd_cursor;
float rnd_draw();

// Writes the standard post state into the pending render state: no depth write, depth ALWAYS, no
// culling, ONE/ZERO blending for colour and alpha, all colour channels written. Other bits stay.
void post_set_state(igfxContext* gfx);
// The standard post state with premultiplied-alpha blending: colour ONE, ONE_MINUS_SRC_ALPHA; alpha ONE, ONE.
void post_set_premultiplied_state(igfxContext* gfx);
// The standard post state that replaces the colour but keeps the target's alpha: colour ONE, ZERO;
// alpha ZERO, ONE. For a last pass drawn from a smaller image into a target that already holds the
// input's full-resolution alpha.
void post_set_keep_alpha_state(igfxContext* gfx);

// True when tex is there to read; otherwise writes one error line naming the effect, which then
// draws nothing.
bool post_has_input(const char* effect, const Texture* tex);

// A uniform value: (a, b, c, d); post_vec(a) replicates a into all four components.
struct PostVec {
    float v[4];
};
inline PostVec post_vec(float a) {
    return PostVec{{a, a, a, a}};
}
inline PostVec post_vec(float a, float b, float c = 0.0f, float d = 0.0f) {
    return PostVec{{a, b, c, d}};
}
// (W, H, 1/W, 1/H) of a texture.
PostVec post_size_vec(const Texture* texture);

void post_set_vector(igfxContext* gfx, const char* program, const char* uniform, const PostVec& value);
void post_set_texture(igfxContext* gfx, const char* program, const char* uniform, const Texture* texture);

enum class PostState { Standard, Premultiplied, KeepTargetAlpha };

// The common sequence of one pass after the loader: push; post state; bind `out` with clearFlags;
// select program; setUniforms(); full-screen quad; unbind; pop. setUniforms runs while the program
// is selected.
template <typename SetUniforms>
void post_pass(igfxContext* gfx, PostTarget& out, int32_t clearFlags, const char* program,
               SetUniforms setUniforms, PostState state = PostState::Standard) {
    gfx->pushRenderState();
    if (state == PostState::Premultiplied) {
        post_set_premultiplied_state(gfx);
    } else if (state == PostState::KeepTargetAlpha) {
        post_set_keep_alpha_state(gfx);
    } else {
        post_set_state(gfx);
    }
    out->bind(gfx, clearFlags);
    gfx->useProgramByName(program);
    setUniforms();
    gfx->drawFullscreenQuad();
    out->unbind(gfx);
    gfx->popRenderState();
}
