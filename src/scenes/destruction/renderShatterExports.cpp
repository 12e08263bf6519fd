// The plug-in's two exports: CreateScene makes the "destruction" scene, DeleteScene frees it.
#include "scenes/common/sceneExports.h"
#include "scenes/destruction/cRenderShatter.h"

FERROLUX_SCENE_EXPORTS(cRenderShatter);
