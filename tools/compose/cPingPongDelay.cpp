// Ping-pong delay: two delay lines cross-coupled, the input entering the left one only, so repeats
// alternate sides. The damping sits inside the loop, so each repeat loses a little more treble.
#include "cPingPongDelay.h"

#include <algorithm>

cPingPongDelay::cPingPongDelay(int delayFrames, float feedback, float damping)
    : m_left(static_cast<size_t>(std::max(delayFrames, 1)), 0.0f),
      m_right(static_cast<size_t>(std::max(delayFrames, 1)), 0.0f),
      m_feedback(std::clamp(feedback, 0.0f, 0.95f)), m_dampLeft(std::clamp(damping, 0.0f, 0.99f)),
      m_dampRight(std::clamp(damping, 0.0f, 0.99f)) {}

void cPingPongDelay::process(const float* inLeft, const float* inRight, float* outLeft, float* outRight,
                            int frames) {
    for (int i = 0; i < frames; ++i) {
        const float fromLeft = m_left[m_index];
        const float fromRight = m_right[m_index];
        m_left[m_index] = 0.5f * (inLeft[i] + inRight[i]) + m_dampRight.process(fromRight) * m_feedback;
        m_right[m_index] = m_dampLeft.process(fromLeft) * m_feedback;
        outLeft[i] += fromLeft;
        outRight[i] += fromRight;
        if (++m_index == m_left.size()) {
            m_index = 0;
        }
    }
}
