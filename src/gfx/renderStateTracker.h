// Forwarding header: the GL layer lives in gfx/gl/. Kept only while the benchmarks still include this
// path; include "gfx/gl/renderStateTracker.h" instead.
#pragma once

#include "gfx/gl/renderStateTracker.h"
