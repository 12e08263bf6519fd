// The host's window record and its creation: window, GL context, driver strings.
// Window and context failures end the process with exit code 1 after their log line.
#pragma once

#include <cstdint>
#include <string>

namespace platform {
struct Window;
}

struct WindowSettings {
    int32_t x = -1;
    int32_t y = -1;
    int32_t width = -1;
    int32_t height = -1;
    int32_t viewportX = -1;
    int32_t viewportY = -1;
    int32_t viewportWidth = -1;
    int32_t viewportHeight = -1;
    bool fullscreen = false;
    bool fullHeight = false;
    bool showWindow = true;
};

struct GlWindow {
    WindowSettings settings;
    platform::Window* window = nullptr; // the window handle
    void* glContext = nullptr;
    std::string vendor;
    std::string renderer;
    std::string version;
};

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
