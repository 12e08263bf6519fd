// Decoding the show's music for the tools, the way the player decodes it: whole files read into
// memory and decoded with libvorbisfile from there. Whatever the bytes, a file that does not decode
// gives false and one reason.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct StreamFormat {
    int rate = 0;
    int channels = 0;
};

// Receives decoded frames: one pointer per channel, `frames` samples each.
using FrameSink = std::function<void(float* const* channels, int frames)>;

// Decodes a whole Ogg Vorbis file into `sink`. `onFormat` sees the format before any frames and
// may refuse it by returning false (its error is then the one reported).
bool decodeFile(const std::string& path, const std::function<bool(const StreamFormat&, std::string*)>& onFormat,
                const FrameSink& sink, std::string* error);

// The whole file mixed down to one channel: about 25 minutes at 44.1 kHz at most.
struct MonoSignal {
    std::vector<float> samples;
    int rate = 0;

    double lengthMs() const { return rate > 0 ? samples.size() * 1000.0 / rate : 0.0; }
};
constexpr int64_t kMaxMonoFrames = int64_t{1} << 26;

// Decodes and mixes down a file; on failure returns false with the reason (a longer file than
// kMaxMonoFrames is one).
bool decodeMono(const std::string& path, MonoSignal* signal, std::string* error);
