// The copy family: drawing one texture over the whole bound target (or a given one) with the
// program "passthrough", under the caller's state, the standard post state or premultiplied-alpha
// blending, and the clamped variant that keeps samples inside a partly used texture.
#pragma once

#include "post/post_common.h"

// Draws tex into whatever target is bound, under the caller's render state.
void post_passthrough(igfxContext* gfx, const Texture* tex);
// As post_passthrough, under the standard post state (the output replaces the target's pixels).
void post_copy(igfxContext* gfx, const Texture* tex);
// As post_copy, blending tex as a premultiplied-alpha image over the bound target.
void post_copy_blended(igfxContext* gfx, const Texture* tex);
// As post_copy, into out (bound without clearing): tex is stretched over the whole of out.
void post_copy_to(igfxContext* gfx, const Texture* tex, PostTarget& out);
// As post_copy, with texture coordinates running from 0 to (u, v).
void post_passthrough_scaled(igfxContext* gfx, const Texture* tex, float u, float v);
// Premultiplied-alpha copy into the bound target with texture coordinates 0 to (u, v), clamped just
// short of (u, v) so the filter never reaches past the used part of tex.
void post_passthrough_uvclamp(igfxContext* gfx, const Texture* tex, float u, float v);
