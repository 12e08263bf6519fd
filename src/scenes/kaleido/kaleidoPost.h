// The kaleidoscope scene's post chain: sharpen, optional stripes background, levels (the fade),
// FXAA, vignette, the logo overlay, glow, streaks and the scene's own "angel_post" pass, from the
// scene target into the target that was bound when the frame began.
#pragma once

#include "post/post_common.h"

class cGuardedRenderTarget;
class cSceneTracks;

// The scene's pictures (null when an image failed to load).
struct KaleidoPictures {
    const Texture* logo = nullptr;
    const Texture* eventLogo = nullptr;
    const Texture* stripes = nullptr;
};

// Loads "angel_post" once in this copy of the plug-in (later calls return at once).
void kaleidoLoadAngelProgram(igfxContext* gfx);

// Runs the chain with the scene picture in a (already unbound), reading the post tracks; ping-pongs
// through a second full-size target and releases both, the second first.
void kaleidoPostChain(igfxContext* gfx, const cSceneTracks& tracks, float timeSeconds,
                      cGuardedRenderTarget& a, const KaleidoPictures& pictures);

// The logo overlay of strength s from `under` into out: the logo dodged over the picture, then added
// (the event logo when "overlaytex" is above 0.5, added more strongly).
void kaleidoLogoOverlay(igfxContext* gfx, const Texture* under, PostTarget& out, float strength,
                        float overlaytex, const KaleidoPictures& pictures);

// "angel_post" from tex into out with strength a and position p.
void kaleidoAngelPass(igfxContext* gfx, const Texture* tex, PostTarget& out, float time, float a, float p);
