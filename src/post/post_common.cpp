// Post state, the random table and uniform helpers.
#include "post/post_common.h"

#include <cstdint>
#include <iostream>

float rnd_table[kRndTableSize];
uint32_t rnd_cursor = 0;

namespace {

// Fills the table at module start-up: state = (state * 0x5DEECE66D + 11) in wrapping signed 64-bit
// arithmetic, then its truncating remainder by 2^48; entry = state * 2^-49 + 0.5 as a float.
struct RndTableFiller {
    RndTableFiller() {
        int64_t state = 1337;
        for (uint32_t i = 0; i < kRndTableSize; ++i) {
            const uint64_t product = static_cast<uint64_t>(state) * 0x5DEECE66DULL + 11ULL;
            state = static_cast<int64_t>(product) % (int64_t{1} << 48);
            rnd_table[i] = static_cast<float>(static_cast<double>(state) * (1.0 / 562949953421312.0) + 0.5);
        }
    }
};
const RndTableFiller g_filler;

} // namespace

float rnd_draw() {
    rnd_cursor = (rnd_cursor + 1) & (kRndTableSize - 1);
    return rnd_table[rnd_cursor];
}

void post_set_state(igfxContext* gfx) {
    RenderState& state = gfx->renderState();
    state.depthWrite = 0;
    state.depthFunction = kDepthAlways;
    state.cullFace = 0;
    setBlendFactors(state, kBlendOne, kBlendZero, kBlendOne, kBlendZero);
    state.colorMask = 0xF;
}

void post_set_premultiplied_state(igfxContext* gfx) {
    post_set_state(gfx);
    setBlendFactors(gfx->renderState(), kBlendOne, kBlendOneMinusSrcAlpha, kBlendOne, kBlendOne);
}

void post_set_keep_alpha_state(igfxContext* gfx) {
    post_set_state(gfx);
    setBlendFactors(gfx->renderState(), kBlendOne, kBlendZero, kBlendZero, kBlendOne);
}

bool post_has_input(const char* effect, const Texture* tex) {
    if (tex != nullptr) {
        return true;
    }
    std::cerr << "## ERRR: " << effect << ": no input texture, nothing drawn" << std::endl;
    return false;
}

PostVec post_size_vec(const Texture* texture) {
    const float w = texture != nullptr ? static_cast<float>(texture->width) : 0.0f;
    const float h = texture != nullptr ? static_cast<float>(texture->height) : 0.0f;
    return post_vec(w, h, 1.0f / w, 1.0f / h);
}

void post_set_vector(igfxContext* gfx, const char* program, const char* uniform, const PostVec& value) {
    gfx->setVector(program, uniform, value.v);
}

void post_set_texture(igfxContext* gfx, const char* program, const char* uniform, const Texture* texture) {
    gfx->setTexture(program, uniform, texture);
}
