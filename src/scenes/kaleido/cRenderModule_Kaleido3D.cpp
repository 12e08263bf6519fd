// The "kaleido3d" scene. It draws only through the graphics context and the post library.
#include "scenes/kaleido/cRenderModule_Kaleido3D.h"

#include "scenes/common/sceneExports.h"

void cRenderModule_Kaleido3D::init(iModuleInput* /*input*/) {}

void cRenderModule_Kaleido3D::render(iModuleInput* /*input*/) {}

FERROLUX_SCENE_EXPORTS(cRenderModule_Kaleido3D);
