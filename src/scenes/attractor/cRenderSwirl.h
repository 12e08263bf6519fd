// The "attractor" scene of the plug-in RenderSwirl: Pickover attractor points streamed through the kaleidoscope.
#pragma once

#include "contract/cRenderModuleBase.h"

class cRenderSwirl final : public cRenderModuleBase {
public:
    void init(iModuleInput* input) override;
    void render(iModuleInput* input) override;
    void reserved() override {}
    const char* name() override { return "attractor"; }
};
