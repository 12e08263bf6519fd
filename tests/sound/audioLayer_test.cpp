// The audio layer on SDL's dummy device (which consumes samples at roughly the real-time rate):
// lengths and conversions, a position that follows playback smoothly and stands still while paused,
// volume, spectra of what is heard, resampled streams and bad input.
#include "sound/audioLayer.h"

#include "support/testAudio.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

// Output rate handed to audio_Init and used for most test streams; the configuration test expects
// the device to report exactly this rate back.
constexpr int kRate = 44100;
// A bin centre for a 2048-point FFT (1024 magnitudes): 93 * 44100 / 2048 Hz.
constexpr int kSineBin = 93;
// Evaluated in double, so this is about 2002.59 Hz. A sine exactly on a bin centre leaks into no
// other bin without a window, so the peak lands on bin 93 and its height equals the amplitude.
constexpr double kSineHz = kSineBin * 44100.0 / 2048.0;

// The steady clock is used so clock adjustments during a run cannot skew elapsed times; the result
// is in fractional seconds.
double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

class AudioLayerTest : public testing::Test {
protected:
    // The driver variable must be set before audio_Init so SDL opens the dummy device. Init runs
    // once for the suite and the device is shared, so each test inherits whether output was left
    // started or paused.
    static void SetUpTestSuite() {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        ASSERT_TRUE(audio_Init(1, kRate, AUDIO_DEVICE_LATENCY, nullptr, nullptr)) << audio_GetDriverError();
    }
    // Freed once, after the last test of the suite.
    static void TearDownTestSuite() { audio_Free(); }

    // A playing stream over bytes the test keeps alive; output starts paused.
    AudioHandle openPaused(const std::vector<uint8_t>& bytes) {
        // EXPECT rather than ASSERT is used in this helper because gtest's ASSERT macros only
        // compile in functions returning void; a failure is still recorded and the handle,
        // possibly 0, is returned.
        const AudioHandle handle = audio_StreamCreateFile(true, bytes.data(), 0, bytes.size(), 0);
        EXPECT_NE(handle, 0u) << audio_ErrorGetCode();
        // The update fills the stream's pre-buffer before play. The final pause holds output
        // whatever state an earlier test left it in.
        EXPECT_TRUE(audio_ChannelUpdate(handle, 0));
        EXPECT_TRUE(audio_ChannelPlay(handle, true));
        EXPECT_TRUE(audio_Pause());
        return handle;
    }

    // Starts output, lets it run for a second and checks the stream moved with wall time. The dummy
    // device runs at 0.93 to 1.07 of wall time; the bounds also allow for start-up and for a loaded
    // machine stalling the device thread (it then delivers late, never early).
    void playForASecond(AudioHandle handle) {
        // The start time is taken before audio_Start so device start-up counts into elapsed. With
        // elapsed near 1.0 s the stream must have played more than 0.5 s and less than 1.2 s.
        const auto start = std::chrono::steady_clock::now();
        ASSERT_TRUE(audio_Start());
        sleepMs(1000);
        // Position is read before elapsed is measured, so elapsed always covers at least the time
        // the position could reflect.
        const double played = positionSeconds(handle);
        const double elapsed = secondsSince(start);
        EXPECT_GT(played, elapsed * 0.6 - 0.1);
        EXPECT_LT(played, elapsed * 1.2);
    }

    double positionSeconds(AudioHandle handle) {
        // Converting through the handle's own format makes the helper valid for streams at any
        // rate or channel count.
        return audio_ChannelBytes2Seconds(handle, audio_ChannelGetPosition(handle, AUDIO_POS_BYTE));
    }
};

