// Test GL context over the platform layer.
#include "support/glContext.h"

#include "gfx/gl/glLoader.h"
#include "platform/platformWindow.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The single test window of the process. Once it is set, ensureGlContext returns at once, so the
// size given on the first call is kept.
platform::Window* g_window = nullptr;

int noSwapInterval(int) { return 0; }

// Hands back a stub for wglSwapIntervalEXT that returns 0, and passes every other name to the
// platform's lookup.
void* testLookup(const char* name) {
    if (std::strcmp(name, "wglSwapIntervalEXT") == 0) {
        return reinterpret_cast<void*>(&noSwapInterval);
    }
    return platform::glProcAddress(name);
}

} // namespace

bool ensureGlContext(int width, int height) {
    if (g_window != nullptr) {
        return true;
    }
    // Without DISPLAY there is no X server to reach, so the test fails here with a hint instead of
    // deep inside window creation.
    if (std::getenv("DISPLAY") == nullptr) {
        ADD_FAILURE() << "GL tests need an X display: run them under xvfb-run (scripts/test does)";
        return false;
    }
    platform::WindowRequest request;
    request.width = width;
    request.height = height;
    request.title = "ferrolux test";
    platform::WindowFailure failure = platform::WindowFailure::None;
    std::string detail;
    g_window = platform::createWindow(request, &failure, &detail);
    if (g_window == nullptr) {
        ADD_FAILURE() << "no test window: " << detail;
        return false;
    }
    if (platform::createGlContext(g_window, &detail) == nullptr) {
        ADD_FAILURE() << "no GL context: " << detail;
        // Clearing the pointer lets a later call try again from the start.
        g_window = nullptr;
        return false;
    }
    // Shown, so the default framebuffer's pixels are owned and can be read back.
    platform::showWindow(g_window);
    // The loader is reset before loading so the table is filled anew from this context's entry
    // points.
    resetGlLoaderForTests();
    loadGlFunctions(testLookup);
    gl.glViewport(0, 0, width, height);
    return true;
}

void swapGlContext() {
    if (g_window != nullptr) {
        platform::swapWindow(g_window);
    }
}

std::vector<uint8_t> readPixels(int x, int y, int width, int height) {
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4, 0);
    // Rows are packed tightly, matching the width*height*4 byte buffer whatever pack state earlier
    // code left.
    gl.glPixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}
