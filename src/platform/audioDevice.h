// The audio output device and a sample-format converter, over SDL2 audio.
// One device per process, float samples, interleaved; the callback runs on the device's own
// thread and must not block for long.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// Fills `frames` interleaved frames of `channels` floats into out.
using AudioCallback = void (*)(void* user, float* out, int frames);

struct AudioDeviceInfo {
    int rate = 0;
    int channels = 0;
    int bufferFrames = 0; // frames the device asks for per callback
};

// Opens the default output device at the given rate and channel count. The device starts paused.
bool openAudioDevice(int rate, int channels, AudioCallback callback, void* user, AudioDeviceInfo* info,
                     std::string* error);
void pauseAudioDevice(bool pause);
void closeAudioDevice();

// Converts interleaved signed 16-bit frames of one rate and channel count into interleaved float
// frames of another; keeps what it was given until it is read out.
class cAudioConverter {
public:
    cAudioConverter() = default;
    ~cAudioConverter();
    cAudioConverter(const cAudioConverter&) = delete;
    cAudioConverter& operator=(const cAudioConverter&) = delete;

    bool open(int srcRate, int srcChannels, int dstRate, int dstChannels, std::string* error);
    bool put(const int16_t* frames, int count);
    // Marks the end of the input so that what the resampler still holds can be read out.
    void flush();
    void clear();
    // Reads up to `count` output frames; returns how many were read.
    int get(float* out, int count);
    int availableFrames() const;

private:
    void* m_stream = nullptr;
    int m_srcChannels = 0;
    int m_dstChannels = 0;
};

} // namespace platform
