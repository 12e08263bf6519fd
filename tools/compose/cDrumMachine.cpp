// Drum voices. Each is a few lines of classic analogue-style synthesis: a kick is a sine swept down
// from a click to its tuned fundamental; snares and claps are tone plus band-passed noise; hats and
// cymbals are high-passed noise with different decays.
#include "cDrumMachine.h"

#include "oscillator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

struct DrumTraits {
    float seconds = 0.0f;    // how long a hit lasts
    float reverbSend = 0.0f; // share of the hit sent to the reverb
    bool wide = false;       // different noise left and right
};

DrumTraits traitsOf(Instrument drum) {
    switch (drum) {
    case Instrument::Kick:
        return {0.55f, 0.0f, false};
    case Instrument::SoftKick:
        return {0.4f, 0.0f, false};
    case Instrument::Snare:
        return {0.45f, 0.32f, false};
    case Instrument::Clap:
        return {0.5f, 0.38f, true};
    case Instrument::ClosedHat:
        return {0.12f, 0.04f, false};
    case Instrument::OpenHat:
        return {0.7f, 0.08f, false};
    case Instrument::Shaker:
        return {0.16f, 0.1f, false};
    case Instrument::Tom:
        return {0.55f, 0.25f, false};
    case Instrument::Crash:
        return {3.6f, 0.22f, true};
    case Instrument::Impact:
        return {2.6f, 0.0f, false};
    default:
        return {0.0f, 0.0f, true};
    }
}

// Equal-power pan: the two gains of a position in [-1, 1], each 1 in the centre.
void panGains(float pan, float* left, float* right) {
    const float angle = (std::clamp(pan, -1.0f, 1.0f) + 1.0f) * 0.25f * std::numbers::pi_v<float>;
    *left = std::cos(angle) * std::numbers::sqrt2_v<float>;
    *right = std::sin(angle) * std::numbers::sqrt2_v<float>;
}

float attackRamp(double t, double seconds) {
    return t >= seconds ? 1.0f : static_cast<float>(t / seconds);
}

// Fades the last `seconds` of a hit to zero so that its cut-off never clicks.
float tailFade(double t, double length, double seconds) {
    return static_cast<float>(std::clamp((length - t) / seconds, 0.0, 1.0));
}

} // namespace

cDrumMachine::cDrumMachine(float rate) : m_rate(rate) {}

void cDrumMachine::trigger(const NoteEvent& event) {
    if (!isDrum(event.instrument)) {
        return;
    }
    if (event.instrument == Instrument::ClosedHat) {
        for (Hit& hit : m_hits) {
            if (hit.drum == Instrument::OpenHat) {
                hit.choking = true;
            }
        }
    }
    Hit hit;
    hit.drum = event.instrument;
    hit.velocity = event.velocity;
    hit.tune = event.pitch;
    const float seconds = event.instrument == Instrument::Riser ? static_cast<float>(event.length) / m_rate
                                                                : traitsOf(event.instrument).seconds;
    hit.length = std::max<int64_t>(1, static_cast<int64_t>(seconds * m_rate));
    panGains(event.pan, &hit.gainLeft, &hit.gainRight);
    const uint32_t seed =
        mixSeed(static_cast<uint32_t>(event.frame), static_cast<uint32_t>(event.instrument));
    hit.noiseLeft = cNoise(mixSeed(seed, 1));
    hit.noiseRight = cNoise(mixSeed(seed, 2));

    const float tune = std::exp2(event.pitch / 12.0f);
    switch (event.instrument) {
    case Instrument::SoftKick:
        hit.filterLeft.setCutoff(140.0f, 0.7f, m_rate);
        break;
    case Instrument::Snare:
        hit.filterLeft.setCutoff(2900.0f * tune, 0.8f, m_rate);
        hit.filterRight.setCutoff(3100.0f * tune, 0.8f, m_rate);
        hit.filter2Left.setCutoff(6500.0f, 0.7f, m_rate);
        hit.filter2Right.setCutoff(6500.0f, 0.7f, m_rate);
        break;
    case Instrument::Clap:
        hit.filterLeft.setCutoff(1150.0f, 1.6f, m_rate);
        hit.filterRight.setCutoff(1300.0f, 1.6f, m_rate);
        break;
    case Instrument::ClosedHat:
    case Instrument::OpenHat:
        hit.filterLeft.setCutoff(7800.0f, 0.7f, m_rate);
        hit.filterRight.setCutoff(7800.0f, 0.7f, m_rate);
        hit.filter2Left.setCutoff(10500.0f, 2.2f, m_rate);
        hit.filter2Right.setCutoff(11200.0f, 2.2f, m_rate);
        break;
    case Instrument::Shaker:
        hit.filterLeft.setCutoff(5200.0f, 0.9f, m_rate);
        hit.filterRight.setCutoff(5600.0f, 0.9f, m_rate);
        break;
    case Instrument::Tom:
        hit.filterLeft.setCutoff(midiToHz(event.pitch) * 5.0f, 1.0f, m_rate);
        break;
    case Instrument::Crash:
        hit.filterLeft.setCutoff(4200.0f, 0.7f, m_rate);
        hit.filterRight.setCutoff(4400.0f, 0.7f, m_rate);
        hit.filter2Left.setCutoff(7600.0f, 0.9f, m_rate);
        hit.filter2Right.setCutoff(8200.0f, 0.9f, m_rate);
        break;
    default:
        break;
    }
    // Most drums are one sound placed by panning. Only the cymbal, the clap and the riser are
    // different noise on each side: wide, but kept few, because the encoder's joint stereo turns
    // much uncorrelated treble into peaks above the limiter's ceiling.
    if (!traitsOf(event.instrument).wide) {
        hit.noiseRight = hit.noiseLeft;
        hit.filterRight = hit.filterLeft;
        hit.filter2Right = hit.filter2Left;
    }
    m_hits.push_back(hit);
}