TEST_F(AudioLayerTest, LengthAndConversionAreInBytesOf16BitFramesAtTheStreamsRate) {
    struct Case {
        int rate;
        int channels;
        double seconds;
    };
    // Expected byte lengths: 44100*2.5 = 110250 frames * 2 channels * 2 bytes = 441000; 22050 mono
    // for 1 s = 44100; 48000 stereo for 0.5 s = 96000.
    for (const Case c : {Case{44100, 2, 2.5}, Case{22050, 1, 1.0}, Case{48000, 2, 0.5}}) {
        SCOPED_TRACE(std::to_string(c.rate) + " Hz, " + std::to_string(c.channels) + " channels");
        const std::vector<uint8_t> bytes = makeSineOgg(c.seconds, 440.0, 0.5f, c.rate, c.channels);
        const AudioHandle handle = audio_StreamCreateFile(true, bytes.data(), 0, bytes.size(), 0);
        ASSERT_NE(handle, 0u);
        const uint64_t length = audio_ChannelGetLength(handle, AUDIO_POS_BYTE);
        // Frames are truncated to a whole number before being scaled by channels and the 2 bytes
        // of a 16-bit sample.
        EXPECT_EQ(length, static_cast<uint64_t>(c.seconds * c.rate) * c.channels * 2);
        // DOUBLE_EQ allows only a few ULPs, so the conversion must divide back exactly, e.g.
        // 441000 / (44100 * 4) = 2.5.
        EXPECT_DOUBLE_EQ(audio_ChannelBytes2Seconds(handle, length), c.seconds);
        EXPECT_DOUBLE_EQ(audio_ChannelBytes2Seconds(handle, 0), 0.0);
    }
}

TEST_F(AudioLayerTest, PositionFollowsPlaybackAndStandsStillWhilePaused) {
    const std::vector<uint8_t> bytes = makeSineOgg(6.0, 440.0, 0.5f, kRate, 2);
    const AudioHandle handle = openPaused(bytes);
    // While output is paused for 200 ms the byte position must stay at exactly 0, not merely near
    // it.
    sleepMs(200);
    EXPECT_EQ(audio_ChannelGetPosition(handle, AUDIO_POS_BYTE), 0u) << "paused output must not advance";

    playForASecond(handle);

    ASSERT_TRUE(audio_Pause());
    // Exact equality below: a paused stream must not move by even one byte over 300 ms.
    const uint64_t atPause = audio_ChannelGetPosition(handle, AUDIO_POS_BYTE);
    sleepMs(300);
    EXPECT_EQ(audio_ChannelGetPosition(handle, AUDIO_POS_BYTE), atPause);

    ASSERT_TRUE(audio_Start());
    sleepMs(300);
    // After the restart the position must pass the value it held at the pause.
    EXPECT_GT(audio_ChannelGetPosition(handle, AUDIO_POS_BYTE), atPause);
}

TEST_F(AudioLayerTest, StartingAFreshStreamFromTheStartKeepsItsPreBuffer) {
    ASSERT_TRUE(audio_Pause()); // nothing is handed out while the buffer is looked at
    const std::vector<uint8_t> bytes = makeSineOgg(4.0, 440.0, 0.5f, kRate, 2);
    const AudioHandle handle = audio_StreamCreateFile(true, bytes.data(), 0, bytes.size(), 0);
    ASSERT_NE(handle, 0u);
    // Before any update nothing has been decoded, so 0 bytes are available.
    EXPECT_EQ(audio_ChannelGetData(handle, nullptr, AUDIO_DATA_AVAILABLE), 0);
    ASSERT_TRUE(audio_ChannelUpdate(handle, 0));
    const int32_t buffered = audio_ChannelGetData(handle, nullptr, AUDIO_DATA_AVAILABLE);
    // The default buffer is 500 ms: at least that much of 16-bit stereo at the stream's rate.
    EXPECT_GE(buffered, kRate / 2 * 4);
    // A play with restart, issued right after the update, must not throw away the decoded
    // pre-buffer.
    ASSERT_TRUE(audio_ChannelPlay(handle, true));
    EXPECT_EQ(audio_ChannelGetData(handle, nullptr, AUDIO_DATA_AVAILABLE), buffered)
        << "a restart at position 0 with nothing played keeps what was decoded";
    EXPECT_EQ(audio_ChannelGetPosition(handle, AUDIO_POS_BYTE), 0u);

    // Once something was played, a restart does go back to the start.
    ASSERT_TRUE(audio_Start());
    // 300 ms of playback guarantees something was played, so the restart that follows must rewind.
    sleepMs(300);
    ASSERT_TRUE(audio_Pause());
    EXPECT_GT(audio_ChannelGetPosition(handle, AUDIO_POS_BYTE), 0u);
    ASSERT_TRUE(audio_ChannelPlay(handle, true));
    // After that rewind the position is 0 again and the buffer is emptied, so 0 bytes are
    // available.
    EXPECT_EQ(audio_ChannelGetPosition(handle, AUDIO_POS_BYTE), 0u);
    EXPECT_EQ(audio_ChannelGetData(handle, nullptr, AUDIO_DATA_AVAILABLE), 0);
    // A handle 100 past this one is expected to name no stream and must read -1.
    EXPECT_EQ(audio_ChannelGetData(handle + 100, nullptr, AUDIO_DATA_AVAILABLE), -1);
}

