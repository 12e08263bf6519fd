// The effect catalogue: blurs, downsampling, FXAA, levels, grain, colour and geometric distortions,
// sharpening, and the compound effects (unsharp mask, glow, light streaks) that chain the others
// through temporary targets of the context's pool. Every function follows the library's convention:
// context, input texture(s), output target, parameters; each leaves no temporary target behind.
#pragma once

#include "post/post_common.h"

#include <cstdint>

// ---- single-pass effects ----

// A filtered shrink of tex to out's size (a tent over the input texels each output pixel covers).
void post_downsample(igfxContext* gfx, const Texture* tex, PostTarget& out);
// Keeps every second line of tex; the others are black, or repeat the kept line above when fill is set.
// Clears out (colour and depth) first.
void post_interlace(igfxContext* gfx, const Texture* tex, PostTarget& out, bool fill);
// Input range [in_black, in_white] mapped through gamma (above 1 lifts the midtones) to
// [out_black, out_white]; all in 0..255 units. Alpha passes through.
void post_levels(igfxContext* gfx, const Texture* tex, PostTarget& out, const levels_params* p, float time);
// Film grain over tex; opacity 0 leaves the image as it is. Two draws from the random table per call.
void post_grain(igfxContext* gfx, const Texture* tex, PostTarget& out, float opacity, float time);
// Lateral chromatic aberration: red pushed outward and blue inward by p0 pixels at the frame's edge,
// growing from the centre with the power p1 of the distance.
void post_coloffset(igfxContext* gfx, const Texture* tex, PostTarget& out, float p0, float p1);
// Depth of field from in's colour and depth: p0 is the depth-buffer value in focus, p1 the largest
// blur radius in pixels.
void post_dof(igfxContext* gfx, PostTarget& in, PostTarget& out, float p0, float p1);
// Columns of the image slide vertically by up to parm[0] of the frame's height; scale[0] sizes the
// columns relative to a 1280-pixel-wide frame. Clears out first, so uncovered pixels are black.
void post_vertoffset(igfxContext* gfx, const Texture* tex, PostTarget& out, const float* parm,
                     const float* scale);
// Each colour channel displaced by its own moving noise field: d0 is the displacement in pixels,
// d1 the noise frequency (features about 64 / d1 pixels wide).
void post_distnoise(igfxContext* gfx, const Texture* tex, PostTarget& out, float time, float d0, float d1);
// A fixed barrel (fisheye-like) lens distortion, zoomed so the frame stays covered.
void post_barrel(igfxContext* gfx, const Texture* tex, PostTarget& out);
// Blocky digital glitch: p0 is the strength (0 leaves the image as it is), p1 picks the pattern.
void post_digiglitch(igfxContext* gfx, const Texture* tex, PostTarget& out, float p0, float p1);
// Animated scan-line tearing and colour split; glitch 0 leaves the image as it is.
void post_digiglitch2(igfxContext* gfx, const Texture* tex, PostTarget& out, float time, float glitch);
// Per-channel curves from lut, a strip whose texel i holds the red, green and blue curves' values
// at input i / (n - 1); mixed over the image by opacity.
void post_rgb_lut(igfxContext* gfx, const Texture* tex, const Texture* lut, PostTarget& out, float opacity);
// Light shafts from the frame's centre: bright pixels smeared toward the centre and added, scaled by
// multiplier (0 leaves the image as it is).
void post_godrays(igfxContext* gfx, const Texture* tex, PostTarget& out, float time, float multiplier);
// Hue rotated by hsl[0] turns, saturation scaled by 1 + hsl[1], lightness raised by hsl[2].
void post_hsl(igfxContext* gfx, const Texture* tex, PostTarget& out, const float* hsl);
// Sharpening: s0 strength, s1 grain amount, s2 sample distance in texels, s3 how far toward grey.
// rgb 0 sharpens luminance only ("sharpenmono"), non-zero each channel ("sharpenrgb").
void post_sharpen(igfxContext* gfx, const Texture* tex, PostTarget& out, float s0, float s1, float s2,
                  float time, int32_t rgb, float s3);
// Zoom blur toward the frame's centre over dist of the distance to it (0 leaves the image as it is).
void post_radialblur(igfxContext* gfx, const Texture* tex, PostTarget& out, float time, float dist);
// Disc (bokeh) blur of radius[0] pixels.
void post_circle_blur(igfxContext* gfx, const Texture* tex, PostTarget& out, const float* radius);
// Negative of the colours; alpha passes through.
void post_invert(igfxContext* gfx, const Texture* tex, PostTarget& out);
// One-directional blur with jittered taps over (dx, dy) texels either side: the streak building block.
void post_dir_blur_rnd(igfxContext* gfx, const Texture* tex, PostTarget& out, float dx, float dy, float time);

// ---- multi-pass effects ----

// Separable Gaussian blur, horizontal then vertical, through one temporary target of tex's size.
// amount 1 is a radius of a few texels; the radius grows linearly with amount.
void post_dir_blur(igfxContext* gfx, const Texture* tex, PostTarget& out, float time, float amount);
// post_dir_blur of out's own texture back into out.
void post_dir_blur_rt(igfxContext* gfx, PostTarget& out, float time, float amount);
// FXAA 3.11 quality pass (luma taken from the colour; alpha kept); subpix is the sub-pixel blend amount.
// When tex is out's own texture, a preparing pass copies it aside first.
void post_fxaa(igfxContext* gfx, const Texture* tex, PostTarget& out, float subpix);
// Unsharp mask against a blurred eighth-of-the-screen copy; opacity is the sharpening strength.
void post_unsharp(igfxContext* gfx, const Texture* tex, PostTarget& out, float opacity, float time);
// Five-level glow from a bright pass at half size down to a thirty-second, added over tex.
void post_glow(igfxContext* gfx, const Texture* tex, PostTarget& out, const glow_levels* lv,
               const glow_weights* w, float time, float spread);
// Light streaks of the bright parts of tex along dir (only the streaks, not the image; the alpha is
// tex's). The bright pass is full size, the smearing half size.
void post_streaks(igfxContext* gfx, const Texture* tex, PostTarget& out, float time, const glow_levels* lv,
                  const float* dir);
// post_streaks added over tex with the given opacity (the streaks stretched and read at half size).
void post_streaks_add(igfxContext* gfx, const Texture* tex, PostTarget& out, float time,
                      const glow_levels* lv, float opacity, const float* dir);
