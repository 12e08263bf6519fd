// The decoded track of an offline render: spectra at a music time (through the module input too),
// and WAV excerpts of exactly the frames asked for.
#include "sound/cDecodedMusic.h"

#include "contract/cModuleInput.h"
#include "support/cTempDir.h"
#include "support/testAudio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

constexpr int kRate = 44100;

class DecodedMusicTest : public testing::Test {
protected:
    // 2 s of 1000 Hz at amplitude 0.8 in stereo; an ASSERT failure in SetUp skips the test body.
    void SetUp() override { ASSERT_TRUE(m_music.decode(makeSineOgg(2.0, 1000.0, 0.8f, kRate, 2))); }
    // Bins are preset to -1 so unwritten entries can never win the max; the size is passed by
    // pointer.
    int peakBin(int64_t ms) {
        std::vector<float> bins(1024, -1.0f);
        const int32_t size = 1024;
        m_music.spectrumAt(ms, bins.data(), &size, false);
        return static_cast<int>(std::max_element(bins.begin(), bins.end()) - bins.begin());
    }
    cDecodedMusic m_music;
};

TEST_F(DecodedMusicTest, HoldsTheWholeTrack) {
    EXPECT_EQ(m_music.rate(), kRate);
    EXPECT_EQ(m_music.channels(), 2);
    // NEAR allows up to 2 frames either side of 2 * 44100 = 88200.
    EXPECT_NEAR(static_cast<double>(m_music.frames()), 2.0 * kRate, 2.0);
}

TEST_F(DecodedMusicTest, SpectrumIsOfTheSamplesEndingAtTheTimeAsked) {
    // 1000 Hz in an FFT of 2048 at 44.1 kHz: bin 46.4.
    EXPECT_EQ(peakBin(1000), 46);
    std::vector<float> bins(1024, -1.0f);
    const int32_t size = 1024;
    // Before the music starts and long after it ends there is only silence.
    for (const int64_t ms : {int64_t{0}, int64_t{10000}}) {
        SCOPED_TRACE(ms);
        m_music.spectrumAt(ms, bins.data(), &size, true);
        EXPECT_EQ(*std::max_element(bins.begin(), bins.end()), 0.0f);
    }
}

TEST_F(DecodedMusicTest, UnsupportedSizeLeavesTheDestinationAndLogs) {
    std::vector<float> bins(200, -1.0f);
    // 100 is not a power of two: one error line is logged and bins[0] keeps its -1.
    const int32_t size = 100;
    testing::internal::CaptureStderr();
    m_music.spectrumAt(1000, bins.data(), &size, false);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "## ERRR: fft-window must be 2^n\n");
    EXPECT_EQ(bins[0], -1.0f);
}

TEST_F(DecodedMusicTest, ModuleInputReadsTheSpectrumAtTheFramesTime) {
    cModuleInput input;
    input.setDecodedMusic(&m_music);
    // Bins 40 to 52 bracket bin 46 of the 1000 Hz sine; at frame time 0 the band reads exactly 0.
    input.beginFrame(0);
    EXPECT_EQ(input.getSpectrumBand(40, 52, 0.0f, 1024), 0.0f);
    // At frame time 1000 the band reads above 0.5, and getTimeMs reports the time given to
    // beginFrame.
    input.beginFrame(1000);
    EXPECT_GT(input.getSpectrumBand(40, 52, 0.0f, 1024), 0.5f);
    EXPECT_EQ(input.getTimeMs(), 1000);
}

TEST_F(DecodedMusicTest, WavExcerptHasExactlyTheFramesAskedFor) {
    cTempDir dir;
    const std::string path = dir.path() + "/part.wav";
    // Runs 100 frames past the end: those are written as silence.
    const int64_t first = m_music.frames() - 1000;
    ASSERT_TRUE(m_music.writeWav(path, first, 1100));
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // 44 header bytes plus 1100 frames * 4 bytes of 16-bit stereo; the last 400 bytes are the 100
    // silent frames.
    ASSERT_EQ(bytes.size(), 44u + 1100u * 4u);
    EXPECT_EQ(std::string(bytes.data(), 4), "RIFF");
    EXPECT_EQ(std::string(bytes.data() + 8, 8), "WAVEfmt ");
    EXPECT_TRUE(std::all_of(bytes.end() - 400, bytes.end(), [](char b) { return b == 0; }));
    // A path inside a folder that does not exist makes writeWav return false.
    EXPECT_FALSE(m_music.writeWav(dir.path() + "/no/such/folder/x.wav", 0, 10));
}

TEST(DecodedMusic, BytesThatAreNotVorbisAreRefused) {
    cDecodedMusic music;
    // Both an empty buffer and 1000 bytes of 0x4F are refused, and frames stays 0.
    EXPECT_FALSE(music.decode({}));
    EXPECT_FALSE(music.decode(std::vector<uint8_t>(1000, 0x4F)));
    EXPECT_EQ(music.frames(), 0);
}

} // namespace
