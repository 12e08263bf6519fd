// The music player: its log lines when loading good, foreign and missing files, spectrum sizes,
// position in milliseconds, the error names and the fatal exit when no device can be opened.
#include "sound/cSoundModule_bass.h"

#include "host/fileHelpers.h"
#include "support/cTempDir.h"
#include "support/testAudio.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>

namespace {

class SoundModuleTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        // Init runs once on a module kept in s_module for the whole process; each Loaded player
        // then uses the already open device.
        s_module = new cSoundModule_bass;
        s_module->init(nullptr);
    }

    // A freshly loaded player; the device stays initialised for the whole test process.
    struct Loaded {
        cSoundModule_bass player;
        bool result = false;
        std::string out;
        std::string err;
    };

    // Only the load call is captured on stdout and stderr. The player lives inside a heap Loaded,
    // so handing it back never moves or copies the player.
    static std::unique_ptr<Loaded> load(const std::string& path) {
        auto loaded = std::make_unique<Loaded>();
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        loaded->result = loaded->player.load(path);
        loaded->out = testing::internal::GetCapturedStdout();
        loaded->err = testing::internal::GetCapturedStderr();
        return loaded;
    }

    static cSoundModule_bass* s_module;
    cTempDir m_dir;
};

cSoundModule_bass* SoundModuleTest::s_module = nullptr;

TEST_F(SoundModuleTest, LoadLogsBufferingStreamLengthAndLatency) {
    const std::string path = m_dir.file("music.ogg");
    // 2.5 s of 44100 Hz stereo is 441000 bytes, and its length line reads 0m2s because the half
    // second is dropped.
    ASSERT_TRUE(writeBytes(path, makeSineOgg(2.5, 440.0, 0.5f, 44100, 2)));
    const auto loaded = load(path);
    ASSERT_TRUE(loaded->result);
    // regex_match must cover all of stdout. The streaming line and the length line share one line,
    // with no line end between them.
    const std::regex expected("# bass buffering [0-9]+ms\n"
                              "# bass streaming file \"" + path + "\" \\[size: 441000 bytes\\]"
                              "# \\[length: 0m2s\\]\n"
                              "# info: bass latency: [0-9]+ms\n");
    EXPECT_TRUE(std::regex_match(loaded->out, expected)) << loaded->out;
    EXPECT_EQ(loaded->err, "");
    EXPECT_NE(loaded->player.channel(), 0u);
    EXPECT_EQ(loaded->player.length(), 441000u);
    // Latency must be positive once loaded.
    EXPECT_GT(loaded->player.latency(), 0);
    // Loaded paused at the start: the show begins at music time 0.
    EXPECT_EQ(loaded->player.positionMs(), 0);
}

TEST_F(SoundModuleTest, LengthLineOfAShowLengthTrackSaysTwoMinutesFiftyOne) {
    // Mono 8 kHz silence: the length line depends only on the duration, and it encodes fast.
    const std::string path = m_dir.file("long.ogg");
    // 171.5 s is 171 whole seconds, 2 * 60 + 51, hence 2m51s; amplitude 0 gives silence.
    ASSERT_TRUE(writeBytes(path, makeSineOgg(171.5, 440.0, 0.0f, 8000, 1)));
    const auto loaded = load(path);
    EXPECT_NE(loaded->out.find("# [length: 2m51s]\n"), std::string::npos) << loaded->out;
}

TEST_F(SoundModuleTest, ForeignFileLeavesThePlayerSilentWithoutAClock) {
    // The bytes start with ID3 and are not Ogg, yet load still returns true: the error lines go to
    // stderr and no channel is made.
    const std::string path = m_dir.write("music.ogg", "ID3\x03 this is an mp3, honest");
    const auto loaded = load(path);
    EXPECT_TRUE(loaded->result);
    EXPECT_EQ(loaded->err, "# ERRR: whoops, bass failed . Errorcode: 41 BASS_ERROR_FILEFORM\n"
                           "# bass didn't recognize the filetype: \"" + path + "\"\n");
    // No streaming line: the length part is left as a bare line end.
    const std::regex expected("# bass buffering [0-9]+ms\n\n# info: bass latency: [0-9]+ms\n");
    EXPECT_TRUE(std::regex_match(loaded->out, expected)) << loaded->out;
    EXPECT_EQ(loaded->player.channel(), 0u);
    // Without a channel the position never reaches the end mark.
    EXPECT_LT(loaded->player.positionMs(), 0);
}

