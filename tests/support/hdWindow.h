// The window record of the HD configuration (a 1280x720 window with a 1280x544 letterbox), for GL
// tests and benchmarks that run the engine at the show's render size.
#pragma once

#include "host/glWindow.h"

inline void setHdWindow(GlWindow& window) {
    WindowSettings& settings = window.settings;
    settings.width = 1280;
    settings.height = 720;
    settings.viewportY = 88;
    settings.viewportWidth = 1280;
    settings.viewportHeight = 544;
}
