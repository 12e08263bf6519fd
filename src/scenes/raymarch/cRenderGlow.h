// The "raymarch" scene of the plug-in RenderGlow: a ray-marched full-screen pass in two variants with its post chain.
#pragma once

#include "contract/cRenderModuleBase.h"

class cRenderGlow final : public cRenderModuleBase {
public:
    void init(iModuleInput* input) override;
    void render(iModuleInput* input) override;
    void reserved() override {}
    const char* name() override { return "raymarch"; }
};
