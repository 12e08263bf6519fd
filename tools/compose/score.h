// The sequencer: turns the arrangement into the score, every note and hit of the song in frames,
// from the patterns and lines written in score.cpp, plus the master gain curve (the fade-in, the
// fades the arrangement asks for, and the last moment's fade to silence).
#pragma once

#include "arrangement.h"
#include "noteEvent.h"

#include <cstdint>
#include <vector>

struct GainPoint {
    int64_t frame = 0;
    float gain = 1.0f;
};

struct Score {
    float rate = 44100.0f;
    double framesPerStep = 0.0; // one sixteenth note
    int bars = 0;
    int64_t frames = 0;                // the song's length
    std::vector<NoteEvent> events;     // in time order
    std::vector<GainPoint> masterGain; // breakpoints of a piecewise linear curve, in time order

    // The first frame of a bar (from 1); bars + 1 gives the end of the last bar.
    int64_t frameOfBar(int bar) const;
    float masterGainAt(int64_t frame) const;
};

Score buildScore(const Arrangement& arrangement, float rate);
