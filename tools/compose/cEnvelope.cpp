// Envelope stages. The exponential segments use one multiply per sample with coefficients
// computed once per note, so envelopes cost nothing next to the oscillators.
#include "cEnvelope.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kSilent = 1.0e-3f; // -60 dB: below this a released voice is over

float coefficientFor(float timeConstant, float rate) {
    return timeConstant <= 0.0f ? 0.0f : std::exp(-1.0f / (timeConstant * rate));
}

} // namespace

void cEnvelope::setShape(const AdsrShape& shape, float rate) {
    m_attackStep = shape.attack <= 0.0f ? 1.0f : 1.0f / (shape.attack * rate);
    m_decayCoefficient = coefficientFor(shape.decay, rate);
    m_releaseCoefficient = coefficientFor(shape.release, rate);
    m_sustain = std::clamp(shape.sustain, 0.0f, 1.0f);
}

void cEnvelope::start() {
    m_stage = Stage::Attack;
}

void cEnvelope::release() {
    if (m_stage != Stage::Idle) {
        m_stage = Stage::Release;
    }
}

float cEnvelope::next() {
    const float current = m_level;
    switch (m_stage) {
    case Stage::Idle:
        break;
    case Stage::Attack:
        m_level += m_attackStep;
        if (m_level >= 1.0f) {
            m_level = 1.0f;
            m_stage = Stage::Decay;
        }
        break;
    case Stage::Decay:
        m_level = m_sustain + (m_level - m_sustain) * m_decayCoefficient;
        // A decay to zero sustain ends the note like a release does.
        if (m_sustain <= 0.0f && m_level < kSilent) {
            m_level = 0.0f;
            m_stage = Stage::Idle;
        }
        break;
    case Stage::Release:
        m_level *= m_releaseCoefficient;
        if (m_level < kSilent) {
            m_level = 0.0f;
            m_stage = Stage::Idle;
        }
        break;
    }
    return current;
}
