// Forwarding header: the render-state tracker is cRenderStateTracker in gfx/gl/. Kept only while the
// benchmarks still include this path and name; include "gfx/gl/cRenderStateTracker.h" instead.
#pragma once

#include "gfx/gl/cRenderStateTracker.h"

using RenderStateTracker = cRenderStateTracker;
