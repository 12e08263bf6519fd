// Window and GL context creation with the host's failure texts and driver-string log lines.
#include "host/glWindow.h"

#include "gfx/gl/glTable.h"
#include "host/windowConfig.h"
#include "platform/platformWindow.h"

#include <cstdlib>
#include <cstring>
#include <iostream>

GlWindow* g_glWindow = nullptr;

namespace {

constexpr const char* kWindowTitle = "tolvex opengl";
constexpr const char* kErrorCaption = "Error";
constexpr const char* kRegisterFailed = "RegisterClass() failed: Cannot register window class.";
constexpr const char* kCreateFailed = "CreateWindow() failed:  Cannot create a window.";
constexpr const char* kModeFailed = "failed creating window, exiting";
constexpr const char* kPixelFormatFailed = "ChoosePixelFormat() failed: Cannot find a suitable pixel format.";

// One failure: its text to the error log (and a message box where there is a display to show it),
// the platform's own reason as a continuation line.
void reportFailure(const char* text, const std::string& detail, bool messageBox) {
    std::cerr << text << std::endl;
    if (!detail.empty()) {
        std::cerr << "##        " << detail << std::endl;
    }
    if (messageBox) {
        platform::showMessageBox(kErrorCaption, text);
    }
}

std::string glString(GLenum name) {
    const GLubyte* text = gl.glGetString != nullptr ? gl.glGetString(name) : nullptr;
    return text != nullptr ? std::string(reinterpret_cast<const char*>(text)) : std::string();
}

int swapIntervalThroughPlatform(int interval) { return platform::setSwapInterval(interval) ? 1 : 0; }

platform::Window* g_openWindow = nullptr;

// Runs on every way out of the process once the window exists (keys, window close, the end of the
// show, fatal errors): the desktop gets its display mode back.
void closeOnExit() {
    platform::closeWindow(g_openWindow);
    g_openWindow = nullptr;
    platform::shutDown();
}

} // namespace

void* hostGlProcAddress(const char* name) {
    if (std::strcmp(name, "wglSwapIntervalEXT") == 0) {
        return reinterpret_cast<void*>(&swapIntervalThroughPlatform);
    }
    return platform::glProcAddress(name);
}

WindowSettings configuredWindowSettings() {
    WindowSettings settings;
    settings.x = -1;
    settings.y = -1;
    settings.width = windowConfig::kWidth;
    settings.height = windowConfig::kHeight;
    settings.viewportX = 0;
    settings.viewportY = windowConfig::kViewportY;
    settings.viewportWidth = windowConfig::kViewportWidth;
    settings.viewportHeight = windowConfig::kViewportHeight;
    settings.fullscreen = true;
    settings.fullHeight = false;
    settings.showWindow = true;
    return settings;
}

platform::Window* createWindow(int x, int y, int width, int height, bool fullscreen) {
    platform::WindowRequest request;
    request.x = x;
    request.y = y;
    request.width = width;
    request.height = height;
    request.fullscreen = fullscreen;
    request.title = kWindowTitle;

    platform::WindowFailure failure = platform::WindowFailure::None;
    std::string detail;
    platform::Window* window = platform::createWindow(request, &failure, &detail);
    switch (failure) {
    case platform::WindowFailure::None:
        break;
    case platform::WindowFailure::VideoInit:
        reportFailure(kRegisterFailed, detail, true);
        break;
    case platform::WindowFailure::DisplayMode:
        reportFailure(kModeFailed, detail, false);
        break;
    case platform::WindowFailure::CreateWindow:
        reportFailure(kCreateFailed, detail, true);
        break;
    }
    return window;
}

void createGlWindow(const WindowSettings& settings) {
    const int x = settings.fullscreen ? 0 : settings.x;
    const int y = settings.fullscreen ? 0 : settings.y;
    platform::Window* window = createWindow(x, y, settings.width, settings.height, settings.fullscreen);
    if (window == nullptr) {
        std::exit(1);
    }
    static const bool closesOnExit = std::atexit(closeOnExit) == 0;
    if (!closesOnExit) {
        std::cerr << "## WARN: the display mode will not be restored on exit" << std::endl;
    }
    g_openWindow = window;

    // The framebuffer format is settled when the context is made; a context without the depth
    // and stencil bits asked for is the pixel-format failure.
    std::string detail;
    void* context = platform::createGlContext(window, &detail);
    if (context == nullptr) {
        reportFailure(kPixelFormatFailed, detail, false);
        std::exit(1);
    }
    loadGlCoreFunctions(hostGlProcAddress);

    g_glWindow->window = window;
    g_glWindow->glContext = context;
    g_glWindow->vendor = glString(GL_VENDOR);
    g_glWindow->renderer = glString(GL_RENDERER);
    g_glWindow->version = glString(GL_VERSION);
    std::cout << "# glinfo: Vendor:   " << g_glWindow->vendor << std::endl;
    std::cout << "#         Renderer: " << g_glWindow->renderer << std::endl;
    std::cout << "#         Version:  " << g_glWindow->version << std::endl;

    if (settings.showWindow) {
        platform::showWindow(window);
    }
    g_glWindow->settings = settings;
}