TEST_F(AudioLayerTest, PositionIsSmoothAndNeverGoesBackwards) {
    const std::vector<uint8_t> bytes = makeSineOgg(3.0, 440.0, 0.5f, kRate, 2);
    const AudioHandle handle = openPaused(bytes);
    ASSERT_TRUE(audio_Start());
    // 100 ms lets the device begin consuming before smoothness is sampled.
    sleepMs(100);
    // 44100 frames * 4 bytes / 1000 = 176.4 bytes per millisecond of 16-bit stereo.
    const double bytesPerMs = kRate * 4 / 1000.0;
    uint64_t previous = audio_ChannelGetPosition(handle, AUDIO_POS_BYTE);
    auto previousTime = std::chrono::steady_clock::now();
    double worstExcessMs = 0.0;
    // 500 reads roughly 1 ms apart, about half a second or more of playback.
    for (int i = 0; i < 500; ++i) {
        sleepMs(1);
        const uint64_t now = audio_ChannelGetPosition(handle, AUDIO_POS_BYTE);
        const auto nowTime = std::chrono::steady_clock::now();
        // ASSERT ends the test at the first backwards step rather than reporting every later one.
        ASSERT_GE(now, previous);
        // How far the position moved beyond the wall time between the two reads: a position that
        // steps by whole device buffers (23 ms) shows here, while a stall of the test itself does not.
        const double stepMs = static_cast<double>(now - previous) / bytesPerMs;
        const double elapsedMs = std::chrono::duration<double, std::milli>(nowTime - previousTime).count();
        worstExcessMs = std::max(worstExcessMs, stepMs - elapsedMs);
        previous = now;
        previousTime = nowTime;
    }
    // A position stepping by 23 ms device buffers would show an excess near 22 ms; 6 ms allows
    // only timer jitter.
    EXPECT_LE(worstExcessMs, 6.0);
    // Leaves output paused, since the device is shared with the tests that follow.
    audio_Pause();
}

TEST_F(AudioLayerTest, MutedStreamKeepsAdvancingAndVolumeIsExact) {
    const std::vector<uint8_t> bytes = makeSineOgg(3.0, 440.0, 0.5f, kRate, 2);
    const AudioHandle handle = openPaused(bytes);
    // Volume is set to 0 before output starts; the position must still advance while nothing is
    // audible.
    ASSERT_TRUE(audio_ChannelSetAttribute(handle, AUDIO_ATTRIB_VOL, 0.0f));
    ASSERT_TRUE(audio_Start());
    sleepMs(300);
    const uint64_t first = audio_ChannelGetPosition(handle, AUDIO_POS_BYTE);
    sleepMs(300);
    EXPECT_GT(audio_ChannelGetPosition(handle, AUDIO_POS_BYTE), first);

    // Preset to -1 so a Get that wrote nothing would fail the comparison below.
    float volume = -1.0f;
    ASSERT_TRUE(audio_ChannelSetAttribute(handle, AUDIO_ATTRIB_VOL, 1.0f));
    ASSERT_TRUE(audio_ChannelGetAttribute(handle, AUDIO_ATTRIB_VOL, &volume));
    // Exact float equality: the stored volume must come back unchanged.
    EXPECT_EQ(volume, 1.0f);
    // A negative volume is refused and the last error becomes ILLPARAM.
    EXPECT_FALSE(audio_ChannelSetAttribute(handle, AUDIO_ATTRIB_VOL, -0.5f));
    EXPECT_EQ(audio_ErrorGetCode(), AUDIO_ERROR_ILLPARAM);
    audio_Pause();
}

