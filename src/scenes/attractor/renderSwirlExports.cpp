// The exports of RenderSwirl.so.
#include "scenes/attractor/cRenderSwirl.h"
#include "scenes/common/sceneExports.h"

FERROLUX_SCENE_EXPORTS(cRenderSwirl);
