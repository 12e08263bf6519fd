// The "destruction" scene. It calls OpenGL itself, so its init loads this plug-in's GL entry points.
#include "scenes/destruction/cRenderShatter.h"

#include "scenes/common/sceneExports.h"
#include "scenes/common/sceneGl.h"

void cRenderShatter::init(iModuleInput* /*input*/) { loadSceneGl(); }

void cRenderShatter::render(iModuleInput* /*input*/) {}

FERROLUX_SCENE_EXPORTS(cRenderShatter);
