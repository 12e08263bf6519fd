// Song rendering and encoding: the score is built for the whole arrangement every time, so a
// range of bars sees the same notes, seeds and gain curve as the full song. The encoded bytes are
// decoded again from memory to measure what a player will actually output.
#include "song.h"

#include "mixer.h"
#include "score.h"
#include "sound/vorbisMemory.h"
#include "vorbisWriter.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace {

// Treats tiny numbers as zero while it lives: decaying filter and reverb states otherwise reach
// denormal numbers, which are exact but many times slower on x86. The result is the same on every run.
class FlushDenormals {
public:
    FlushDenormals() {
#if defined(__SSE__)
        m_saved = _mm_getcsr();
        _mm_setcsr(m_saved | 0x8040); // flush to zero, denormals are zero
#endif
    }
    ~FlushDenormals() {
#if defined(__SSE__)
        _mm_setcsr(m_saved);
#endif
    }
    FlushDenormals(const FlushDenormals&) = delete;
    FlushDenormals& operator=(const FlushDenormals&) = delete;

private:
    unsigned int m_saved = 0;
};

} // namespace

SongAudio renderSongBars(const Arrangement& arrangement, int firstBar, int lastBar,
                         const std::function<void(int bar)>& onBar) {
    const FlushDenormals flush;
    const Score score = buildScore(arrangement, static_cast<float>(kSongRate));
    firstBar = std::clamp(firstBar, 1, std::max(score.bars, 1));
    lastBar = std::clamp(lastBar, firstBar, std::max(score.bars, 1));
    const int64_t from = score.frameOfBar(firstBar);
    const int64_t to = lastBar >= score.bars ? score.frames : score.frameOfBar(lastBar + 1);
    MixResult mix = mixScore(score, from, to, onBar);
    SongAudio audio;
    audio.interleaved = std::move(mix.interleaved);
    audio.limiter = mix.limiter;
    return audio;
}

bool decodedPeakOf(const std::vector<uint8_t>& bytes, float* peak) {
    VorbisMemoryFile file{bytes.data(), bytes.size(), 0};
    OggVorbis_File decoder;
    if (openVorbisMemory(&file, &decoder) != 0) {
        return false;
    }
    const vorbis_info* info = ov_info(&decoder, -1);
    const int channels = info == nullptr ? 0 : info->channels;
    float highest = 0.0f;
    bool ok = channels > 0;
    while (ok) {
        float** pcm = nullptr;
        int link = 0;
        const long frames = ov_read_float(&decoder, &pcm, 4096, &link);
        if (frames == 0) {
            break;
        }
        if (frames < 0) {
            ok = false;
            break;
        }
        for (int c = 0; c < channels; ++c) {
            for (long i = 0; i < frames; ++i) {
                highest = std::max(highest, std::fabs(pcm[c][i]));
            }
        }
    }
    ov_clear(&decoder);
    *peak = highest;
    return ok;
}

bool encodeSong(const SongAudio& audio, EncodedSong* encoded, std::string* error) {
    VorbisSettings settings;
    settings.rate = kSongRate;
    settings.channels = kSongChannels;
    settings.quality = kSongQuality;
    constexpr int kMaxPasses = 4;
    encoded->gain = 1.0f;
    std::vector<float> scaled;
    for (encoded->passes = 1; encoded->passes <= kMaxPasses; ++encoded->passes) {
        const std::vector<float>* input = &audio.interleaved;
        if (encoded->gain != 1.0f) {
            scaled = audio.interleaved;
            for (float& sample : scaled) {
                sample *= encoded->gain;
            }
            input = &scaled;
        }
        if (!encodeVorbis(*input, settings, &encoded->bytes, error)) {
            return false;
        }
        if (!decodedPeakOf(encoded->bytes, &encoded->decodedPeak)) {
            *error = "the encoded audio does not decode";
            return false;
        }
        if (encoded->decodedPeak <= kDecodedCeiling) {
            return true;
        }
        // Peaks scale with the input nearly in proportion; aim a little lower than the ceiling.
        encoded->gain *= kDecodedCeiling / encoded->decodedPeak * 0.97f;
    }
    *error = "the decoded peak stays above the ceiling after " + std::to_string(kMaxPasses) + " encodings";
    return false;
}

