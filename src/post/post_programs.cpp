// Program loaders and their order in post_load_all.
#include "post/post_programs.h"

#include <string>

Texture* post_vignette_texture = nullptr;
Texture* post_noise_texture = nullptr;

const char* const kPostCompPrograms[8] = {"overlay_comp", "add_comp",   "add_comp_dither", "add_comp_multalpha",
                                          "screen_comp",  "dodge_comp", "modulate_comp",   "burn_comp"};

namespace {

constexpr const char* kShaders = "data/shaders/";

struct ProgramFiles {
    const char* name;
    const char* vertex;   // file name under data/shaders/
    const char* fragment; // file name under data/shaders/
};

void load(igfxContext* gfx, std::initializer_list<ProgramFiles> programs) {
    for (const ProgramFiles& p : programs) {
        gfx->loadProgram(p.name, std::string(kShaders) + p.vertex, std::string(kShaders) + p.fragment);
    }
}

// One flag per loader: true until the loader first runs. The flag is cleared before loading, so a
// program that fails to build is not retried.
bool takeFlag(bool& flag) {
    if (!flag) {
        return false;
    }
    flag = false;
    return true;
}

#define FERROLUX_POST_FLAG(name) bool g_##name = true;
FERROLUX_POST_FLAG(passthrough)
FERROLUX_POST_FLAG(passthrough_scaled)
FERROLUX_POST_FLAG(passthrough_uvclamp)
FERROLUX_POST_FLAG(dir_blur)
FERROLUX_POST_FLAG(downsample)
FERROLUX_POST_FLAG(fxaa)
FERROLUX_POST_FLAG(levels)
FERROLUX_POST_FLAG(comp)
FERROLUX_POST_FLAG(comp_masked)
FERROLUX_POST_FLAG(modulate_rnd)
FERROLUX_POST_FLAG(grain)
FERROLUX_POST_FLAG(coloffset)
FERROLUX_POST_FLAG(unsharp)
FERROLUX_POST_FLAG(dof)
FERROLUX_POST_FLAG(interlace)
FERROLUX_POST_FLAG(vertoffset)
FERROLUX_POST_FLAG(distnoise)
FERROLUX_POST_FLAG(barrel)
FERROLUX_POST_FLAG(ss_overlay_masked)
FERROLUX_POST_FLAG(ss_overlay_textured)
FERROLUX_POST_FLAG(digiglitch)
FERROLUX_POST_FLAG(digiglitch2)
FERROLUX_POST_FLAG(dir_blur_rnd)
FERROLUX_POST_FLAG(rgb_lut)
FERROLUX_POST_FLAG(godrays)
FERROLUX_POST_FLAG(radialblur)
FERROLUX_POST_FLAG(hsl)
FERROLUX_POST_FLAG(sharpen)
FERROLUX_POST_FLAG(circle_blur)
FERROLUX_POST_FLAG(invert)
#undef FERROLUX_POST_FLAG

} // namespace

void post_load_passthrough(igfxContext* gfx) {
    if (takeFlag(g_passthrough)) {
        load(gfx, {{"passthrough", "post_passthrough.vert", "post_passthrough.frag"}});
    }
}

void post_load_passthrough_scaled(igfxContext* gfx) {
    if (takeFlag(g_passthrough_scaled)) {
        load(gfx, {{"passthrough", "post_passthrough.vert", "post_passthrough.frag"}});
    }
}

void post_load_passthrough_uvclamp(igfxContext* gfx) {
    if (takeFlag(g_passthrough_uvclamp)) {
        load(gfx, {{"passthrough_uvclamp", "post_passthrough_uvclamp.vert", "post_passthrough_uvclamp.frag"}});
    }
}

void post_load_dir_blur(igfxContext* gfx) {
    if (takeFlag(g_dir_blur)) {
        load(gfx, {{"dir_blur", "post_dir_blur.vert", "post_dir_blur.frag"}});
    }
}

void post_load_downsample(igfxContext* gfx) {
    if (takeFlag(g_downsample)) {
        load(gfx, {{"downsample", "post_downsample.vert", "post_downsample_multi.frag"}});
    }
}

