// The "destruction" scene of the plug-in RenderShatter: shattering greeting models and towers with
// shadows and volumetric light, seen through the cube-map fisheye pass.
#pragma once

#include "contract/cRenderModuleBase.h"

class cRenderShatter final : public cRenderModuleBase {
public:
    void init(iModuleInput* input) override;
    void render(iModuleInput* input) override;
    void reserved() override {}
    const char* name() override { return "destruction"; }
};

#include <cstdint>

// Forgets everything this copy of the plug-in made (cube-map resources, models, placements, the
// warning already given) and chooses the cube-map face size of the next init, so a test starts
// from a fresh plug-in.
void resetShatterSceneForTests(int32_t faceSize);
