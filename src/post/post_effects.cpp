// The effect catalogue. Single-pass effects are one post_pass each; the compound effects obtain their
// temporary targets from the pool up front, chain the single passes through them and give them back
// last-obtained first, so the pool's pre-filled set covers a whole frame without new allocations.
#include "post/post_effects.h"

#include "post/post_comp.h"
#include "post/post_copy.h"
#include "post/post_programs.h"

#include <algorithm>
#include <iostream>

namespace {

float widthOf(const Texture* tex) {
    return tex != nullptr ? static_cast<float>(tex->width) : 0.0f;
}
float heightOf(const Texture* tex) {
    return tex != nullptr ? static_cast<float>(tex->height) : 0.0f;
}

// The two levels blocks glow and streaks build from their glow_levels: the bright pass keeps what lies
// above the threshold, the stretch maps [0, white] back to full range with the caller's gamma.
void brightPassOf(const glow_levels* lv, levels_params& out) {
    out[0] = (*lv)[0];
    out[1] = 255.0f;
    out[2] = 1.3f;
    out[3] = 0.0f;
    out[4] = 255.0f;
}

void stretchOf(const glow_levels* lv, levels_params& out) {
    out[0] = 0.0f;
    out[1] = (*lv)[1];
    out[2] = (*lv)[2];
    out[3] = 0.0f;
    out[4] = 255.0f;
}

void levelsPass(igfxContext* gfx, const Texture* tex, PostTarget& out, const levels_params& lv, float time,
                PostState state) {
    post_load_levels(gfx);
    post_pass(
        gfx, out, 0, "levels",
        [&] {
            post_set_vector(gfx, "levels", "levels_inout", post_vec(lv[0], lv[1], lv[3], lv[4]));
            post_set_vector(gfx, "levels", "gamma", post_vec(lv[2]));
            post_set_vector(gfx, "levels", "time_s", post_vec(time));
            post_set_texture(gfx, "levels", "tex0", tex);
        },
        state);
}

// post_comp's add mode written out in place: over · a + under · b into out.
void addPass(igfxContext* gfx, const Texture* over, const Texture* under, PostTarget& out, float a, float b) {
    post_load_comp(gfx);
    post_pass(gfx, out, 0, "add_comp", [&] {
        post_set_texture(gfx, "add_comp", "tex_over", over);
        post_set_texture(gfx, "add_comp", "tex_under", under);
        post_set_vector(gfx, "add_comp", "opasity", post_vec(a, b));
    });
}

// The streaks' own chain: the bright pass of tex at full size into bright, then five passes of the
// streak blur at half size, alternating between a and b; the streaks end in a.
void streakChain(igfxContext* gfx, const Texture* tex, PostTarget& bright, PostTarget& a, PostTarget& b,
                 float time, const glow_levels* lv, const float* dir) {
    levels_params brightPass{};
    brightPassOf(lv, brightPass);
    post_levels(gfx, tex, bright, &brightPass, time);
    // Each pass lengthens the streak: the short passes smooth what the long, sparse ones smear. The
    // lengths are 1, 5, 20, 40 and 80 input pixels: the first pass reads the full-size bright pass, the
    // others half-size images, whose texels are two input pixels wide.
    post_dir_blur_rnd(gfx, bright->texture(), a, dir[0], dir[1], time);
    post_dir_blur_rnd(gfx, a->texture(), b, 2.5f * dir[0], 2.5f * dir[1], time);
    post_dir_blur_rnd(gfx, b->texture(), a, 10.0f * dir[0], 10.0f * dir[1], time);
    post_dir_blur_rnd(gfx, a->texture(), b, 20.0f * dir[0], 20.0f * dir[1], time);
    post_dir_blur_rnd(gfx, b->texture(), a, 40.0f * dir[0], 40.0f * dir[1], time);
}

TempRenderTarget halfSizeOf(igfxContext* gfx, const Texture* tex) {
    return gfx->tempRenderTarget(std::max(tex->width / 2, 1), std::max(tex->height / 2, 1));
}

} // namespace

// ---- single-pass effects ----