void post_load_fxaa(igfxContext* gfx) {
    if (takeFlag(g_fxaa)) {
        load(gfx, {{"fxaa_prepass", "fxaa_prepass.vert", "fxaa_prepass.frag"}, {"fxaa", "Fxaa3_11.vert", "Fxaa3_11.frag"}});
    }
}

void post_load_levels(igfxContext* gfx) {
    if (takeFlag(g_levels)) {
        load(gfx, {{"levels", "post_levels.vert", "post_levels.frag"}});
    }
}

void post_load_comp(igfxContext* gfx) {
    if (takeFlag(g_comp)) {
        load(gfx, {{"overlay_comp", "post_comp.vert", "post_comp_overlay.frag"},
                   {"add_comp", "post_comp.vert", "post_comp_add.frag"},
                   {"add_comp_dither", "post_comp.vert", "post_comp_add_dither.frag"},
                   {"add_comp_multalpha", "post_comp.vert", "post_comp_add_multalpha.frag"},
                   {"screen_comp", "post_comp.vert", "post_comp_screen.frag"},
                   {"dodge_comp", "post_comp.vert", "post_comp_dodge.frag"},
                   {"modulate_comp", "post_comp.vert", "post_comp_modulate.frag"},
                   {"burn_comp", "post_comp.vert", "post_comp_burn.frag"}});
    }
}

void post_load_comp_masked(igfxContext* gfx) {
    if (takeFlag(g_comp_masked)) {
        load(gfx, {{"overlay_comp_masked", "post_comp.vert", "post_comp_overlay_masked.frag"}});
    }
}

void post_load_modulate_rnd(igfxContext* gfx) {
    if (takeFlag(g_modulate_rnd)) {
        post_vignette_texture = gfx->loadTexture("data/textures/vignette02.png", 0, 2, 0, 0);
        load(gfx, {{"modulate_comp_rnd", "post_comp.vert", "post_comp_modulate_rnd.frag"}});
    }
}

void post_load_grain(igfxContext* gfx) {
    if (takeFlag(g_grain)) {
        post_noise_texture = gfx->loadTexture("data/textures/noise.png", 0, 1, 1, 0);
        load(gfx, {{"grain", "post_noise.vert", "post_noise.frag"}});
    }
}

void post_load_coloffset(igfxContext* gfx) {
    if (takeFlag(g_coloffset)) {
        load(gfx, {{"coloffset", "post_coloffset.vert", "post_coloffset.frag"}});
    }
}

void post_load_unsharp(igfxContext* gfx) {
    if (takeFlag(g_unsharp)) {
        load(gfx, {{"unsharp", "post_unsharp.vert", "post_unsharp.frag"}});
    }
}

void post_load_dof(igfxContext* gfx) {
    if (takeFlag(g_dof)) {
        load(gfx, {{"dof", "post_dof.vert", "post_dof.frag"}});
    }
}

void post_load_interlace(igfxContext* gfx) {
    if (takeFlag(g_interlace)) {
        load(gfx, {{"interlace", "post_interlace.vert", "post_interlace.frag"}});
    }
}

void post_load_vertoffset(igfxContext* gfx) {
    if (takeFlag(g_vertoffset)) {
        load(gfx, {{"vertoffset", "post_vertoffset.vert", "post_vertoffset.frag"}});
    }
}

void post_load_distnoise(igfxContext* gfx) {
    if (takeFlag(g_distnoise)) {
        load(gfx, {{"distnoise", "post_distort_noise_rgb.vert", "post_distort_noise_rgb.frag"}});
    }
}

void post_load_barrel(igfxContext* gfx) {
    if (takeFlag(g_barrel)) {
        load(gfx, {{"post_barrel", "post_barrel.vert", "post_barrel.frag"}});
    }
}

void post_load_ss_overlay_masked(igfxContext* gfx) {
    if (takeFlag(g_ss_overlay_masked)) {
        load(gfx, {{"ss_overlay_masked", "ss_overlay_masked.vert", "ss_overlay_masked.frag"}});
    }
}

