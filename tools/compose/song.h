// The song from its arrangement: the one entry point the generator and the tests share, so a few
// bars rendered in a test go through exactly the code the full track does; and its encoding, which
// checks the decoded result against the peak ceiling the show's track must keep.
#pragma once

#include "arrangement.h"
#include "limiter.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

constexpr int kSongRate = 44100;
constexpr int kSongChannels = 2;
constexpr float kSongQuality = 0.5f;
// The highest decoded sample the encoded track may have: -0.6 dBFS.
constexpr float kDecodedCeiling = 0.933f;

struct SongAudio {
    std::vector<float> interleaved; // stereo frames at kSongRate
    LimiterReport limiter;
};

// Renders bars firstBar ... lastBar (from 1, inclusive); when lastBar is the song's last bar the render
// runs on to the song's length. onBar is told each bar as its synthesis starts.
SongAudio renderSongBars(const Arrangement& arrangement, int firstBar, int lastBar,
                         const std::function<void(int bar)>& onBar);

struct EncodedSong {
    std::vector<uint8_t> bytes; // an Ogg Vorbis file
    float decodedPeak = 0.0f;   // its highest decoded sample
    float gain = 1.0f;          // the gain the audio was encoded at
    int passes = 0;             // encodings it took
};

// Encodes at kSongQuality. Lossy coding puts peaks of its own on top of the limiter's ceiling (most
// where the two channels carry different treble); when the decoded peak passes kDecodedCeiling the
// audio is turned down by the excess and encoded again.
bool encodeSong(const SongAudio& audio, EncodedSong* encoded, std::string* error);

// The highest absolute sample of decoded Ogg Vorbis bytes; false when they do not decode.
bool decodedPeakOf(const std::vector<uint8_t>& bytes, float* peak);
