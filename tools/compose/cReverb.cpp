// Reverb network. Delay lengths are primes (at 44.1 kHz, scaled for other rates) so the combs'
// echo patterns do not line up into a metallic ring; the right side runs a few samples longer.
#include "cReverb.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kCombLengths[] = {1117, 1193, 1277, 1361, 1423, 1493, 1559, 1621};
constexpr int kAllpassLengths[] = {557, 439, 347, 223};
constexpr int kRightOffset = 23;
constexpr float kPreDelaySeconds = 0.018f;
constexpr float kInputGain = 0.06f;
constexpr float kAllpassFeedback = 0.5f;

size_t scaled(int frames, float rate) {
    return static_cast<size_t>(std::max(1L, std::lround(frames * rate / 44100.0f)));
}

} // namespace

cReverb::cReverb(float rate) : m_preDelay(scaled(static_cast<int>(kPreDelaySeconds * 44100.0f), rate), 0.0f) {
    for (int side = 0; side < 2; ++side) {
        for (int c = 0; c < kCombs; ++c) {
            m_combs[side][c].buffer.assign(scaled(kCombLengths[c] + side * kRightOffset, rate), 0.0f);
        }
        for (int a = 0; a < kAllpasses; ++a) {
            m_allpasses[side][a].buffer.assign(scaled(kAllpassLengths[a] + side * kRightOffset, rate), 0.0f);
        }
    }
    m_lowCut.setCutoff(220.0f, 0.6f, rate);
}

void cReverb::setRoom(float feedback, float damping) {
    m_feedback = std::clamp(feedback, 0.0f, 0.98f);
    m_damping = std::clamp(damping, 0.0f, 1.0f);
}

void cReverb::process(const float* inLeft, const float* inRight, float* outLeft, float* outRight, int frames) {
    for (int i = 0; i < frames; ++i) {
        const float delayed = m_preDelay[m_preDelayIndex];
        m_preDelay[m_preDelayIndex] = 0.5f * (inLeft[i] + inRight[i]);
        if (++m_preDelayIndex == m_preDelay.size()) {
            m_preDelayIndex = 0;
        }
        const float input = m_lowCut.high(delayed) * kInputGain;
        float out[2] = {0.0f, 0.0f};
        for (int side = 0; side < 2; ++side) {
            float sum = 0.0f;
            for (Comb& comb : m_combs[side]) {
                const float value = comb.buffer[comb.index];
                comb.store = value * (1.0f - m_damping) + comb.store * m_damping;
                comb.buffer[comb.index] = input + comb.store * m_feedback;
                if (++comb.index == comb.buffer.size()) {
                    comb.index = 0;
                }
                sum += value;
            }
            for (Allpass& allpass : m_allpasses[side]) {
                const float value = allpass.buffer[allpass.index];
                allpass.buffer[allpass.index] = sum + value * kAllpassFeedback;
                if (++allpass.index == allpass.buffer.size()) {
                    allpass.index = 0;
                }
                sum = value - sum;
            }
            out[side] = sum;
        }
        outLeft[i] = out[0];
        outRight[i] = out[1];
    }
}
