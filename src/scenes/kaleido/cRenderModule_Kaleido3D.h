// The "kaleido3d" scene of the plug-in RenderPrism: one of three models lit from the centre, drawn
// plainly or repeated sixteen times through a mirror kaleidoscope, then sharpened, levelled,
// anti-aliased, vignetted, optionally overlaid with a logo, made to glow and streak, and finished by
// the scene's own "angel_post" pass. It draws only through the graphics context and the post library.
#pragma once

#include "contract/cRenderModuleBase.h"

class cRenderModule_Kaleido3D final : public cRenderModuleBase {
public:
    void init(iModuleInput* input) override;
    void render(iModuleInput* input) override;
    void reserved() override {}
    const char* name() override { return "kaleido3d"; }
};

// Which of the three models the track value "model" picks: its integer part modulo 3. NaN, negative
// values and values without a finite integer part pick model 0; values beyond the integer range wrap
// exactly as their integer part would.
int kaleidoModelIndex(float model);
