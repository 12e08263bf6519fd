// The "collidostairs" scene of the plug-in RenderTreads: endless stairs through the cube-map fisheye pass.
#pragma once

#include "contract/cRenderModuleBase.h"

class cRenderTreads final : public cRenderModuleBase {
public:
    void init(iModuleInput* input) override;
    void render(iModuleInput* input) override;
    void reserved() override {}
    const char* name() override { return "collidostairs"; }
};