void post_downsample(igfxContext* gfx, const Texture* tex, PostTarget& out) {
    post_load_downsample(gfx);
    post_pass(gfx, out, 0, "downsample", [&] {
        post_set_texture(gfx, "downsample", "tex0", tex);
        // The viewport is out's own size once it is bound.
        const int32_t* viewport = gfx->getViewport();
        const float vw = static_cast<float>(viewport[2]);
        const float vh = static_cast<float>(viewport[3]);
        post_set_vector(gfx, "downsample", "resolution", post_vec(vw, vh, 1.0f / vw, 1.0f / vh));
    });
}

void post_interlace(igfxContext* gfx, const Texture* tex, PostTarget& out, bool fill) {
    post_load_interlace(gfx);
    post_pass(gfx, out, 3, "interlace", [&] {
        post_set_texture(gfx, "interlace", "tex0", tex);
        post_set_vector(gfx, "interlace", "fill", post_vec(fill ? 1.0f : 0.0f));
    });
}

void post_levels(igfxContext* gfx, const Texture* tex, PostTarget& out, const levels_params* p, float time) {
    levelsPass(gfx, tex, out, *p, time, PostState::Standard);
}

void post_grain(igfxContext* gfx, const Texture* tex, PostTarget& out, float opacity, float time) {
    post_load_grain(gfx);
    const Texture* noise = post_noise_texture;
    // A missing noise image must not turn the tiling factor into infinities.
    const float noiseW =
        noise != nullptr && noise->width > 0 ? static_cast<float>(noise->width) : widthOf(tex);
    const float noiseH =
        noise != nullptr && noise->height > 0 ? static_cast<float>(noise->height) : heightOf(tex);
    post_pass(gfx, out, 0, "grain", [&] {
        post_set_texture(gfx, "grain", "tex_noise", noise);
        post_set_texture(gfx, "grain", "tex_img", tex);
        post_set_vector(gfx, "grain", "scale", post_vec(1.0f));
        post_set_vector(gfx, "grain", "opasity", post_vec(opacity));
        post_set_vector(gfx, "grain", "dimensions", post_vec(widthOf(tex) / noiseW, heightOf(tex) / noiseH));
        const float r1 = rnd_draw();
        const float r2 = rnd_draw();
        post_set_vector(gfx, "grain", "time", post_vec(time, 67.0f * r2, 23.0f * r1));
    });
}

void post_coloffset(igfxContext* gfx, const Texture* tex, PostTarget& out, float p0, float p1) {
    post_load_coloffset(gfx);
    post_pass(gfx, out, 0, "coloffset", [&] {
        post_set_texture(gfx, "coloffset", "tex0", tex);
        post_set_vector(gfx, "coloffset", "aspect", post_vec(widthOf(tex) / heightOf(tex)));
        post_set_vector(gfx, "coloffset", "tex0siz", post_size_vec(tex));
        post_set_vector(gfx, "coloffset", "parms", post_vec(p0, p1));
    });
}

void post_dof(igfxContext* gfx, PostTarget& in, PostTarget& out, float p0, float p1) {
    post_load_dof(gfx);
    const Texture* colour = in->texture();
    const Texture* depth = gfx->depthTexture(in);
    post_pass(gfx, out, 0, "dof", [&] {
        post_set_texture(gfx, "dof", "tex0", colour);
        post_set_vector(gfx, "dof", "parms", post_vec(p0, p1));
        post_set_texture(gfx, "dof", "depthtex", depth);
        post_set_vector(gfx, "dof", "tex0siz", post_size_vec(colour));
    });
}

void post_vertoffset(igfxContext* gfx, const Texture* tex, PostTarget& out, const float* parm,
                     const float* scale) {
    post_load_vertoffset(gfx);
    // Sizes in the shader are tuned on a 1280-pixel-wide frame; s keeps them in proportion elsewhere.
    const float s = widthOf(out->texture()) * scale[0] / 1280.0f;
    post_pass(gfx, out, 3, "vertoffset", [&] {
        post_set_texture(gfx, "vertoffset", "tex0", tex);
        post_set_vector(gfx, "vertoffset", "parms", post_vec(parm[0], s));
    });
}

