// The whole music track decoded into memory, for rendering offline: the spectrum at any music time
// (what a live show would be hearing then) and a stretch of it as a WAV file for a video's sound.
// Decodes from the bytes of an Ogg Vorbis file with libvorbisfile; no audio device is involved.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class cSpectrumAnalyzer;

class cDecodedMusic {
public:
    cDecodedMusic();
    ~cDecodedMusic();
    cDecodedMusic(const cDecodedMusic&) = delete;
    cDecodedMusic& operator=(const cDecodedMusic&) = delete;

    // Decodes the whole file; false after one log line when it cannot be read or decoded.
    bool load(const std::string& path);
    bool decode(const std::vector<uint8_t>& oggBytes);

    int rate() const { return m_rate; }
    int channels() const { return m_channels; }
    int64_t frames() const { return m_channels > 0 ? static_cast<int64_t>(m_samples.size()) / m_channels : 0; }
    // The first sample frame at or after a music time.
    int64_t frameAtMs(int64_t ms) const { return m_rate > 0 ? (ms * m_rate + 999) / 1000 : 0; }

    // `*size` magnitudes (128 ... 8192) of the mono mix of the 2 * *size frames that end at `ms`,
    // scaled as the live spectrum is; frames before the start and past the end are silence. An
    // unsupported size logs the live player's line and leaves the destination unchanged.
    void spectrumAt(int64_t ms, float* destination, const int32_t* size, bool windowed);

    // Writes frames [first, first + count) as 16-bit PCM WAV (silence past the end); false after a
    // log line when the file cannot be written.
    bool writeWav(const std::string& path, int64_t first, int64_t count) const;

private:
    std::vector<int16_t> m_samples; // interleaved
    int m_rate = 0;
    int m_channels = 0;
    cSpectrumAnalyzer* m_analyzer = nullptr;
    std::vector<float> m_block;
};
