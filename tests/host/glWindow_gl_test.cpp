// Leaving the show once its window exists: whichever way the process ends (a quit key, closing the
// window, a fatal error), the window is destroyed and the platform shut down, which is what gives a
// fullscreen display its desktop mode back.
#include "host/glWindow.h"
#include "host/windowProc.h"

#include "platform/platformWindow.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

// Registered before the window exists, so it runs after every exit handler the window set up.
void reportVideoState() {
    std::fprintf(stderr, platform::videoActive() ? "video still up\n" : "video shut down\n");
}

// Opens the host's window (not fullscreen: the test display has one mode) and leaves by `leave`.
void openThenLeave(const std::function<void()>& leave) {
    std::atexit(reportVideoState);
    g_glWindow = new GlWindow;
    WindowSettings settings = configuredWindowSettings();
    settings.fullscreen = false;
    settings.width = 64;
    settings.height = 64;
    createGlWindow(settings);
    leave();
}

platform::Event eventOf(platform::EventKind kind, platform::Key key = platform::Key::Other, const char* text = "") {
    platform::Event event;
    event.kind = kind;
    event.key = key;
    std::snprintf(event.text, sizeof(event.text), "%s", text);
    return event;
}

TEST(WindowExit, EveryWayOutClosesTheWindowAndShutsThePlatformDown) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs an X display (xvfb-run)";
    struct Case {
        const char* what;
        std::function<void()> leave;
        int code;
    };
    const Case cases[] = {
        {"Escape", [] { windowProc(eventOf(platform::EventKind::KeyDown, platform::Key::Escape)); }, 0},
        {"q", [] { windowProc(eventOf(platform::EventKind::Text, platform::Key::Other, "q")); }, 0},
        {"window closed", [] { windowProc(eventOf(platform::EventKind::Close)); }, 0},
        {"end of the show", [] { std::exit(0); }, 0},
        {"fatal error", [] { std::exit(1); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EXIT(openThenLeave(c.leave), testing::ExitedWithCode(c.code), "video shut down");
    }
}

} // namespace