void post_distnoise(igfxContext* gfx, const Texture* tex, PostTarget& out, float time, float d0, float d1) {
    post_load_distnoise(gfx);
    post_pass(gfx, out, 0, "distnoise", [&] {
        post_set_texture(gfx, "distnoise", "tex0", tex);
        post_set_vector(gfx, "distnoise", "time", post_vec(time));
        post_set_vector(gfx, "distnoise", "tex0siz", post_size_vec(tex));
        post_set_vector(gfx, "distnoise", "distval", post_vec(d0, d1));
    });
}

void post_barrel(igfxContext* gfx, const Texture* tex, PostTarget& out) {
    post_load_barrel(gfx);
    post_pass(gfx, out, 0, "post_barrel", [&] { post_set_texture(gfx, "post_barrel", "tex0", tex); });
}

void post_digiglitch(igfxContext* gfx, const Texture* tex, PostTarget& out, float p0, float p1) {
    post_load_digiglitch(gfx);
    post_pass(gfx, out, 0, "digiglitch", [&] {
        post_set_vector(gfx, "digiglitch", "parms", post_vec(p0, p1));
        post_set_texture(gfx, "digiglitch", "tex0", tex);
    });
}

void post_digiglitch2(igfxContext* gfx, const Texture* tex, PostTarget& out, float time, float glitch) {
    post_load_digiglitch2(gfx);
    post_pass(gfx, out, 0, "digiglitch2", [&] {
        post_set_vector(gfx, "digiglitch2", "time_s", post_vec(time));
        post_set_vector(gfx, "digiglitch2", "glitch", post_vec(glitch));
        post_set_texture(gfx, "digiglitch2", "tex", tex);
    });
}

void post_rgb_lut(igfxContext* gfx, const Texture* tex, const Texture* lut, PostTarget& out, float opacity) {
    post_load_rgb_lut(gfx);
    post_pass(gfx, out, 0, "post_rgb_lut", [&] {
        post_set_texture(gfx, "post_rgb_lut", "tex0", tex);
        post_set_texture(gfx, "post_rgb_lut", "rgb_lut", lut);
        post_set_vector(gfx, "post_rgb_lut", "opasity", post_vec(opacity));
    });
}

void post_godrays(igfxContext* gfx, const Texture* tex, PostTarget& out, float time, float multiplier) {
    post_load_godrays(gfx);
    post_pass(gfx, out, 0, "godrays", [&] {
        post_set_texture(gfx, "godrays", "tex0", tex);
        post_set_vector(gfx, "godrays", "tex0siz", post_size_vec(tex));
        post_set_vector(gfx, "godrays", "time_s", post_vec(time));
        post_set_vector(gfx, "godrays", "multiplier", post_vec(multiplier));
    });
}

void post_hsl(igfxContext* gfx, const Texture* tex, PostTarget& out, const float* hsl) {
    post_load_hsl(gfx);
    post_pass(gfx, out, 0, "hsl", [&] {
        // 6.283 rather than 2π: the shows' hue values were tuned against this factor.
        post_set_vector(gfx, "hsl", "hsl_adjust", post_vec(hsl[0] * 6.283f, hsl[1], hsl[2]));
        post_set_texture(gfx, "hsl", "tex0", tex);
    });
}

void post_sharpen(igfxContext* gfx, const Texture* tex, PostTarget& out, float s0, float s1, float s2,
                  float time, int32_t rgb, float s3) {
    post_load_sharpen(gfx);
    const char* program = rgb != 0 ? "sharpenrgb" : "sharpenmono";
    post_pass(gfx, out, 0, program, [&] {
        post_set_vector(gfx, program, "sharpen", post_vec(s0, s1, s2, s3));
        post_set_texture(gfx, program, "tex0", tex);
        post_set_vector(gfx, program, "time_s", post_vec(time));
        post_set_vector(gfx, program, "texelsize", post_size_vec(tex));
    });
}

void post_radialblur(igfxContext* gfx, const Texture* tex, PostTarget& out, float time, float dist) {
    post_load_radialblur(gfx);
    post_pass(gfx, out, 0, "radialblur", [&] {
        post_set_texture(gfx, "radialblur", "tex0", tex);
        post_set_vector(gfx, "radialblur", "time_s", post_vec(time));
        post_set_vector(gfx, "radialblur", "dist", post_vec(dist));
    });
}

