// The window's event handling: quitting, mute, and the two keys that only log a toggled state.
#pragma once

namespace platform {
struct Event;
}

class cSoundModule_bass;

// The player whose volume the mute key sets; null until the music is loaded.
extern cSoundModule_bass* g_soundModule;

// Acts on one window event. Quitting ends the process with exit code 0 from here.
void windowProc(const platform::Event& event);

// Handles every pending window event.
void pumpWindowMessages();
