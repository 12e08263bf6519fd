// Filters: a state-variable filter in the trapezoidal (zero-delay feedback) form, which stays stable
// and in tune when its cutoff sweeps fast, as in the filter sweeps and plucks; and a one-pole
// smoother for damping inside feedback loops.
#pragma once

struct FilterOutputs {
    float low = 0.0f;
    float band = 0.0f;
    float high = 0.0f;
};

class cSvfFilter {
public:
    // Cutoff in Hz (clamped to 10 Hz ... 0.45 of the rate); q of 0.707 is flat, higher rings.
    void setCutoff(float hz, float q, float rate);
    // Inline: it runs per sample for every voice.
    FilterOutputs process(float input) {
        const float v3 = input - m_ic2;
        const float v1 = m_a1 * m_ic1 + m_a2 * v3;
        const float v2 = m_ic2 + m_a2 * m_ic1 + m_a3 * v3;
        m_ic1 = 2.0f * v1 - m_ic1;
        m_ic2 = 2.0f * v2 - m_ic2;
        return FilterOutputs{v2, v1, input - m_k * v1 - v2};
    }
    float low(float input) { return process(input).low; }
    float high(float input) { return process(input).high; }
    float band(float input) { return process(input).band; }
    void reset();

private:
    float m_a1 = 1.0f;
    float m_a2 = 0.0f;
    float m_a3 = 0.0f;
    float m_k = 1.414f;
    float m_ic1 = 0.0f;
    float m_ic2 = 0.0f;
};

class cOnePole {
public:
    // amount 0: passes the input; towards 1: heavier smoothing.
    explicit cOnePole(float amount = 0.0f) : m_amount(amount) {}
    float process(float input) {
        m_state = input + (m_state - input) * m_amount;
        return m_state;
    }

private:
    float m_amount;
    float m_state = 0.0f;
};