void cDrumMachine::tick(Hit& hit, float* left, float* right) {
    const double t = static_cast<double>(hit.age) / m_rate;
    const double length = static_cast<double>(hit.length) / m_rate;
    float l = 0.0f;
    float r = 0.0f;
    switch (hit.drum) {
    case Instrument::Kick:
    case Instrument::SoftKick: {
        // The pitch falls from a click through the punch to a fundamental near F1.
        const double hz = 44.0 + 150.0 * std::exp(-t * 32.0) + 420.0 * std::exp(-t * 260.0);
        hit.phase += hz / m_rate;
        const float body = static_cast<float>(std::sin(kTwoPi * hit.phase) * std::exp(-t * 5.2));
        const float click = hit.noiseLeft.next() * static_cast<float>(std::exp(-t * 900.0)) * 0.35f;
        float x = std::tanh(1.6f * (body + click)) / std::tanh(1.6f);
        if (hit.drum == Instrument::SoftKick) {
            x = hit.filterLeft.low(x) * static_cast<float>(std::exp(-t * 3.0));
        }
        l = r = x * attackRamp(t, 0.0012) * tailFade(t, length, 0.04);
        break;
    }
    case Instrument::Snare: {
        const double hz = 186.0 * std::exp2(hit.tune / 12.0) * (1.0 + 0.3 * std::exp(-t * 38.0));
        hit.phase += hz / m_rate;
        hit.phase2 += 1.63 * hz / m_rate;
        const float tone =
            static_cast<float>((0.75 * std::sin(kTwoPi * hit.phase) + 0.3 * std::sin(kTwoPi * hit.phase2)) *
                               std::exp(-t * 26.0));
        const float noiseEnvelope = static_cast<float>(std::exp(-t * 14.0));
        const float nl = hit.noiseLeft.next();
        const float nr = hit.noiseRight.next();
        l = tone * 0.8f + (hit.filterLeft.band(nl) * 1.3f + hit.filter2Left.high(nl) * 0.35f) * noiseEnvelope;
        r = tone * 0.8f +
            (hit.filterRight.band(nr) * 1.3f + hit.filter2Right.high(nr) * 0.35f) * noiseEnvelope;
        const float shape = attackRamp(t, 0.001) * tailFade(t, length, 0.05);
        l *= shape;
        r *= shape;
        break;
    }
    case Instrument::Clap: {
        // Three quick bursts, as of several hands slightly apart, then the room.
        double envelope = 0.0;
        for (int burst = 0; burst < 3; ++burst) {
            const double start = burst * 0.0105;
            if (t >= start) {
                envelope += std::exp(-(t - start) * 260.0);
            }
        }
        if (t >= 0.032) {
            envelope += 0.85 * std::exp(-(t - 0.032) * 15.0);
        }
        const float e = static_cast<float>(envelope) * 2.4f * tailFade(t, length, 0.05);
        l = hit.filterLeft.band(hit.noiseLeft.next()) * e;
        r = hit.filterRight.band(hit.noiseRight.next()) * e;
        break;
    }
    case Instrument::ClosedHat:
    case Instrument::OpenHat: {
        const bool open = hit.drum == Instrument::OpenHat;
        if (hit.choking) {
            hit.choke *= 0.996f;
        }
        const float e = static_cast<float>(std::exp(-t * (open ? 6.5 : 58.0))) * hit.choke *
                        attackRamp(t, 0.0008) * tailFade(t, length, 0.02);
        const float nl = hit.noiseLeft.next();
        const float nr = hit.noiseRight.next();
        l = (hit.filterLeft.high(nl) + hit.filter2Left.band(nl) * 0.7f) * e;
        r = (hit.filterRight.high(nr) + hit.filter2Right.band(nr) * 0.7f) * e;
        break;
    }
    case Instrument::Shaker: {
        const float e =
            attackRamp(t, 0.006) * static_cast<float>(std::exp(-t * 32.0)) * tailFade(t, length, 0.02);
        l = hit.filterLeft.high(hit.noiseLeft.next()) * e;
        r = hit.filterRight.high(hit.noiseRight.next()) * e;
        break;
    }
    case Instrument::Tom: {
        const double hz = midiToHz(hit.tune) * (1.0 + 0.55 * std::exp(-t * 18.0));
        hit.phase += hz / m_rate;
        const float tone = static_cast<float>(std::sin(kTwoPi * hit.phase) * std::exp(-t * 7.5));
        const float skin =
            hit.filterLeft.band(hit.noiseLeft.next()) * static_cast<float>(std::exp(-t * 45.0));
        l = r = (tone + skin * 0.5f) * attackRamp(t, 0.001) * tailFade(t, length, 0.05);
        break;
    }
    case Instrument::Crash: {
        const float e = attackRamp(t, 0.001) *
                        static_cast<float>(0.55 * std::exp(-t * 1.25) + 0.45 * std::exp(-t * 9.0)) *
                        tailFade(t, length, 0.3);
        const float nl = hit.noiseLeft.next();
        const float nr = hit.noiseRight.next();
        l = (hit.filterLeft.high(nl) + hit.filter2Left.band(nl) * 0.8f) * e;
        r = (hit.filterRight.high(nr) + hit.filter2Right.band(nr) * 0.8f) * e;
        break;
    }
    case Instrument::Impact: {
        const double hz = 36.0 + 52.0 * std::exp(-t * 9.0);
        hit.phase += hz / m_rate;
        l = r = static_cast<float>(std::sin(kTwoPi * hit.phase) * std::exp(-t * 1.9)) * attackRamp(t, 0.003) *
                tailFade(t, length, 0.3);
        break;
    }
    case Instrument::Riser: {
        // A band of noise climbing five octaves and growing louder, cut off at the downbeat.
        const double progress = t / length;
        if (hit.age % 32 == 0) {
            const float hz = static_cast<float>(280.0 * std::exp2(progress * 4.8));
            const float q = static_cast<float>(0.9 + 3.5 * progress);
            hit.filterLeft.setCutoff(hz, q, m_rate);
            hit.filterRight.setCutoff(hz * 1.06f, q, m_rate);
        }
        const float e = static_cast<float>(std::pow(progress, 2.0)) * tailFade(t, length, 0.006);
        l = hit.filterLeft.band(hit.noiseLeft.next()) * e;
        r = hit.filterRight.band(hit.noiseRight.next()) * e;
        break;
    }
    default:
        break;
    }
    ++hit.age;
    *left = l * hit.velocity * hit.gainLeft;
    *right = r * hit.velocity * hit.gainRight;
}

void cDrumMachine::render(StereoSpan kickBus, StereoSpan drumBus, StereoSpan reverbSend, int frames) {
    for (Hit& hit : m_hits) {
        const bool kickLike = hit.drum == Instrument::Kick || hit.drum == Instrument::SoftKick ||
                              hit.drum == Instrument::Impact;
        const StereoSpan out = kickLike ? kickBus : drumBus;
        const float send = hit.drum == Instrument::Riser ? 0.5f : traitsOf(hit.drum).reverbSend;
        for (int i = 0; i < frames && hit.age < hit.length; ++i) {
            float l = 0.0f;
            float r = 0.0f;
            tick(hit, &l, &r);
            out.left[i] += l;
            out.right[i] += r;
            reverbSend.left[i] += l * send;
            reverbSend.right[i] += r * send;
        }
    }
    std::erase_if(m_hits, [](const Hit& hit) { return hit.age >= hit.length; });
}
