// The window record: the window's settings, its handle, the GL context and the driver's strings.
// The host fills it once at start-up; the graphics context's init (slot 1) and the music player read
// it. Plain data, no dependencies: the platform's window stays an opaque handle.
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