void post_circle_blur(igfxContext* gfx, const Texture* tex, PostTarget& out, const float* radius) {
    post_load_circle_blur(gfx);
    post_pass(gfx, out, 0, "circle_blur", [&] {
        post_set_texture(gfx, "circle_blur", "tex0", tex);
        post_set_vector(gfx, "circle_blur", "tex0siz", post_size_vec(tex));
        post_set_vector(gfx, "circle_blur", "radius", post_vec(radius[0]));
    });
}

void post_invert(igfxContext* gfx, const Texture* tex, PostTarget& out) {
    post_load_invert(gfx);
    post_pass(gfx, out, 0, "post_invert", [&] { post_set_texture(gfx, "post_invert", "tex0", tex); });
}

void post_dir_blur_rnd(igfxContext* gfx, const Texture* tex, PostTarget& out, float dx, float dy,
                       float time) {
    post_load_dir_blur_rnd(gfx);
    post_pass(gfx, out, 0, "dir_blur_rnd", [&] {
        post_set_texture(gfx, "dir_blur_rnd", "tex0", tex);
        post_set_vector(gfx, "dir_blur_rnd", "blurdir", post_vec(dx, dy));
        post_set_vector(gfx, "dir_blur_rnd", "tex0siz", post_size_vec(tex));
        post_set_vector(gfx, "dir_blur_rnd", "time_s", post_vec(time));
    });
}

// ---- multi-pass effects ----

void post_dir_blur(igfxContext* gfx, const Texture* tex, PostTarget& out, float time, float amount) {
    if (!post_has_input("post_dir_blur", tex)) {
        return;
    }
    post_load_dir_blur(gfx);
    gfx->pushRenderState();
    post_set_state(gfx);
    gfx->useProgramByName("dir_blur");
    post_set_vector(gfx, "dir_blur", "time_s", post_vec(time, 0.0f));
    post_set_vector(gfx, "dir_blur", "tex0siz", post_size_vec(tex));

    // The horizontal pass goes through T, so tex may be out's own texture.
    TempRenderTarget t = gfx->tempRenderTarget(tex->width, tex->height);
    t.target->bind(gfx, 0);
    post_set_texture(gfx, "dir_blur", "tex0", tex);
    post_set_vector(gfx, "dir_blur", "blurdir", post_vec(amount, 0.0f));
    gfx->drawFullscreenQuad();
    t.target->unbind(gfx);

    out->bind(gfx, 0);
    post_set_texture(gfx, "dir_blur", "tex0", t.target->texture());
    post_set_vector(gfx, "dir_blur", "blurdir", post_vec(0.0f, amount));
    gfx->drawFullscreenQuad();
    out->unbind(gfx);

    gfx->popRenderState();
    gfx->releaseTempRenderTarget(t);
}

void post_dir_blur_rt(igfxContext* gfx, PostTarget& out, float time, float amount) {
    post_dir_blur(gfx, out->texture(), out, time, amount);
}

void post_fxaa(igfxContext* gfx, const Texture* tex, PostTarget& out, float subpix) {
    if (!post_has_input("post_fxaa", tex)) {
        return;
    }
    post_load_fxaa(gfx);
    gfx->pushRenderState();
    post_set_state(gfx);
    // The quality pass takes the luma from the colour of each read, so it reads the image itself and
    // nothing needs preparing; only when tex is out's own texture does the preparing pass copy it into
    // T first, so that the quality pass never reads the target it draws into.
    const Texture* source = tex;
    TempRenderTarget t;
    if (tex == out->texture()) {
        t = gfx->tempRenderTarget(tex->width, tex->height);
        t.target->bind(gfx, 0);
        gfx->useProgramByName("fxaa_prepass");
        post_set_texture(gfx, "fxaa_prepass", "tex0", tex);
        gfx->drawFullscreenQuad();
        t.target->unbind(gfx);
        source = t.target->texture();
    }

    out->bind(gfx, 0);
    gfx->useProgramByName("fxaa");
    post_set_texture(gfx, "fxaa", "tex0", source);
    post_set_vector(gfx, "fxaa", "fxaaQualityRcpFrame", post_vec(1.0f / widthOf(tex), 1.0f / heightOf(tex)));
    post_set_vector(gfx, "fxaa", "fxaaQualitySubpix", post_vec(subpix));
    // The FXAA 3.11 quality defaults; only the sub-pixel amount is the caller's.
    post_set_vector(gfx, "fxaa", "fxaaQualityEdgeThreshold", post_vec(0.166f));
    post_set_vector(gfx, "fxaa", "fxaaQualityEdgeThresholdMin", post_vec(0.0833f));
    gfx->drawFullscreenQuad();
    out->unbind(gfx);

    gfx->popRenderState();
    gfx->releaseTempRenderTarget(t);
}

