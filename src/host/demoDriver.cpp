// The show's start-up sequence and main loop.
#include "host/demoDriver.h"

#include "contract/cModuleInput.h"
#include "contract/showGrid.h"
#include "contract/textureFormat.h"
#include "gfx/gfxContext.h"
#include "host/fileHelpers.h"
#include "host/frameClock.h"
#include "host/glWindow.h"
#include "host/moduleLoader.h"
#include "host/showFrames.h"
#include "host/windowProc.h"
#include "platform/platformWindow.h"
#include "post/post_copy.h"
#include "post/post_programs.h"
#include "sound/cDecodedMusic.h"
#include "sound/cSoundModule_bass.h"
#include "sync/cSyncRocket.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>

namespace {

// Both are relative to the working directory and are made absolute when the loader is created.
constexpr const char* kPluginFolder = "bin/";
constexpr const char* kCacheFolder = "bin/dll_cache/";

// The subsystems, created once and kept until the process ends.
gfxContext* g_gfx = nullptr;
cSyncRocket* g_sync = nullptr;
cModuleInput* g_input = nullptr;
ModuleLoader* g_loader = nullptr;
Texture* g_loadingPicture = nullptr;
// Made only by a capture start-up; it stays null for the show, and showObjects hands it out as it
// is.
cDecodedMusic* g_decodedMusic = nullptr;

// Swaps g_glWindow's buffers, so createGlWindow must have run first.
void present() { platform::swapWindow(g_glWindow->window); }

// The loading-screen functions present frames and pause through these two hooks.
const FrameHooks kHooks{present, platform::delayMs};

// The start-up sequence; `capture` renders to files: hidden window, no audio device.
void bringUp(bool capture) {
    WindowSettings settings = configuredWindowSettings();
    if (capture) {
        // Nobody watches a capture: no display mode change, no window on screen, and no display needed.
        settings.fullscreen = false;
        settings.showWindow = false;
        platform::allowOffscreenVideo();
    }
    g_glWindow = new GlWindow;
    createGlWindow(settings);

    // The GL function lookup is set before the graphics context is made and used.
    setGfxProcLookup(hostGlProcAddress);
    g_gfx = new gfxContext;
    g_gfx->init(g_glWindow);

    // First picture while everything else loads.
    g_gfx->setClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    g_gfx->clear(kClearColourDepth);
    g_loadingPicture = g_gfx->loadTexture(kLoadingPicture, kNoMipmaps, kWrapClampToEdge, kUncompressed, kDimensionsOfPicture);
    post_copy(g_gfx, g_loadingPicture);
    present();

    // Stays null in a capture, so the input object gets no sound module there.
    cSoundModule_bass* sound = nullptr;
    if (capture) {
        g_decodedMusic = new cDecodedMusic;
        // A capture decodes the whole music file up front instead of opening the audio device.
        if (!g_decodedMusic->load(makeAbsolutePath(showGrid::kMusicFile))) {
            std::exit(1);
        }
    } else {
        sound = new cSoundModule_bass;
        sound->init(g_glWindow->window);
        if (!sound->load(showGrid::kMusicFile)) {
            // Without the music there is neither sound nor a clock to run the show by.
            std::exit(1);
        }
        g_soundModule = sound;
    }

    g_sync = new cSyncRocket(showGrid::kBeatsPerMinute, showGrid::kRowsPerBeat);
    g_sync->open();

    g_input = new cModuleInput;
    g_input->setGfx(g_gfx);
    g_input->setSync(g_sync);
    g_input->setSound(sound);
    g_input->setDecodedMusic(g_decodedMusic);

    // The post-processing programs load before any scene's init.
    post_load_all(g_input->getGfx());

    g_loader = new ModuleLoader(makeAbsolutePath(kPluginFolder), makeAbsolutePath(kCacheFolder), kPluginPattern);
    g_loader->loadAll();
    const std::vector<ModuleRecord*>& records = g_loader->records();
    // Progress steps come from a record's position among all records, so a record without a scene
    // still counts in the total even though it draws no step.
    for (size_t i = 0; i < records.size(); ++i) {
        cRenderModuleBase* scene = records[i]->scene;
        if (scene == nullptr) {
            continue;
        }
        std::cout << "loading \"" << scene->name() << "\"..." << std::endl;
        scene->init(g_input);
        // Window messages are handled between scenes, so the window keeps answering during the
        // loads.
        pumpWindowMessages();
        const LoadingStep step = loadingStepAfter(i, records.size());
        drawLoadingScreen(g_gfx, step.from, step.to, kHooks);
    }
    const LoadingStep last = finalLoadingStep(records.size());
    drawLoadingScreen(g_gfx, last.from, last.to, kHooks);
    fadeOutLoadingScreen(g_gfx, g_loadingPicture, kHooks);
}

} // namespace

void startUp() { bringUp(false); }

void startUpForCapture() { bringUp(true); }

ShowObjects showObjects() {
    ShowObjects objects;
    objects.gfx = g_gfx;
    objects.input = g_input;
    // Stays null when no start-up created the loader.
    objects.records = g_loader != nullptr ? &g_loader->records() : nullptr;
    objects.music = g_decodedMusic;
    return objects;
}

void presentFrame() { present(); }

void runMainLoop() {
    audio_Start();
    cMusicClock clock(g_soundModule);
    for (;;) {
        pumpWindowMessages();
        renderFrame(g_gfx, g_input, &clock, g_loader->records());
        g_soundModule->update();
        present();
        // The end test comes after present(), so the frame that passes the end mark is still shown
        // before the loop stops.
        if (pastEndOfShow(g_soundModule->positionMs())) {
            break;
        }
    }
    std::cerr << "out of demo..." << std::endl;
}