void post_load_ss_overlay_textured(igfxContext* gfx) {
    if (takeFlag(g_ss_overlay_textured)) {
        load(gfx, {{"ss_overlay_textured", "ss_overlay_textured.vert", "ss_overlay_textured.frag"}});
    }
}

void post_load_digiglitch(igfxContext* gfx) {
    if (takeFlag(g_digiglitch)) {
        load(gfx, {{"digiglitch", "post_comp.vert", "post_digital_glitch.frag"}});
    }
}

void post_load_digiglitch2(igfxContext* gfx) {
    if (takeFlag(g_digiglitch2)) {
        load(gfx, {{"digiglitch2", "post_comp.vert", "post_digital_glitch2.frag"}});
    }
}

void post_load_dir_blur_rnd(igfxContext* gfx) {
    if (takeFlag(g_dir_blur_rnd)) {
        load(gfx, {{"dir_blur_rnd", "post_dir_blur.vert", "post_dir_blur_rnd.frag"}});
    }
}

void post_load_rgb_lut(igfxContext* gfx) {
    if (takeFlag(g_rgb_lut)) {
        load(gfx, {{"post_rgb_lut", "post_rgb_lut.vert", "post_rgb_lut.frag"}});
    }
}

void post_load_godrays(igfxContext* gfx) {
    if (takeFlag(g_godrays)) {
        load(gfx, {{"godrays", "post_godrays.vert", "post_godrays.frag"}});
    }
}

void post_load_radialblur(igfxContext* gfx) {
    if (takeFlag(g_radialblur)) {
        load(gfx, {{"radialblur", "post_radialblur.vert", "post_radialblur.frag"}});
    }
}

void post_load_hsl(igfxContext* gfx) {
    if (takeFlag(g_hsl)) {
        load(gfx, {{"hsl", "post_hsl.vert", "post_hsl.frag"}});
    }
}

void post_load_sharpen(igfxContext* gfx) {
    if (takeFlag(g_sharpen)) {
        load(gfx, {{"sharpenmono", "post_sharpen_mono.vert", "post_sharpen_mono.frag"},
                   {"sharpenrgb", "post_sharpen_rgb.vert", "post_sharpen_rgb.frag"}});
    }
}

void post_load_circle_blur(igfxContext* gfx) {
    if (takeFlag(g_circle_blur)) {
        load(gfx, {{"circle_blur", "post_circle_blur.vert", "post_circle_blur.frag"}});
    }
}

void post_load_invert(igfxContext* gfx) {
    if (takeFlag(g_invert)) {
        load(gfx, {{"post_invert", "post_invert.vert", "post_invert.frag"}});
    }
}

void post_load_all(igfxContext* gfx) {
    post_load_downsample(gfx);
    post_load_dir_blur(gfx);
    post_load_passthrough_uvclamp(gfx);
    post_load_passthrough(gfx);
    post_load_modulate_rnd(gfx);
    post_load_comp_masked(gfx);
    post_load_comp(gfx);
    post_load_levels(gfx);
    post_load_fxaa(gfx);
    post_load_interlace(gfx);
    post_load_dof(gfx);
    post_load_unsharp(gfx);
    post_load_grain(gfx);
    post_load_coloffset(gfx);
    post_load_rgb_lut(gfx);
    post_load_dir_blur_rnd(gfx);
    post_load_digiglitch2(gfx);
    post_load_digiglitch(gfx);
    post_load_dir_blur_rnd(gfx);
    post_load_ss_overlay_textured(gfx);
    post_load_ss_overlay_masked(gfx);
    post_load_barrel(gfx);
    post_load_distnoise(gfx);
    post_load_vertoffset(gfx);
    post_load_rgb_lut(gfx);
    post_load_godrays(gfx);
    post_load_radialblur(gfx);
    post_load_hsl(gfx);
    post_load_sharpen(gfx);
    post_load_circle_blur(gfx);
    post_load_invert(gfx);
}
