// Key and window-event handling of the host.
#include "host/windowProc.h"

#include "platform/platformWindow.h"
#include "sound/cSoundModule_bass.h"

#include <cstdlib>
#include <iostream>

cSoundModule_bass* g_soundModule = nullptr;

namespace {

// State of the event handling alone; nothing else reads the limit and spectrum-window flags.
bool g_muted = false;
bool g_frameLimit = false;
bool g_spectrumWindow = true;
bool g_focus = false;

void onCharacter(char c) {
    switch (c) {
    case 'Q':
    case 'q':
        std::exit(0);
    case 'm':
        g_muted = !g_muted;
        std::cerr << (g_muted ? "mute" : "unmute") << std::endl;
        if (g_soundModule != nullptr) {
            g_soundModule->setVolume(g_muted ? 0.0f : 1.0f);
        }
        break;
    case 'l':
        g_frameLimit = !g_frameLimit;
        std::cerr << (g_frameLimit ? "limited" : "unlimited") << std::endl;
        break;
    default:
        break;
    }
}

} // namespace

void windowProc(const platform::Event& event) {
    switch (event.kind) {
    case platform::EventKind::Close:
        std::exit(0);
    case platform::EventKind::KeyDown:
        if (event.key == platform::Key::Escape) {
            std::exit(0);
        }
        if (event.key == platform::Key::Home) {
            g_spectrumWindow = !g_spectrumWindow;
            std::cout << "fft-window " << (g_spectrumWindow ? "on" : "off") << std::endl;
        }
        break;
    case platform::EventKind::Text:
        // One event may carry several characters (an input method, a paste): each counts.
        for (const char* c = event.text; *c != '\0'; ++c) {
            onCharacter(*c);
        }
        break;
    case platform::EventKind::FocusGained:
        g_focus = true;
        break;
    case platform::EventKind::FocusLost:
        g_focus = false;
        break;
    case platform::EventKind::Resized:
    case platform::EventKind::None:
        break;
    }
}

void pumpWindowMessages() {
    platform::Event event;
    while (platform::pollEvent(&event)) {
        windowProc(event);
    }
}
