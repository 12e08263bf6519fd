// Synth voices. Modulation (filter cutoff, vibrato, brightness automation) is computed once per
// block, the oscillators and envelopes every sample; at blocks of a millisecond or so the steps of
// the cutoff are far below what can be heard.
#include "cSynth.h"

#include "noise.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

void panGains(float pan, float* left, float* right) {
    const float angle = (std::clamp(pan, -1.0f, 1.0f) + 1.0f) * 0.25f * std::numbers::pi_v<float>;
    *left = std::cos(angle) * std::numbers::sqrt2_v<float>;
    *right = std::sin(angle) * std::numbers::sqrt2_v<float>;
}

} // namespace

cSynth::cSynth(const Patch& patch, float rate) : m_patch(patch), m_rate(rate) {
    m_patch.unison = std::clamp(m_patch.unison, 1, 8);
    m_patch.maxVoices = std::max(m_patch.maxVoices, 1);
    m_voices.resize(static_cast<size_t>(m_patch.maxVoices));
    const int n = m_patch.unison;
    for (int i = 0; i < n; ++i) {
        // Oscillators evenly spaced in detune; neighbours in pitch go to opposite sides.
        const float position =
            n == 1 ? 0.0f : -1.0f + 2.0f * static_cast<float>(i) / static_cast<float>(n - 1);
        m_detune[i] = std::exp2(position * m_patch.detuneCents / 1200.0f);
        const float side = i % 2 == 0 ? -1.0f : 1.0f;
        const float pan = n == 1 ? 0.0f : m_patch.spread * side * (0.45f + 0.55f * std::fabs(position));
        panGains(pan, &m_panLeft[i], &m_panRight[i]);
    }
}

void cSynth::trigger(const NoteEvent& event) {
    auto slot = std::find_if(m_voices.begin(), m_voices.end(), [](const Voice& v) { return !v.active; });
    if (slot == m_voices.end()) {
        slot = std::min_element(m_voices.begin(), m_voices.end(),
                                [](const Voice& a, const Voice& b) { return a.order < b.order; });
    }
    Voice& voice = *slot;
    // A voice taken over while it sounds carries on from where it is: its oscillators, filters and
    // envelope levels continue, so a monophonic line changes notes without a click.
    const bool continuing = voice.active;
    voice.active = true;
    voice.order = m_nextOrder++;
    voice.age = 0;
    voice.length = std::max<int64_t>(event.length, 1);
    voice.pitch = event.pitch;
    voice.velocity = event.velocity;
    voice.brightFrom = event.brightFrom;
    voice.brightTo = event.brightTo;
    panGains(event.pan, &voice.gainLeft, &voice.gainRight);
    // Stacked oscillators start at scattered phases, as free-running analogue ones would; a single
    // oscillator starts at zero so every bass note has the same attack.
    if (!continuing) {
        cNoise phases(
            mixSeed(static_cast<uint32_t>(event.frame), static_cast<uint32_t>(event.pitch * 100.0f)));
        for (int i = 0; i < m_patch.unison; ++i) {
            voice.oscillators[i].setPhase(m_patch.unison == 1 ? 0.0 : phases.unit());
        }
        voice.square.setPhase(0.0);
        voice.sub.setPhase(0.0);
        voice.filterLeft.reset();
        voice.filterRight.reset();
        voice.amp = cEnvelope();
        voice.filter = cEnvelope();
    }
    voice.amp.setShape(m_patch.amp, m_rate);
    voice.filter.setShape(m_patch.filter, m_rate);
    voice.amp.start();
    voice.filter.start();
}

void cSynth::render(StereoSpan out, int frames) {
    for (Voice& voice : m_voices) {
        if (voice.active) {
            renderVoice(voice, out, std::min(frames, kMaxBlock));
        }
    }
}

void cSynth::renderVoice(Voice& voice, StereoSpan out, int frames) {
    const Patch& p = m_patch;
    const float t = static_cast<float>(voice.age) / m_rate;
    const float progress =
        std::clamp(static_cast<float>(voice.age) / static_cast<float>(voice.length), 0.0f, 1.0f);
    const float bright = voice.brightFrom + (voice.brightTo - voice.brightFrom) * progress;
    // Higher notes open the filter a little, as on most analogue synthesisers.
    const float keyTrack = std::exp2((voice.pitch - 60.0f) / 12.0f * 0.3f);
    const float cutoff = p.cutoffDark *
                         std::pow(p.cutoffBright / p.cutoffDark, std::clamp(bright, 0.0f, 1.0f)) *
                         std::exp2(p.envOctaves * voice.filter.level()) * keyTrack;
    voice.filterLeft.setCutoff(cutoff, p.resonance, m_rate);
    voice.filterRight.setCutoff(cutoff, p.resonance, m_rate);

    float cents = 0.0f;
    if (p.vibratoCents > 0.0f && t > p.vibratoDelay) {
        const float fadeIn = std::min(1.0f, (t - p.vibratoDelay) / 0.4f);
        cents = p.vibratoCents * fadeIn * std::sin(2.0f * std::numbers::pi_v<float> * p.vibratoHz * t);
    }
    const double hz = midiToHz(voice.pitch + cents / 100.0f);
    for (int i = 0; i < p.unison; ++i) {
        voice.oscillators[i].setFrequency(hz * m_detune[i], m_rate);
    }
    voice.square.setFrequency(hz, m_rate);
    voice.sub.setFrequency(hz * 0.5, m_rate);

    const float stackGain = 1.0f / std::sqrt(static_cast<float>(p.unison));
    const float level = voice.velocity * p.gain;
    const float driveNorm = p.drive > 0.0f ? 1.0f / std::tanh(1.0f + p.drive) : 1.0f;
    for (int f = 0; f < frames; ++f) {
        if (voice.age == voice.length) {
            voice.amp.release();
            voice.filter.release();
        }
        const float a = voice.amp.next();
        voice.filter.next();
        float l = 0.0f;
        float r = 0.0f;
        for (int i = 0; i < p.unison; ++i) {
            const float s = voice.oscillators[i].next(p.wave);
            l += s * m_panLeft[i];
            r += s * m_panRight[i];
        }
        l *= stackGain;
        r *= stackGain;
        if (p.squareLevel > 0.0f) {
            const float s = voice.square.next(Wave::Square) * p.squareLevel;
            l += s;
            r += s;
        }
        if (p.subLevel > 0.0f) {
            const float s = voice.sub.next(Wave::Sine) * p.subLevel;
            l += s;
            r += s;
        }
        l = voice.filterLeft.low(l);
        r = voice.filterRight.low(r);
        if (p.drive > 0.0f) {
            l = std::tanh(l * (1.0f + p.drive)) * driveNorm;
            r = std::tanh(r * (1.0f + p.drive)) * driveNorm;
        }
        out.left[f] += l * a * level * voice.gainLeft;
        out.right[f] += r * a * level * voice.gainRight;
        ++voice.age;
    }
    if (!voice.amp.active()) {
        voice.active = false;
    }
}
