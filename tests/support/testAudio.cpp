// Test audio generation through the project's Vorbis writer.
#include "support/testAudio.h"

#include "vorbisWriter.h"

#include <cmath>
#include <fstream>
#include <numbers>

std::vector<uint8_t> makeSineOgg(double seconds, double hz, float amplitude, int rate, int channels) {
    const auto frames = static_cast<size_t>(std::llround(seconds * rate));
    std::vector<float> samples(frames * static_cast<size_t>(channels));
    for (size_t i = 0; i < frames; ++i) {
        const double v = amplitude * std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(i) / rate);
        for (int c = 0; c < channels; ++c) {
            samples[i * static_cast<size_t>(channels) + static_cast<size_t>(c)] = static_cast<float>(v);
        }
    }
    VorbisSettings settings;
    settings.rate = rate;
    settings.channels = channels;
    settings.quality = 0.3f;
    std::vector<uint8_t> bytes;
    std::string error;
    encodeVorbis(samples, settings, &bytes, &error);
    return bytes;
}

bool writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}
