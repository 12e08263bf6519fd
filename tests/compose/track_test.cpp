// The show's music file as the data build made it, decoded three ways: by our audio layer (as the
// show plays it), by libvorbisfile and by the reference decoder oggdec. All agree on its length,
// which the show's end mark must fit in; no 16-bit sample clips; and the phrase levels follow the
// plan: loud drops, the second one the loudest, quiet intro and break.
#include "contract/showGrid.h"
#include "sound/audioLayer.h"

#include "support/cTempDir.h"

#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

constexpr double kPhraseSeconds = 8 * showGrid::kBarSeconds;

std::vector<uint8_t> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

uint32_t little32(const uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

struct Wav {
    int channels = 0;
    int rate = 0;
    std::vector<int16_t> samples;
};

// A 16-bit PCM WAV file as oggdec writes it.
bool parseWav(const std::vector<uint8_t>& bytes, Wav* wav) {
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
        return false;
    }
    size_t at = 12;
    bool format = false;
    while (at + 8 <= bytes.size()) {
        const uint32_t size = little32(bytes.data() + at + 4);
        const uint8_t* body = bytes.data() + at + 8;
        if (size > bytes.size() - at - 8) {
            return false;
        }
        if (std::memcmp(bytes.data() + at, "fmt ", 4) == 0 && size >= 16) {
            wav->channels = body[2] | (body[3] << 8);
            wav->rate = static_cast<int>(little32(body + 4));
            format = (body[14] | (body[15] << 8)) == 16;
        } else if (std::memcmp(bytes.data() + at, "data", 4) == 0 && format) {
            wav->samples.resize(size / 2);
            std::memcpy(wav->samples.data(), body, wav->samples.size() * 2);
            return true;
        }
        at += 8 + size + (size & 1);
    }
    return false;
}

struct PhraseLevel {
    double sumOfSquares = 0.0;
    int64_t samples = 0;
    double rmsDb() const { return 10.0 * std::log10(sumOfSquares / static_cast<double>(samples) + 1e-30); }
};

class ShowTrack : public testing::Test {
protected:
    static void SetUpTestSuite() { s_bytes = new std::vector<uint8_t>(readBytes(FERROLUX_MUSIC_FILE)); }
    static void TearDownTestSuite() { delete s_bytes; }

    static const std::vector<uint8_t>& bytes() { return *s_bytes; }
    static std::vector<uint8_t>* s_bytes;
};

std::vector<uint8_t>* ShowTrack::s_bytes = nullptr;

TEST_F(ShowTrack, DecodersAgreeOnALengthThatHoldsTheShow) {
    ASSERT_FALSE(bytes().empty()) << "no music at " << FERROLUX_MUSIC_FILE << ": build the data first";

    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_TRUE(audio_Init(1, 44100, 0, nullptr, nullptr)) << audio_GetDriverError();
    const AudioHandle handle = audio_StreamCreateFile(true, bytes().data(), 0, bytes().size(), 0);
    ASSERT_NE(handle, 0u) << audio_ErrorGetCode();
    const uint64_t layerBytes = audio_ChannelGetLength(handle, AUDIO_POS_BYTE);
    const double seconds = audio_ChannelBytes2Seconds(handle, layerBytes);
    audio_Free();
    EXPECT_GE(seconds, 171.2);
    EXPECT_LE(seconds, 172.0);
    EXPECT_LT(171.0, seconds); // the show's end mark comes before the stream ends

    cTempDir dir;
    const std::string command =
        std::string(FERROLUX_OGGDEC) + " -Q -o '" + dir.file("track.wav") + "' '" + FERROLUX_MUSIC_FILE + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    Wav wav;
    ASSERT_TRUE(parseWav(readBytes(dir.file("track.wav")), &wav));
    EXPECT_EQ(wav.rate, 44100);
    EXPECT_EQ(wav.channels, 2);
    EXPECT_EQ(static_cast<uint64_t>(wav.samples.size()) * 2, layerBytes);

    // No sample at full scale in the 16-bit decode; the peak stays under -0.3 dBFS.
    int peak = 0;
    for (const int16_t s : wav.samples) {
        peak = std::max(peak, std::abs(static_cast<int>(s)));
    }
    EXPECT_LT(peak, 32767);
    EXPECT_LT(20.0 * std::log10(peak / 32768.0), -0.3);
}

TEST_F(ShowTrack, PhraseLevelsFollowThePlan) {
    OggVorbis_File decoder;
    FILE* file = std::fopen(FERROLUX_MUSIC_FILE, "rb");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(ov_open_callbacks(file, &decoder, nullptr, 0, OV_CALLBACKS_DEFAULT), 0);
    std::vector<PhraseLevel> phrases;
    int64_t frame = 0;
    for (;;) {
        float** pcm = nullptr;
        int link = 0;
        const long frames = ov_read_float(&decoder, &pcm, 4096, &link);
        ASSERT_GE(frames, 0);
        if (frames == 0) {
            break;
        }
        for (long i = 0; i < frames; ++i, ++frame) {
            const auto phrase = static_cast<size_t>(static_cast<double>(frame) / 44100.0 / kPhraseSeconds);
            phrases.resize(std::max(phrases.size(), phrase + 1));
            for (int c = 0; c < 2; ++c) {
                phrases[phrase].sumOfSquares += static_cast<double>(pcm[c][i]) * pcm[c][i];
                ++phrases[phrase].samples;
            }
        }
    }
    ov_clear(&decoder);
    ASSERT_EQ(phrases.size(), 13u);

    // Phrase numbers from 1 as in the show's outline.
    auto rms = [&](int phrase) { return phrases[static_cast<size_t>(phrase - 1)].rmsDb(); };
    double quietestDrop = 0.0;
    for (const int drop : {3, 4, 9, 10}) {
        SCOPED_TRACE("drop phrase " + std::to_string(drop));
        EXPECT_GT(rms(drop), -13.0);
        EXPECT_LT(rms(drop), -9.0);
        quietestDrop = std::min(quietestDrop, rms(drop));
    }
    for (const int quiet : {1, 7, 12, 13}) {
        SCOPED_TRACE("quiet phrase " + std::to_string(quiet));
        EXPECT_LT(rms(quiet), quietestDrop - 5.0);
    }
    const double loudest = std::max(rms(9), rms(10));
    for (int phrase = 1; phrase <= 13; ++phrase) {
        if (phrase != 9 && phrase != 10) {
            EXPECT_LT(rms(phrase), loudest) << "phrase " << phrase << " is louder than the second drop";
        }
    }
}

} // namespace
