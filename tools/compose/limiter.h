// The master's peak control: a soft clipper for single peaks, then a look-ahead peak limiter over the
// whole rendered song. Because the song is
// rendered before it is limited, it can look ahead exactly: the gain is already down when a peak
// arrives, so nothing passes the ceiling and nothing needs clipping, and it recovers smoothly after.
#pragma once

#include <vector>

struct LimiterSettings {
    float ceiling = 0.78f;        // linear peak ceiling (0.78 = -2.2 dBFS, headroom for the encoder)
    int lookahead = 96;           // frames the gain starts falling before a peak
    float releaseSeconds = 0.09f; // time constant of the recovery after a peak
    float rate = 44100.0f;
};

struct LimiterReport {
    float inputPeak = 0.0f;    // highest absolute sample before limiting
    float maxReduction = 1.0f; // the lowest gain applied (1: the limiter never acted)
};

// A soft clipper for single peaks before the limiter: unity up to `knee`, then a tanh curve that
// approaches `limit` and never passes it. Short peaks of noisy drums are rounded off here, where the
// ear does not notice, instead of pulling the whole mix down in the limiter.
float softClip(float x, float knee, float limit);

// Limits interleaved frames of `channels` samples in place; every channel gets the same gain, so the
// stereo image holds still.
LimiterReport limitPeaks(std::vector<float>* interleaved, int channels, const LimiterSettings& settings);
