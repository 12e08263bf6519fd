// SDL2 implementation of the host window, GL context, events and process helpers.
#include "platform/platformWindow.h"

#define SDL_MAIN_HANDLED
#include <SDL.h>

#include <algorithm>
#include <cstring>

namespace platform {

struct Window {
    SDL_Window* sdl = nullptr;
};

namespace {

bool g_offscreenAllowed = false;

bool initVideo(std::string* detail) {
    SDL_SetMainReady();
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
        return true;
    }
    // Only drivers that put a picture on a screen: SDL would otherwise fall back to its offscreen
    // driver and run the show where nobody can see it. SDL_VIDEODRIVER still overrides this.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, g_offscreenAllowed ? "offscreen,x11,wayland" : "x11,wayland,kmsdrm");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        *detail = SDL_GetError();
        return false;
    }
    return true;
}

} // namespace

void allowOffscreenVideo() { g_offscreenAllowed = true; }

Window* createWindow(const WindowRequest& request, WindowFailure* failure, std::string* detail) {
    *failure = WindowFailure::None;
    if (!initVideo(detail)) {
        *failure = WindowFailure::VideoInit;
        return nullptr;
    }

    SDL_DisplayMode mode{};
    if (request.fullscreen) {
        // A fullscreen show switches the display to exactly its own size; a display that cannot
        // do that size is a failure, as a refused mode change would be.
        SDL_DisplayMode wanted{};
        wanted.w = request.width;
        wanted.h = request.height;
        if (SDL_GetClosestDisplayMode(0, &wanted, &mode) == nullptr || mode.w != request.width ||
            mode.h != request.height) {
            *failure = WindowFailure::DisplayMode;
            *detail = "no display mode of " + std::to_string(request.width) + "x" +
                      std::to_string(request.height);
            return nullptr;
        }
    }

    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
    if (request.fullscreen) {
        flags |= SDL_WINDOW_FULLSCREEN;
    }
    SDL_Window* sdl =
        SDL_CreateWindow(request.title, request.x, request.y, request.width, request.height, flags);
    if (sdl == nullptr) {
        *failure = WindowFailure::CreateWindow;
        *detail = SDL_GetError();
        return nullptr;
    }
    if (request.fullscreen) {
        SDL_SetWindowDisplayMode(sdl, &mode);
        SDL_ShowCursor(SDL_DISABLE);
    }
    SDL_StartTextInput();
    return new Window{sdl};
}

void* createGlContext(Window* window, std::string* detail) {
    SDL_GLContext context = SDL_GL_CreateContext(window->sdl);
    if (context == nullptr) {
        *detail = SDL_GetError();
        return nullptr;
    }
    int depth = 0;
    int stencil = 0;
    SDL_GL_GetAttribute(SDL_GL_DEPTH_SIZE, &depth);
    SDL_GL_GetAttribute(SDL_GL_STENCIL_SIZE, &stencil);
    if (depth < 24 || stencil < 8) {
        *detail = "framebuffer has " + std::to_string(depth) + " depth and " + std::to_string(stencil) +
                  " stencil bits";
        SDL_GL_DeleteContext(context);
        return nullptr;
    }
    return context;
}

void closeWindow(Window* window) {
    if (window == nullptr) {
        return;
    }
    SDL_DestroyWindow(window->sdl);
    delete window;
}

void shutDown() { SDL_Quit(); }

bool videoActive() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }

void showWindow(Window* window) {
    SDL_ShowWindow(window->sdl);
    SDL_RaiseWindow(window->sdl);
}

void swapWindow(Window* window) { SDL_GL_SwapWindow(window->sdl); }

bool setSwapInterval(int interval) { return SDL_GL_SetSwapInterval(interval) == 0; }

void* glProcAddress(const char* name) { return SDL_GL_GetProcAddress(name); }

void showMessageBox(const char* title, const char* text) {
    // Fails quietly without a display; the caller has already written the text to its log.
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title, text, nullptr);
}

bool pollEvent(Event* event) {
    SDL_Event e;
    while (SDL_PollEvent(&e) != 0) {
        *event = Event{};
        switch (e.type) {
        case SDL_QUIT:
            event->kind = EventKind::Close;
            return true;
        case SDL_KEYDOWN:
            event->kind = EventKind::KeyDown;
            if (e.key.keysym.sym == SDLK_ESCAPE) {
                event->key = Key::Escape;
            } else if (e.key.keysym.sym == SDLK_HOME) {
                event->key = Key::Home;
            }
            return true;
        case SDL_TEXTINPUT:
            event->kind = EventKind::Text;
            std::memcpy(event->text, e.text.text,
                        std::min(std::strlen(e.text.text), sizeof(event->text) - 1));
            return true;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
            case SDL_WINDOWEVENT_CLOSE:
                event->kind = EventKind::Close;
                return true;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
                event->kind = EventKind::FocusGained;
                return true;
            case SDL_WINDOWEVENT_FOCUS_LOST:
                event->kind = EventKind::FocusLost;
                return true;
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                event->kind = EventKind::Resized;
                return true;
            default:
                break;
            }
            break;
        default:
            break;
        }
    }
    return false;
}

void delayMs(unsigned ms) { SDL_Delay(ms); }

std::string executableDirectory() {
    char* base = SDL_GetBasePath();
    if (base == nullptr) {
        return {};
    }
    std::string dir(base);
    SDL_free(base);
    return dir;
}

} // namespace platform