void post_unsharp(igfxContext* gfx, const Texture* tex, PostTarget& out, float opacity, float time) {
    if (!post_has_input("post_unsharp", tex)) {
        return;
    }
    post_load_unsharp(gfx);
    TempRenderTarget a = gfx->tempRenderTargetScaled(2);
    // A screen under 8x8 would leave the eighth-size level without pixels (half size under 4x4).
    const Texture* half = a.target != nullptr ? a.target->texture() : nullptr;
    if (half == nullptr || half->width < 4 || half->height < 4) {
        std::cerr << "## ERRR: post_unsharp: screen under 8x8, nothing drawn" << std::endl;
        gfx->releaseTempRenderTarget(a);
        return;
    }
    post_downsample(gfx, tex, a.target);
    TempRenderTarget b = gfx->tempRenderTargetScaled(4);
    post_downsample(gfx, a.target->texture(), b.target);
    TempRenderTarget c = gfx->tempRenderTargetScaled(8);
    post_downsample(gfx, b.target->texture(), c.target);
    post_dir_blur(gfx, c.target->texture(), c.target, time, 1.0f);

    const Texture* blurred = c.target->texture();
    post_pass(gfx, out, 0, "unsharp", [&] {
        post_set_texture(gfx, "unsharp", "tex", tex);
        post_set_texture(gfx, "unsharp", "tex_blurred", blurred);
        post_set_vector(gfx, "unsharp", "opasity", post_vec(opacity));
    });

    gfx->releaseTempRenderTarget(c);
    gfx->releaseTempRenderTarget(b);
    gfx->releaseTempRenderTarget(a);
}

void post_glow(igfxContext* gfx, const Texture* tex, PostTarget& out, const glow_levels* lv,
               const glow_weights* w, float time, float spread) {
    if (!post_has_input("post_glow", tex)) {
        return;
    }
    const int32_t width = tex->width;
    const int32_t height = tex->height;
    if (width < 32 || height < 32) {
        // The smallest level would have no pixels: show the image without a glow.
        post_copy_to(gfx, tex, out);
        return;
    }
    // All nine targets up front: each level keeps a bright copy (…1) and an accumulator (…0).
    TempRenderTarget h1 = gfx->tempRenderTarget(width / 2, height / 2);
    TempRenderTarget h0 = gfx->tempRenderTarget(width / 2, height / 2);
    TempRenderTarget q1 = gfx->tempRenderTarget(width / 4, height / 4);
    TempRenderTarget q0 = gfx->tempRenderTarget(width / 4, height / 4);
    TempRenderTarget e1 = gfx->tempRenderTarget(width / 8, height / 8);
    TempRenderTarget e0 = gfx->tempRenderTarget(width / 8, height / 8);
    TempRenderTarget s1 = gfx->tempRenderTarget(width / 16, height / 16);
    TempRenderTarget s0 = gfx->tempRenderTarget(width / 16, height / 16);
    TempRenderTarget t = gfx->tempRenderTarget(width / 32, height / 32);

    levels_params bright{};
    brightPassOf(lv, bright);
    post_downsample(gfx, tex, h0.target);
    post_levels(gfx, h0.target->texture(), h1.target, &bright, time);
    post_downsample(gfx, h1.target->texture(), q1.target);
    post_downsample(gfx, q1.target->texture(), e1.target);
    post_downsample(gfx, e1.target->texture(), s1.target);
    post_downsample(gfx, s1.target->texture(), t.target);

    // Upward: blur the smaller level, add it under the next level's bright copy, blur again, so the
    // smallest level is widened on every step up.
    const glow_weights& weight = *w;
    post_dir_blur(gfx, t.target->texture(), t.target, time, 15.0f * spread + 1.0f);
    addPass(gfx, s1.target->texture(), t.target->texture(), s0.target, weight[3], weight[4]);
    post_dir_blur(gfx, s0.target->texture(), s0.target, time, 7.0f * spread + 1.0f);
    addPass(gfx, e1.target->texture(), s0.target->texture(), e0.target, weight[2], 1.0f);
    post_dir_blur(gfx, e0.target->texture(), e0.target, time, 3.0f * spread + 1.0f);
    addPass(gfx, q1.target->texture(), e0.target->texture(), q0.target, weight[1], 1.0f);
    post_dir_blur(gfx, q0.target->texture(), q0.target, time, spread + 1.0f);
    addPass(gfx, h1.target->texture(), q0.target->texture(), h0.target, weight[0], 1.0f);
    post_dir_blur(gfx, h0.target->texture(), h0.target, time, 1.0f);

    levels_params stretch{};
    stretchOf(lv, stretch);
    post_levels(gfx, h0.target->texture(), h1.target, &stretch, time);
    // The glow goes over the image, so the result keeps the image's own alpha at full resolution.
    post_comp(gfx, h1.target->texture(), tex, out, comp_add_dither, 1.0f, 1.0f);

    gfx->releaseTempRenderTarget(t);
    gfx->releaseTempRenderTarget(s0);
    gfx->releaseTempRenderTarget(s1);
    gfx->releaseTempRenderTarget(e0);
    gfx->releaseTempRenderTarget(e1);
    gfx->releaseTempRenderTarget(q0);
    gfx->releaseTempRenderTarget(q1);
    gfx->releaseTempRenderTarget(h0);
    gfx->releaseTempRenderTarget(h1);
}

