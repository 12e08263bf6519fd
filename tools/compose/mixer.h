// The mixing desk: plays a score through the drum machine and the synthesisers into buses, ducks the
// bass and the pads under the kick (the side-chain, driven by the kick's own hits), feeds the reverb
// and the delay, sums, and limits the master.
#pragma once

#include "limiter.h"
#include "score.h"

#include <cstdint>
#include <functional>
#include <vector>

struct MixResult {
    std::vector<float> interleaved; // stereo frames in [-ceiling, ceiling]
    LimiterReport limiter;
};

// Renders frames [from, to) of the score: the notes that start in the range, on instruments and
// effects that start silent. onBar is told each bar (from 1) as its first frame is reached.
MixResult mixScore(const Score& score, int64_t from, int64_t to, const std::function<void(int bar)>& onBar);
