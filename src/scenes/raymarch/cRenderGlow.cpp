// The "raymarch" scene. It draws only through the graphics context and the post library.
#include "scenes/raymarch/cRenderGlow.h"

#include "scenes/common/sceneExports.h"

void cRenderGlow::init(iModuleInput* /*input*/) {}

void cRenderGlow::render(iModuleInput* /*input*/) {}

FERROLUX_SCENE_EXPORTS(cRenderGlow);
