// The show's start-up sequence and main loop.
#include "host/demoDriver.h"

#include "gfx/glLoader.h"
#include "host/glWindow.h"
#include "host/windowProc.h"
#include "platform/platform_window.h"
#include "sound/cSoundModule_bass.h"

#include <cstdlib>
#include <iostream>

namespace {

constexpr const char* kMusicFile = "data/music/demotrack-2014-03-24e.ogg";
// The show ends at the first music position above this.
constexpr int32_t kEndOfShowMs = 171000;

void clearFrame() {
    gl.glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    gl.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

} // namespace

void startUp() {
    const WindowSettings settings = configuredWindowSettings();
    g_glWindow = new GlWindow;
    createGlWindow(settings);
    loadGlFunctions(hostGlProcAddress);
    gl.wglSwapIntervalEXT(1);
    gl.glViewport(0, settings.viewportY, settings.viewportWidth, settings.viewportHeight);

    clearFrame();
    platform::swapWindow(g_glWindow->window);

    auto* sound = new cSoundModule_bass;
    sound->init(g_glWindow->window);
    if (!sound->load(kMusicFile)) {
        // Without the music there is neither sound nor a clock to run the show by.
        std::exit(1);
    }
    g_soundModule = sound;
}

void runMainLoop() {
    audio_Start();
    for (;;) {
        pumpWindowMessages();
        clearFrame();
        g_soundModule->update();
        platform::swapWindow(g_glWindow->window);
        if (g_soundModule->positionMs() > kEndOfShowMs) {
            break;
        }
    }
    std::cerr << "out of demo..." << std::endl;
}
