// Band-limited oscillators: each discontinuity of the naive wave is smoothed by a two-sample
// polynomial step (polyBLEP), which costs a few multiplies instead of a wavetable.
#include "oscillator.h"

#include <cmath>
#include <numbers>

namespace {

// Correction around a step at phase 0: t is the phase, dt the increment per sample.
double polyBlep(double t, double dt) {
    if (t < dt) {
        const double x = t / dt;
        return x + x - x * x - 1.0;
    }
    if (t > 1.0 - dt) {
        const double x = (t - 1.0) / dt;
        return x * x + x + x + 1.0;
    }
    return 0.0;
}

} // namespace

double midiToHz(double midi) {
    return 440.0 * std::exp2((midi - 69.0) / 12.0);
}

void cOscillator::setFrequency(double hz, double rate) {
    const double increment = hz / rate;
    m_increment = increment < 0.0 ? 0.0 : (increment > 0.49 ? 0.49 : increment);
}

void cOscillator::setPhase(double phase) {
    m_phase = phase - std::floor(phase);
}

float cOscillator::next(Wave wave) {
    const double t = m_phase;
    const double dt = m_increment;
    double value = 0.0;
    switch (wave) {
    case Wave::Sine:
        value = std::sin(2.0 * std::numbers::pi * t);
        break;
    case Wave::Saw:
        value = 2.0 * t - 1.0 - polyBlep(t, dt);
        break;
    case Wave::Square: {
        const double half = t + 0.5 >= 1.0 ? t - 0.5 : t + 0.5;
        value = (t < 0.5 ? 1.0 : -1.0) + polyBlep(t, dt) - polyBlep(half, dt);
        break;
    }
    case Wave::Triangle:
        value = 4.0 * std::fabs(t - 0.5) - 1.0;
        break;
    }
    m_phase += dt;
    if (m_phase >= 1.0) {
        m_phase -= 1.0;
    }
    return static_cast<float>(value);
}
