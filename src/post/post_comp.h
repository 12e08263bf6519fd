// Two-layer compositing (eight blend modes), the masked overlay, the vignette modulation and the two
// screen-space overlays that draw a texture into a rectangle of a target. "over" is the layer laid
// on, "under" the base image; the result goes to out, bound without clearing.
#pragma once

#include "post/post_common.h"

// Composites over onto under into out with the program of mode (a comp_mode); a weights the over
// layer and b the under layer. A mode outside 0..7 draws nothing, leaves out as it was and logs
// one error line.
void post_comp(igfxContext* gfx, const Texture* over, const Texture* under, PostTarget& out, int32_t mode,
               float a, float b);
// Overlay blend of over onto under wherever mask is bright, scaled by opacity. Only mode 0 exists;
// other modes are handled like post_comp's unknown modes.
void post_comp_masked(igfxContext* gfx, const Texture* over, const Texture* under, const Texture* mask,
                      PostTarget& out, int32_t mode, float opacity);
// Darkens tex towards the edges with the vignette texture, by opacity (above 1 deepens it).
void post_modulate_rnd(igfxContext* gfx, const Texture* tex, PostTarget& out, float opacity, float time);
// Draws over, seen through mask and scaled by opacity, into the clip-space rectangle (x0, y0)-(x1, y1)
// of out; the rest of out keeps its content.
void post_ss_overlay_masked(igfxContext* gfx, const Texture* over, const Texture* mask, PostTarget& out,
                            float x0, float y0, float x1, float y1, float opacity);
// As post_ss_overlay_masked without a mask.
void post_ss_overlay_textured(igfxContext* gfx, const Texture* over, PostTarget& out, float x0, float y0,
                              float x1, float y1, float opacity);