TEST_F(AudioLayerTest, SpectrumOfAPlayingSinePeaksAtItsBin) {
    const std::vector<uint8_t> bytes = makeSineOgg(3.0, kSineHz, 0.8f, kRate, 2);
    const AudioHandle handle = openPaused(bytes);
    ASSERT_TRUE(audio_Start());
    // 400 ms of playback fills the 2048-sample window, about 46 ms, with audio that has been
    // heard.
    sleepMs(400);
    for (const bool windowed : {true, false}) {
        SCOPED_TRACE(windowed ? "windowed" : "no window");
        std::vector<float> magnitudes(1024, -1.0f);
        // The windowed case adds no flag; only the unwindowed case adds AUDIO_DATA_FFT_NOWINDOW.
        const uint32_t flags = AUDIO_DATA_FFT2048 | AUDIO_DATA_FLOAT | (windowed ? 0 : AUDIO_DATA_FFT_NOWINDOW);
        // The return is a byte count: 1024 floats * 4 bytes = 4096.
        ASSERT_EQ(audio_ChannelGetData(handle, magnitudes.data(), flags), 1024 * 4);
        const auto peak = std::max_element(magnitudes.begin(), magnitudes.end()) - magnitudes.begin();
        EXPECT_EQ(peak, kSineBin);
        // Amplitude 0.8 of full scale: 0.8 without a window, 0.4 with the Hann window.
        EXPECT_NEAR(magnitudes[kSineBin], windowed ? 0.4 : 0.8, 0.08);
    }
    audio_Pause();
}

TEST_F(AudioLayerTest, SpectrumBeforePlaybackIsSilence) {
    const std::vector<uint8_t> bytes = makeSineOgg(1.0, kSineHz, 0.8f, kRate, 2);
    const AudioHandle handle = openPaused(bytes);
    // Preset to -1 so any magnitude left unwritten would fail the zero check.
    std::vector<float> magnitudes(128, -1.0f);
    // A 256-point FFT yields 128 magnitudes, 512 bytes. The pre-buffer already holds decoded sine,
    // yet the spectrum is of what was heard, which is nothing.
    ASSERT_EQ(audio_ChannelGetData(handle, magnitudes.data(), AUDIO_DATA_FFT256 | AUDIO_DATA_FLOAT), 128 * 4);
    for (float m : magnitudes) {
        EXPECT_EQ(m, 0.0f);
    }
}

TEST_F(AudioLayerTest, ResampledStreamPlaysAtItsOwnRate) {
    // A 22050 Hz mono stream on the 44100 Hz device. Position seconds use the stream's own rate,
    // so consumption at the device rate would read about 2 s after 1 s and fail the 1.2 bound.
    const std::vector<uint8_t> bytes = makeSineOgg(4.0, 440.0, 0.5f, 22050, 1);
    const AudioHandle handle = openPaused(bytes);
    playForASecond(handle);
    audio_Pause();
}

