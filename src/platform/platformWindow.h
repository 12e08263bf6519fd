// Window, OpenGL context and input events of the host, over SDL2.
// The only part of the host that knows the windowing system: the engine sees an opaque window,
// a GL proc lookup and a small event record.
#pragma once

#include <string>

namespace platform {

struct Window;

// Why window creation failed; the host maps each kind to its own log text.
enum class WindowFailure {
    None,
    VideoInit,    // no video driver or display could be opened
    DisplayMode,  // the display has no mode of the requested size
    CreateWindow, // the window (with a GL-capable visual) could not be created
};

struct WindowRequest {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool fullscreen = false;
    const char* title = "";
};

// Lets the next createWindow fall back on a window nobody sees: SDL's off-screen driver with an EGL
// context, tried first, then the display drivers. Only for rendering to files (no X server needed).
void allowOffscreenVideo();

// Creates the window hidden, with GL attributes of 8 bits per colour channel, no alpha, 24 depth
// bits, 8 stencil bits and double buffering. On failure returns null and fills failure and detail.
Window* createWindow(const WindowRequest& request, WindowFailure* failure, std::string* detail);

// Creates a GL context on the window and makes it current. No profile is requested, so the
// driver hands out a compatibility context in which fixed-function state is valid. Returns null
// on failure, or when the framebuffer offered lacks the depth or stencil bits asked for.
void* createGlContext(Window* window, std::string* detail);

// Destroys the window (a fullscreen window gives the display back its desktop mode) and frees it.
void closeWindow(Window* window);
// Shuts every SDL subsystem down (video, audio, events).
void shutDown();
// True while the video subsystem is up.
bool videoActive();

void showWindow(Window* window);
void swapWindow(Window* window);
// Returns false when the driver refuses the interval (Xvfb always does).
bool setSwapInterval(int interval);
// Looks up a GL entry point in the current context's library. Never trust a non-null result to
// mean the entry point exists: some drivers return a stub for any name.
void* glProcAddress(const char* name);

// A modal message box where a display can show one; silently nothing otherwise.
void showMessageBox(const char* title, const char* text);

enum class EventKind { None, KeyDown, Text, Close, FocusGained, FocusLost, Resized };
enum class Key { Other, Escape, Home };

struct Event {
    EventKind kind = EventKind::None;
    Key key = Key::Other;  // KeyDown
    char text[32] = {};    // Text: UTF-8, NUL-terminated
};

// Takes the next pending event off the queue; false when none is left.
bool pollEvent(Event* event);

void delayMs(unsigned ms);

// Folder holding the running executable, with a trailing '/'; empty if it cannot be found.
std::string executableDirectory();

} // namespace platform
