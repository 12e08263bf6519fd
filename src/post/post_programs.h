// The program loaders of the post library: one load flag per loader, set at module start and cleared
// by the loader's first call, which asks the context for the loader's programs (and textures). Each
// module copy has its own flags; the programs live in the context's registry, shared by name.
#pragma once

#include "contract/igfxContext.h"

// The two effect textures, null until their loaders run.
extern Texture* post_vignette_texture; // data/textures/vignette02.png, for post_modulate_rnd
extern Texture* post_noise_texture;    // data/textures/noise.png, for post_grain

void post_load_passthrough(igfxContext* gfx);
void post_load_passthrough_scaled(igfxContext* gfx);
void post_load_passthrough_uvclamp(igfxContext* gfx);
void post_load_dir_blur(igfxContext* gfx);
void post_load_downsample(igfxContext* gfx);
void post_load_fxaa(igfxContext* gfx);
void post_load_levels(igfxContext* gfx);
void post_load_comp(igfxContext* gfx);
void post_load_comp_masked(igfxContext* gfx);
void post_load_modulate_rnd(igfxContext* gfx);
void post_load_grain(igfxContext* gfx);
void post_load_coloffset(igfxContext* gfx);
void post_load_unsharp(igfxContext* gfx);
void post_load_dof(igfxContext* gfx);
void post_load_interlace(igfxContext* gfx);
void post_load_vertoffset(igfxContext* gfx);
void post_load_distnoise(igfxContext* gfx);
void post_load_barrel(igfxContext* gfx);
void post_load_ss_overlay_masked(igfxContext* gfx);
void post_load_ss_overlay_textured(igfxContext* gfx);
void post_load_digiglitch(igfxContext* gfx);
void post_load_digiglitch2(igfxContext* gfx);
void post_load_dir_blur_rnd(igfxContext* gfx);
void post_load_rgb_lut(igfxContext* gfx);
void post_load_godrays(igfxContext* gfx);
void post_load_radialblur(igfxContext* gfx);
void post_load_hsl(igfxContext* gfx);
void post_load_sharpen(igfxContext* gfx);
void post_load_circle_blur(igfxContext* gfx);
void post_load_invert(igfxContext* gfx);

// Runs every loader once, in the library's fixed order, so nothing compiles during the show.
void post_load_all(igfxContext* gfx);

// The programs of post_comp, in comp_mode order.
extern const char* const kPostCompPrograms[8];
