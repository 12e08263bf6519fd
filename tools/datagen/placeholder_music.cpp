// Synthesis of the placeholder track: a chord progression of four chords, two bars each, with
// parts entering and leaving on phrase boundaries.
#include "placeholder_music.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace {

constexpr double kBpm = 140.0;
constexpr double kBeatSeconds = 60.0 / kBpm;
constexpr double kBarSeconds = 4.0 * kBeatSeconds;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

// A minor, F major, C major, G major; MIDI note numbers of each chord's tones.
constexpr int kChords[4][3] = {{57, 60, 64}, {53, 57, 60}, {48, 52, 55}, {55, 59, 62}};
constexpr int kBassRoots[4] = {33, 29, 36, 31};

double noteHz(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

// Which parts play in a bar (1-based), phrase by phrase.
struct Parts {
    double pad = 1.0;
    double kick = 0.0;
    double hats = 0.0;
    double bass = 0.0;
    double arp = 0.0;
};

Parts partsForBar(int bar) {
    Parts p;
    const int phrase = (bar - 1) / 8 + 1;
    switch (phrase) {
    case 1:
        break;
    case 2:
        p.hats = 0.5;
        p.kick = 0.45;
        break;
    case 3:
    case 4:
    case 5:
    case 6:
        p.kick = 1.0;
        p.hats = 1.0;
        p.bass = 1.0;
        p.arp = phrase >= 4 ? 0.6 : 0.0;
        break;
    case 7:
    case 8:
        p.arp = 1.0;
        p.hats = phrase == 8 ? 0.6 : 0.0;
        break;
    case 9:
    case 10:
        p.kick = 1.0;
        p.hats = 1.0;
        p.bass = 1.0;
        p.arp = 1.0;
        break;
    case 11:
        p.arp = 0.7;
        p.bass = 0.6;
        break;
    default:
        p.arp = 0.3;
        break;
    }
    return p;
}

// Small deterministic noise source for the hats.
struct Noise {
    uint32_t state = 0x12345678u;
    double next() {
        state = state * 1664525u + 1013904223u;
        return static_cast<double>(state >> 8) / static_cast<double>(1u << 24) * 2.0 - 1.0;
    }
};

} // namespace

std::vector<float> synthesisePlaceholderMusic() {
    const auto frames = static_cast<size_t>(kPlaceholderSeconds * kPlaceholderRate);
    std::vector<float> out(frames * 2, 0.0f);
    Noise noise;
    double hatState = 0.0;
    double padPhase[3][2] = {};
    double lowpass[2] = {0.0, 0.0};
    for (size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / kPlaceholderRate;
        const int bar = static_cast<int>(t / kBarSeconds) + 1;
        const int chord = ((bar - 1) / 2) % 4;
        const Parts parts = partsForBar(std::min(bar, 96));
        const double beatPos = std::fmod(t, kBeatSeconds);
        const double sixteenth = kBeatSeconds / 4.0;
        const double stepPos = std::fmod(t, sixteenth);
        const int step = static_cast<int>(t / sixteenth);

        // The final chord rings out from bar 97, fading to nothing at the end of the file.
        const double tail = bar >= 97 ? std::max(0.0, 1.0 - (t - 96 * kBarSeconds) / 7.0) : 1.0;
        const double intro = std::min(1.0, t / 8.0);

        double left = 0.0;
        double right = 0.0;

        // Pad: two slightly detuned saws per chord tone, softened by a one-pole low-pass.
        for (int n = 0; n < 3; ++n) {
            const double hz = noteHz(kChords[bar >= 97 ? 0 : chord][n]);
            for (int d = 0; d < 2; ++d) {
                padPhase[n][d] = std::fmod(padPhase[n][d] + hz * (d == 0 ? 0.997 : 1.003) / kPlaceholderRate, 1.0);
                const double saw = 2.0 * padPhase[n][d] - 1.0;
                (d == 0 ? left : right) += saw * 0.045;
            }
        }
        const double cutoff = 0.02 + 0.05 * (0.5 + 0.5 * std::sin(kTwoPi * t / (8.0 * kBarSeconds)));
        lowpass[0] += cutoff * (left - lowpass[0]);
        lowpass[1] += cutoff * (right - lowpass[1]);
        left = lowpass[0] * parts.pad * intro * tail * 2.2;
        right = lowpass[1] * parts.pad * intro * tail * 2.2;

        // Kick: a pitch-dropping sine on every beat.
        if (parts.kick > 0.0) {
            const double env = std::exp(-beatPos * 18.0);
            const double pitch = 50.0 + 120.0 * std::exp(-beatPos * 40.0);
            const double kick = std::sin(kTwoPi * pitch * beatPos) * env * 0.55 * parts.kick;
            left += kick;
            right += kick;
        }

        // Bass: the chord root on off-beat eighths, ducked under the kick.
        if (parts.bass > 0.0) {
            const double eighth = kBeatSeconds / 2.0;
            const double eighthPos = std::fmod(t, eighth);
            const bool offBeat = static_cast<int>(t / eighth) % 2 == 1;
            if (offBeat) {
                const double hz = noteHz(kBassRoots[chord]);
                const double env = std::exp(-eighthPos * 6.0);
                const double tone = std::sin(kTwoPi * hz * t) + 0.3 * std::sin(kTwoPi * 2.0 * hz * t);
                const double bass = tone * env * 0.16 * parts.bass;
                left += bass;
                right += bass;
            }
        }

        // Hats: high-passed noise on every sixteenth, accented off the beat.
        if (parts.hats > 0.0) {
            const double white = noise.next();
            const double high = white - hatState;
            hatState = white;
            const double accent = step % 2 == 1 ? 1.0 : 0.5;
            const double hat = high * std::exp(-stepPos * 90.0) * 0.06 * accent * parts.hats;
            left += hat * 0.8;
            right += hat;
        }

        // Arpeggio: chord tones an octave up, one per sixteenth, panned left and right.
        if (parts.arp > 0.0) {
            const int tone = kChords[chord][step % 3] + 12;
            const double hz = noteHz(tone);
            const double env = std::exp(-stepPos * 22.0);
            const double square = std::sin(kTwoPi * hz * t) + std::sin(kTwoPi * 3.0 * hz * t) / 3.0;
            const double arp = square * env * 0.07 * parts.arp * tail;
            const double pan = step % 2 == 0 ? 0.7 : 0.3;
            left += arp * (1.0 - pan) * 2.0;
            right += arp * pan * 2.0;
        }

        out[2 * i] = static_cast<float>(std::tanh(left));
        out[2 * i + 1] = static_cast<float>(std::tanh(right));
    }
    return out;
}
