// The "attractor" scene. It calls OpenGL itself, so its init loads this plug-in's GL entry points.
#include "scenes/attractor/cRenderSwirl.h"

#include "scenes/common/sceneExports.h"
#include "scenes/common/sceneGl.h"

void cRenderSwirl::init(iModuleInput* /*input*/) { loadSceneGl(); }

void cRenderSwirl::render(iModuleInput* /*input*/) {}

FERROLUX_SCENE_EXPORTS(cRenderSwirl);
