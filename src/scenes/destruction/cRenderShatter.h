// The "destruction" scene of the plug-in RenderShatter: shattering greeting models and towers with shadows and volumetric light.
#pragma once

#include "contract/cRenderModuleBase.h"

class cRenderShatter final : public cRenderModuleBase {
public:
    void init(iModuleInput* input) override;
    void render(iModuleInput* input) override;
    void reserved() override {}
    const char* name() override { return "destruction"; }
};
