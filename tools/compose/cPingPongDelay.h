// A ping-pong echo: the first repeat comes from the left, the next from the right and so on, each
// a little darker than the last. Timed to the beat, it widens the arpeggio and the lead and fills
// the gaps between their notes.
#pragma once

#include "filter.h"

#include <cstddef>
#include <vector>

class cPingPongDelay {
public:
    // delayFrames >= 1; feedback 0 ... 0.95 (clamped); damping 0 (bright) ... 1 (dark).
    cPingPongDelay(int delayFrames, float feedback, float damping);

    // Adds the echoes of the input to out; the input itself is not passed through.
    void process(const float* inLeft, const float* inRight, float* outLeft, float* outRight, int frames);

private:
    std::vector<float> m_left;
    std::vector<float> m_right;
    size_t m_index = 0;
    float m_feedback;
    cOnePole m_dampLeft;
    cOnePole m_dampRight;
};