void post_streaks(igfxContext* gfx, const Texture* tex, PostTarget& out, float time, const glow_levels* lv,
                  const float* dir) {
    if (!post_has_input("post_streaks", tex)) {
        return;
    }
    // The bright pass goes into out at full size, which leaves the input's alpha there; the streaks
    // are smeared at half size (they are long and soft along the direction, so nothing is lost), and
    // the stretch back into out replaces the colour only. When tex is out's own texture, out holds
    // that alpha already and the bright pass goes through a full-size target instead.
    TempRenderTarget a = halfSizeOf(gfx, tex);
    TempRenderTarget b = halfSizeOf(gfx, tex);
    TempRenderTarget full;
    if (tex == out->texture()) {
        full = gfx->tempRenderTarget(tex->width, tex->height);
    }
    streakChain(gfx, tex, full.target != nullptr ? full.target : out, a.target, b.target, time, lv, dir);

    levels_params stretch{};
    stretchOf(lv, stretch);
    levelsPass(gfx, a.target->texture(), out, stretch, time, PostState::KeepTargetAlpha);

    gfx->releaseTempRenderTarget(full);
    gfx->releaseTempRenderTarget(b);
    gfx->releaseTempRenderTarget(a);
}

void post_streaks_add(igfxContext* gfx, const Texture* tex, PostTarget& out, float time,
                      const glow_levels* lv, float opacity, const float* dir) {
    if (!post_has_input("post_streaks_add", tex)) {
        return;
    }
    // The streaks of post_streaks, stretched at half size (the add pass reads them filtered) and added
    // over tex, whose alpha the add keeps. The bright pass uses out as its full-size scratch (the add
    // pass overwrites it) unless tex is out's own texture; then a full-size target C takes it.
    TempRenderTarget a = halfSizeOf(gfx, tex);
    TempRenderTarget b = halfSizeOf(gfx, tex);
    TempRenderTarget c;
    if (tex == out->texture()) {
        c = gfx->tempRenderTarget(tex->width, tex->height);
    }
    streakChain(gfx, tex, c.target != nullptr ? c.target : out, a.target, b.target, time, lv, dir);

    levels_params stretch{};
    stretchOf(lv, stretch);
    post_levels(gfx, a.target->texture(), b.target, &stretch, time);
    addPass(gfx, b.target->texture(), tex, out, opacity, 1.0f);

    gfx->releaseTempRenderTarget(c);
    gfx->releaseTempRenderTarget(b);
    gfx->releaseTempRenderTarget(a);
}
