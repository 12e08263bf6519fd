// The creation of the host's window record: window, GL context, driver strings.
// Window and context failures end the process with exit code 1 after their log line.
#pragma once

#include "contract/glWindow.h"

// The process-wide window record, set by the demo driver before createGlWindow.
extern GlWindow* g_glWindow;

// The settings of this build configuration.
WindowSettings configuredWindowSettings();

// Creates the window and the GL context and fills *g_glWindow; exits with code 1 on failure. From
// then on every exit of the process closes the window and shuts the platform down, so the display
// gets its desktop mode back.
void createGlWindow(const WindowSettings& settings);

// The GL entry-point lookup of the host: the platform's GL proc lookup, plus the swap-interval entry
// point, which this platform offers through its window layer rather than as a GL extension.
void* hostGlProcAddress(const char* name);

// Creates the window (hidden) in the requested mode; null after its failure line.
platform::Window* createWindow(int x, int y, int width, int height, bool fullscreen);