TEST_F(AudioLayerTest, PositionStopsAtTheEndOfTheStream) {
    // 0.3 s is 13230 frames, 52920 bytes, which runs out well inside the 900 ms wait.
    const std::vector<uint8_t> bytes = makeSineOgg(0.3, 440.0, 0.5f, kRate, 2);
    const AudioHandle handle = openPaused(bytes);
    ASSERT_TRUE(audio_Start());
    sleepMs(900);
    const uint64_t length = audio_ChannelGetLength(handle, AUDIO_POS_BYTE);
    // The position must equal the length exactly; it stops at the end and does not run on.
    EXPECT_EQ(audio_ChannelGetPosition(handle, AUDIO_POS_BYTE), length);
    audio_Pause();
}

TEST_F(AudioLayerTest, RejectsDataThatIsNotOggVorbis) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<uint8_t> truncated = makeSineOgg(1.0, 440.0, 0.5f, kRate, 2);
    // 100 bytes cut the stream off inside its headers.
    truncated.resize(100);
    const Case cases[] = {
        {"text", std::vector<uint8_t>{'n', 'o', 't', ' ', 'o', 'g', 'g'}},
        {"zeros", std::vector<uint8_t>(4096, 0)},
        {"truncated headers", truncated},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case must return handle 0 and leave FILEFORM as the last error code.
        EXPECT_EQ(audio_StreamCreateFile(true, c.bytes.data(), 0, c.bytes.size(), 0), 0u);
        EXPECT_EQ(audio_ErrorGetCode(), AUDIO_ERROR_FILEFORM);
    }
}

TEST_F(AudioLayerTest, CallsOnAMissingChannelFailWithAHandleError) {
    // Handle 0 names no stream: the position is AUDIO_INVALID_POSITION and the error is HANDLE.
    EXPECT_EQ(audio_ChannelGetPosition(0, AUDIO_POS_BYTE), AUDIO_INVALID_POSITION);
    EXPECT_EQ(audio_ErrorGetCode(), AUDIO_ERROR_HANDLE);
    // Any negative value counts as the failure result of the conversion on a bad handle.
    EXPECT_LT(audio_ChannelBytes2Seconds(0, 1000), 0.0);
    EXPECT_FALSE(audio_ChannelUpdate(12345, 0));
    EXPECT_EQ(audio_ErrorGetCode(), AUDIO_ERROR_HANDLE);
    float buffer[128];
    // Fetching data on handle 0 reads -1 whatever the flags.
    EXPECT_EQ(audio_ChannelGetData(0, buffer, AUDIO_DATA_FFT256), -1);
}

TEST_F(AudioLayerTest, ConfigurationIsCheckedAndInitIsOnce) {
    // 15 is accepted and read back; 1000 is refused with ILLPARAM.
    EXPECT_TRUE(audio_SetConfig(AUDIO_CONFIG_UPDATEPERIOD, 15));
    EXPECT_EQ(audio_GetConfig(AUDIO_CONFIG_UPDATEPERIOD), 15);
    EXPECT_FALSE(audio_SetConfig(AUDIO_CONFIG_UPDATEPERIOD, 1000));
    EXPECT_EQ(audio_ErrorGetCode(), AUDIO_ERROR_ILLPARAM);
    // A negative thread count is refused, and an unknown option number reads -1.
    EXPECT_FALSE(audio_SetConfig(AUDIO_CONFIG_UPDATETHREADS, -1));
    EXPECT_EQ(audio_GetConfig(12345), -1);

    AudioInfo info;
    ASSERT_TRUE(audio_GetInfo(&info));
    // The device reports a nonzero minimum buffer, a latency of at least that buffer, and the rate
    // given to Init.
    EXPECT_GT(info.minbuf, 0u);
    EXPECT_GE(info.latency, info.minbuf);
    EXPECT_EQ(info.freq, 44100u);

    // A second Init while the device is open fails with ALREADY.
    EXPECT_FALSE(audio_Init(1, kRate, 0, nullptr, nullptr));
    EXPECT_EQ(audio_ErrorGetCode(), AUDIO_ERROR_ALREADY);
    // The upper 16 bits of the version word must equal AUDIO_VERSION.
    EXPECT_EQ(audio_GetVersion() >> 16, AUDIO_VERSION);
}

} // namespace
