// The "collidostairs" scene. It calls OpenGL itself, so its init loads this plug-in's GL entry points.
#include "scenes/stairs/cRenderTreads.h"

#include "scenes/common/sceneExports.h"
#include "scenes/common/sceneGl.h"

void cRenderTreads::init(iModuleInput* /*input*/) { loadSceneGl(); }

void cRenderTreads::render(iModuleInput* /*input*/) {}

FERROLUX_SCENE_EXPORTS(cRenderTreads);
