// Ogg Vorbis encoding of generated audio with libvorbisenc, deterministic for the same input:
// the Ogg serial number is fixed, so two runs give identical bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct VorbisSettings {
    int rate = 44100;
    int channels = 2;
    float quality = 0.5f; // VBR quality, -0.1 ... 1.0
};

// Encodes interleaved float frames in [-1, 1] into the bytes of an Ogg Vorbis file.
bool encodeVorbis(const std::vector<float>& interleaved, const VorbisSettings& settings,
                  std::vector<uint8_t>* out, std::string* error);

// Encodes and writes the file; the file is replaced only when encoding succeeded.
bool writeVorbisFile(const std::string& path, const std::vector<float>& interleaved,
                     const VorbisSettings& settings, std::string* error);
