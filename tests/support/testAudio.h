// Test audio: Ogg Vorbis files of simple signals, made by the test itself.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A sine of `hz` at `amplitude`, the same in every channel; silence when amplitude is 0.
std::vector<uint8_t> makeSineOgg(double seconds, double hz, float amplitude, int rate, int channels);

bool writeBytes(const std::string& path, const std::vector<uint8_t>& bytes);
