// The host's graphics context on the test window, for scene pixel tests.
#include "support/sceneGlContext.h"

#include "gfx/gfxContext.h"
#include "host/fileHelpers.h"
#include "host/glWindow.h"
#include "support/glContext.h"

#include <gtest/gtest.h>

igfxContext* sceneGlContext(int width, int height, int viewportHeight) {
    // Static, so the first call fixes the context for the whole process. Later calls return it
    // whatever size they ask for.
    static gfxContext* gfx = nullptr;
    if (gfx != nullptr) {
        return gfx;
    }
    if (!ensureGlContext(width, height)) {
        return nullptr;
    }
    // The window record is never freed; it stays alive alongside the context.
    auto* window = new GlWindow;
    window->settings.width = width;
    window->settings.height = height;
    window->settings.viewportX = 0;
    const int rows = viewportHeight > 0 ? viewportHeight : height;
    // Centres the letterbox, e.g. height 720 with 544 rows gives viewportY (720-544)/2 = 88.
    window->settings.viewportY = (height - rows) / 2;
    window->settings.viewportWidth = width;
    window->settings.viewportHeight = rows;
    // The run folder becomes the current folder before init, so relative paths used while
    // initialising resolve against it.
    setCurrentDirectory(FERROLUX_RUN_DIR);
    gfx = new gfxContext;
    // init's console output is captured and discarded, keeping test output quiet.
    testing::internal::CaptureStdout();
    gfx->init(window);
    testing::internal::GetCapturedStdout();
    return gfx;
}