TEST_F(SoundModuleTest, MissingFileIsOneErrorLineNamingTheAbsolutePath) {
    const std::string previous = currentDirectory();
    // The relative path resolves against the temp dir, and the working directory is restored
    // before any check.
    setCurrentDirectory(m_dir.path());
    const auto loaded = load("data/music/nothing-here.ogg");
    setCurrentDirectory(previous);
    EXPECT_FALSE(loaded->result);
    // The one stderr line carries the absolute path, the temp dir joined with the relative name,
    // and stdout stays empty.
    EXPECT_EQ(loaded->err,
              "## ERRR: can't read music file \"" + m_dir.path() + "/data/music/nothing-here.ogg\"\n");
    EXPECT_EQ(loaded->out, "");
}

TEST_F(SoundModuleTest, SpectrumSizesOtherThanPowersOfTwoFrom128To8192AreRefused) {
    const std::string path = m_dir.file("music.ogg");
    ASSERT_TRUE(writeBytes(path, makeSineOgg(1.0, 440.0, 0.5f, 44100, 2)));
    const auto loaded = load(path);
    // 100 is not a power of two, 16384 lies above 8192, 64 below 128, and 0 and -128 are not
    // positive; each logs once and the destination must keep every 7.0.
    for (int32_t size : {100, 16384, 64, 0, -128}) {
        SCOPED_TRACE(size);
        std::vector<float> destination(16384, 7.0f);
        testing::internal::CaptureStderr();
        loaded->player.fetchSpectrum(destination.data(), &size, true);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "## ERRR: fft-window must be 2^n\n");
        EXPECT_EQ(destination, std::vector<float>(16384, 7.0f));
    }
    // The destination has one slot beyond size; that slot must keep its 7.0 while every written
    // magnitude is 0.
    for (int32_t size : {128, 1024, 8192}) {
        SCOPED_TRACE(size);
        std::vector<float> destination(static_cast<size_t>(size) + 1, 7.0f);
        loaded->player.fetchSpectrum(destination.data(), &size, false);
        // Exactly `size` magnitudes written (paused at 0: silence), nothing past them.
        EXPECT_EQ(destination[0], 0.0f);
        EXPECT_EQ(destination[static_cast<size_t>(size) - 1], 0.0f);
        EXPECT_EQ(destination[static_cast<size_t>(size)], 7.0f);
    }
}

TEST_F(SoundModuleTest, CheckBassErrorIsSilentWithoutAnError) {
    audio_GetInfo(nullptr); // leaves ILLPARAM as the last error
    testing::internal::CaptureStderr();
    // checkBassError reports only a nonzero last error, here code 20 ILLPARAM. The successful
    // GetInfo clears it, so the second call prints nothing.
    cSoundModule_bass::checkBassError("in a test");
    audio_GetVersion();
    AudioInfo info;
    audio_GetInfo(&info);
    cSoundModule_bass::checkBassError("after success");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "# ERRR: whoops, bass failed in a test. Errorcode: 20 BASS_ERROR_ILLPARAM\n");
}

TEST(BassErrorName, KnownCodesHaveTheirNamesAndOthersAreUnknown) {
    struct Case {
        int code;
        const char* name;
    };
    // Codes 10, 26, 47 and -1 have no name and map to BASS_ERROR_UNKNOWN.
    const Case cases[] = {
        {0, "BASS_OK"},           {3, "BASS_ERROR_DRIVER"},  {8, "BASS_ERROR_INIT"},
        {41, "BASS_ERROR_FILEFORM"}, {46, "BASS_ERROR_BUSY"}, {10, "BASS_ERROR_UNKNOWN"},
        {26, "BASS_ERROR_UNKNOWN"}, {47, "BASS_ERROR_UNKNOWN"}, {-1, "BASS_ERROR_UNKNOWN"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_STREQ(bassErrorName(c.code), c.name);
    }
}

TEST(SoundModuleDeathTest, NoAudioDeviceEndsTheProcessWithCodeZero) {
    // The threadsafe style re-runs the test binary for the child, so the device threads of the
    // parent process do not affect it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The driver variable is changed only inside the child. Init must exit with code 0 after
    // printing the driver error.
    EXPECT_EXIT(
        {
            setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
            cSoundModule_bass player;
            player.init(nullptr);
        },
        testing::ExitedWithCode(0), "## ERRR: bass: Error\\(3\\): Can't initialize device");
}

} // namespace
