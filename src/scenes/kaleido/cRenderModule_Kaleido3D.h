// The "kaleido3d" scene of the plug-in RenderPrism: models repeated sixteen times through a mirror kaleidoscope.
#pragma once

#include "contract/cRenderModuleBase.h"

class cRenderModule_Kaleido3D final : public cRenderModuleBase {
public:
    void init(iModuleInput* input) override;
    void render(iModuleInput* input) override;
    void reserved() override {}
    const char* name() override { return "kaleido3d"; }
};
