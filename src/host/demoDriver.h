// The demo driver: brings the subsystems up in order and runs the show until the music ends.
#pragma once

#include <vector>

class cDecodedMusic;
class cModuleInput;
class gfxContext;
struct ModuleRecord;

// Window, first picture, audio device and music. Ends the process on the failures that leave
// no show to run.
void startUp();

// Plays the music and presents frames until the music position passes the end mark, then logs
// "out of demo...".
void runMainLoop();

// Start-up for rendering to files: the same sequence, but on a hidden window that may be off-screen
// (no display needed), without the audio device: the music is decoded whole instead, and scenes get
// its spectrum at each frame's time. Ends the process (code 1) when the window or the music fails.
void startUpForCapture();

// What a capture draws with, once a start-up has run.
struct ShowObjects {
    gfxContext* gfx = nullptr;
    cModuleInput* input = nullptr;
    const std::vector<ModuleRecord*>* records = nullptr;
    cDecodedMusic* music = nullptr; // capture only
};
ShowObjects showObjects();
// Shows the frame drawn.
void presentFrame();
