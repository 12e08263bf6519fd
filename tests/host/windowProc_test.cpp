// The window's keys: what each logs, what it toggles and which end the process.
#include "host/windowProc.h"

#include "platform/platformWindow.h"
#include "sound/cSoundModule_bass.h"
#include "support/cTempDir.h"
#include "support/testAudio.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

platform::Event text(const char* characters) {
    platform::Event event;
    event.kind = platform::EventKind::Text;
    std::snprintf(event.text, sizeof(event.text), "%s", characters);
    return event;
}

platform::Event key(platform::Key which) {
    platform::Event event;
    event.kind = platform::EventKind::KeyDown;
    event.key = which;
    return event;
}

struct Logged {
    std::string out;
    std::string err;
};

// Captures both streams over the whole event list, since mute and limit report on stderr while the
// spectrum-window key reports on stdout.
Logged handle(const std::vector<platform::Event>& events) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    for (const platform::Event& event : events) {
        windowProc(event);
    }
    return {testing::internal::GetCapturedStdout(), testing::internal::GetCapturedStderr()};
}

TEST(WindowProc, MuteTogglesTheMusicVolumeAndLogsEachState) {
    // The dummy SDL audio driver lets the player open a device on a machine without sound
    // hardware.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    cTempDir dir;
    const std::string path = dir.file("music.ogg");
    ASSERT_TRUE(writeBytes(path, makeSineOgg(1.0, 440.0, 0.5f, 44100, 2)));
    cSoundModule_bass player;
    // Output from init and load is captured and dropped, so it cannot leak into the logs checked
    // below.
    testing::internal::CaptureStdout();
    player.init(nullptr);
    ASSERT_TRUE(player.load(path));
    testing::internal::GetCapturedStdout();
    // windowProc reaches the player through this global. It is reset to null at the end so that
    // later tests do not see a destroyed player.
    g_soundModule = &player;

    float volume = -1.0f;
    // The first "m" mutes by setting the channel volume to 0; the second "m" restores it to 1.
    EXPECT_EQ(handle({text("m")}).err, "mute\n");
    ASSERT_TRUE(audio_ChannelGetAttribute(player.channel(), AUDIO_ATTRIB_VOL, &volume));
    EXPECT_EQ(volume, 0.0f);

    EXPECT_EQ(handle({text("m")}).err, "unmute\n");
    ASSERT_TRUE(audio_ChannelGetAttribute(player.channel(), AUDIO_ATTRIB_VOL, &volume));
    EXPECT_EQ(volume, 1.0f);
    g_soundModule = nullptr;
}

TEST(WindowProc, LimitAndSpectrumWindowKeysOnlyLogTheirNewState) {
    // The limit starts off and the spectrum window starts on, so the first presses log "limited"
    // and "fft-window off", and the second presses switch both back.
    const Logged logged = handle({text("l"), key(platform::Key::Home), text("l"), key(platform::Key::Home)});
    EXPECT_EQ(logged.err, "limited\nunlimited\n");
    EXPECT_EQ(logged.out, "fft-window off\nfft-window on\n");
}

TEST(WindowProc, OtherKeysAndCharactersDoNothing) {
    platform::Event focus;
    focus.kind = platform::EventKind::FocusLost;
    platform::Event resized;
    resized.kind = platform::EventKind::Resized;
    // Uppercase M and L are ignored even though uppercase Q quits. A two-byte character, a focus
    // loss and a resize do nothing either.
    const Logged logged = handle({text("M"), text("L"), text("x"), text("\xc3\xa9"), key(platform::Key::Other),
                                  focus, resized});
    EXPECT_EQ(logged.out, "");
    EXPECT_EQ(logged.err, "");
}

TEST(WindowProc, MuteWithoutMusicStillLogs) {
    g_soundModule = nullptr;
    // One Text event holding "mm" toggles twice, so every character of the text is handled; with
    // no sound module the log lines still appear.
    EXPECT_EQ(handle({text("mm")}).err, "mute\nunmute\n");
}

TEST(WindowProcDeathTest, QuitKeysAndClosingEndTheProcessWithCodeZero) {
    // The threadsafe style re-runs the test binary for each death case. Each event must end the
    // process with code 0, whatever it prints.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    platform::Event close;
    close.kind = platform::EventKind::Close;
    const std::pair<const char*, platform::Event> cases[] = {
        {"Q", text("Q")}, {"q", text("q")}, {"Escape", key(platform::Key::Escape)}, {"close", close}};
    for (const auto& [name, event] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EXIT(windowProc(event), testing::ExitedWithCode(0), "");
    }
}

} // namespace
