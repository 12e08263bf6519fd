// The "attractor" scene of the plug-in RenderSwirl: Pickover attractor points streamed through the
// kaleidoscope over a background of animated tubes. Its state (the point ring, the tubes) lives in the
// loaded copy of the plug-in, made by init.
#pragma once

#include "contract/cRenderModuleBase.h"

class cAttractorSystem;
class cTubesBackground;

class cRenderSwirl final : public cRenderModuleBase {
public:
    void init(iModuleInput* input) override;
    void render(iModuleInput* input) override;
    void reserved() override {}
    const char* name() override { return "attractor"; }
};

// This copy's attractor system and tubes (null before init); for tests.
cAttractorSystem* swirlAttractorSystem();
cTubesBackground* swirlTubes();
