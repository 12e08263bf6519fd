// The desk's settings and signal flow. Rendering runs in blocks of at most 64 frames, cut short at
// every note so that each starts on its exact frame; modulation inside the instruments moves once a
// block. The patches, levels and sends here are the sound of the song.
#include "mixer.h"

#include "cPingPongDelay.h"
#include "cDrumMachine.h"
#include "cReverb.h"
#include "cSynth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <numbers>

namespace {

constexpr int kBlock = cSynth::kMaxBlock;

// Synthesiser patches.
Patch padPatch() {
    Patch p;
    p.wave = Wave::Saw;
    p.unison = 6;
    p.detuneCents = 17.0f;
    p.spread = 0.9f;
    p.cutoffDark = 320.0f;
    p.cutoffBright = 4800.0f;
    p.resonance = 0.9f;
    p.amp = {0.35f, 1.2f, 0.85f, 0.9f};
    p.gain = 0.5f;
    p.maxVoices = 24;
    return p;
}

Patch bassPatch() {
    Patch p;
    p.wave = Wave::Saw;
    p.squareLevel = 0.35f;
    p.subLevel = 0.9f;
    p.cutoffDark = 160.0f;
    p.cutoffBright = 1500.0f;
    p.envOctaves = 2.0f;
    p.resonance = 1.0f;
    p.amp = {0.002f, 0.15f, 0.7f, 0.025f};
    p.filter = {0.001f, 0.06f, 0.0f, 0.05f};
    p.drive = 0.8f;
    p.gain = 0.8f;
    p.maxVoices = 1;
    return p;
}

Patch darkBassPatch() {
    Patch p;
    p.wave = Wave::Saw;
    p.unison = 2;
    p.detuneCents = 7.0f;
    p.subLevel = 0.9f;
    p.cutoffDark = 110.0f;
    p.cutoffBright = 1100.0f;
    p.envOctaves = 3.0f;
    p.resonance = 3.2f;
    p.amp = {0.002f, 0.3f, 0.8f, 0.04f};
    p.filter = {0.001f, 0.11f, 0.0f, 0.08f};
    p.drive = 1.6f;
    p.gain = 0.75f;
    p.maxVoices = 1;
    return p;
}

Patch pulsePatch() {
    Patch p;
    p.wave = Wave::Saw;
    p.unison = 2;
    p.detuneCents = 8.0f;
    p.spread = 0.5f;
    p.squareLevel = 0.4f;
    p.cutoffDark = 180.0f;
    p.cutoffBright = 3800.0f;
    p.envOctaves = 1.5f;
    p.resonance = 1.3f;
    p.amp = {0.002f, 0.22f, 0.0f, 0.1f};
    p.filter = {0.001f, 0.1f, 0.0f, 0.1f};
    p.gain = 0.7f;
    p.maxVoices = 8;
    return p;
}

Patch arpPatch() {
    Patch p;
    p.wave = Wave::Square;
    p.unison = 2;
    p.detuneCents = 6.0f;
    p.spread = 0.4f;
    p.cutoffDark = 500.0f;
    p.cutoffBright = 5200.0f;
    p.envOctaves = 2.0f;
    p.resonance = 1.1f;
    p.amp = {0.001f, 0.17f, 0.0f, 0.1f};
    p.filter = {0.001f, 0.07f, 0.0f, 0.07f};
    p.gain = 0.55f;
    p.maxVoices = 12;
    return p;
}

Patch leadPatch() {
    Patch p;
    p.wave = Wave::Saw;
    p.unison = 4;
    p.detuneCents = 11.0f;
    p.spread = 0.6f;
    p.squareLevel = 0.25f;
    p.cutoffDark = 800.0f;
    p.cutoffBright = 7000.0f;
    p.envOctaves = 1.0f;
    p.resonance = 0.9f;
    p.amp = {0.006f, 0.5f, 0.75f, 0.16f};
    p.filter = {0.004f, 0.25f, 0.3f, 0.2f};
    p.vibratoCents = 14.0f;
    p.vibratoHz = 5.3f;
    p.vibratoDelay = 0.22f;
    p.drive = 0.3f;
    p.gain = 0.55f;
    p.maxVoices = 12;
    return p;
}

// A synthesiser on the desk: its level, how deep the kick ducks it, and its sends.
struct Channel {
    Instrument instrument = Instrument::Pad;
    Patch patch;
    float gain = 1.0f;
    float duck = 0.0f;   // share of the side-chain's dip applied
    float reverb = 0.0f; // send levels
    float delay = 0.0f;
};

constexpr size_t kChannels = 6;

const std::array<Channel, kChannels>& channels() {
    static const std::array<Channel, kChannels> table = {{
        {Instrument::Bass, bassPatch(), 0.45f, 0.9f, 0.0f, 0.0f},
        {Instrument::DarkBass, darkBassPatch(), 0.45f, 0.75f, 0.02f, 0.0f},
        {Instrument::Pad, padPatch(), 0.24f, 0.6f, 0.4f, 0.0f},
        {Instrument::Pulse, pulsePatch(), 0.27f, 0.45f, 0.25f, 0.25f},
        {Instrument::Arp, arpPatch(), 0.23f, 0.45f, 0.22f, 0.38f},
        {Instrument::Lead, leadPatch(), 0.32f, 0.2f, 0.22f, 0.3f},
    }};
    return table;
}

constexpr float kKickGain = 0.5f;
constexpr float kDrumGain = 0.55f;
constexpr float kReverbReturn = 0.9f;
constexpr float kReverbDuck = 0.4f;
constexpr float kDelayReturn = 0.5f;
constexpr float kDelayIntoReverb = 0.25f;
constexpr float kSoftKickDuck = 0.3f; // the soft kick ducks this much of what the full kick does
constexpr float kClipKnee = 0.45f;    // the master's soft clipper, linear up to -7 dBFS ...
constexpr float kClipLimit = 0.86f;   // ... rounding towards -1.3 dBFS, before the limiter's ceiling

// How far the ducked buses are down `seconds` after a kick, 0 ... 1: a fast dip, then a smooth
// recovery over most of the beat, which is what makes the bass and the pads pump.
float duckShape(float seconds) {
    constexpr float kAttack = 0.003f;
    constexpr float kRecovery = 0.24f;
    if (seconds < 0.0f) {
        return 0.0f;
    }
    if (seconds < kAttack) {
        return seconds / kAttack;
    }
    if (seconds < kAttack + kRecovery) {
        return 0.5f * (1.0f + std::cos(std::numbers::pi_v<float> * (seconds - kAttack) / kRecovery));
    }
    return 0.0f;
}

struct KickMark {
    int64_t frame = 0;
    float depth = 0.0f;
};

} // namespace

MixResult mixScore(const Score& score, int64_t from, int64_t to, const std::function<void(int bar)>& onBar) {
    MixResult result;
    from = std::clamp<int64_t>(from, 0, score.frames);
    to = std::clamp<int64_t>(to, from, score.frames);
    const float rate = score.rate;
    result.interleaved.assign(static_cast<size_t>(to - from) * 2, 0.0f);

    cDrumMachine drums(rate);
    std::vector<std::unique_ptr<cSynth>> synths;
    for (const Channel& channel : channels()) {
        synths.push_back(std::make_unique<cSynth>(channel.patch, rate));
    }
    cReverb reverb(rate);
    reverb.setRoom(0.86f, 0.35f);
    // Echoes three sixteenths apart: against the straight sixteenths they make a second, crossing rhythm.
    cPingPongDelay delay(static_cast<int>(std::lround(3.0 * score.framesPerStep)), 0.42f, 0.35f);

    std::vector<KickMark> kicks;
    for (const NoteEvent& e : score.events) {
        if (e.instrument == Instrument::Kick || e.instrument == Instrument::SoftKick) {
            kicks.push_back({e.frame, e.instrument == Instrument::Kick ? 1.0f : kSoftKickDuck});
        }
    }

    std::array<std::array<float, kBlock>, kChannels> synthLeft{};
    std::array<std::array<float, kBlock>, kChannels> synthRight{};
    std::array<float, kBlock> kickL{}, kickR{}, drumL{}, drumR{}, sendL{}, sendR{};
    std::array<float, kBlock> verbInL{}, verbInR{}, verbOutL{}, verbOutR{}, delayInL{}, delayInR{};
    std::array<float, kBlock> delayOutL{}, delayOutR{}, duck{};

    auto event = std::lower_bound(score.events.begin(), score.events.end(), from,
                                  [](const NoteEvent& e, int64_t frame) { return e.frame < frame; });
    size_t kick = 0;
    int bar = 1;
    while (score.frameOfBar(bar) < from) {
        ++bar;
    }
    int64_t frame = from;
    while (frame < to) {
        for (; event != score.events.end() && event->frame <= frame; ++event) {
            if (isDrum(event->instrument)) {
                drums.trigger(*event);
                continue;
            }
            for (size_t c = 0; c < channels().size(); ++c) {
                if (channels()[c].instrument == event->instrument) {
                    synths[c]->trigger(*event);
                }
            }
        }
        if (score.frameOfBar(bar) == frame && bar <= score.bars) {
            if (onBar) {
                onBar(bar);
            }
            ++bar;
        }
        int64_t end = std::min(to, frame + kBlock);
        if (event != score.events.end()) {
            end = std::min(end, event->frame);
        }
        if (bar <= score.bars) {
            end = std::min(end, score.frameOfBar(bar));
        }
        const int n = static_cast<int>(end - frame);

        for (size_t c = 0; c < synths.size(); ++c) {
            std::fill_n(synthLeft[c].begin(), n, 0.0f);
            std::fill_n(synthRight[c].begin(), n, 0.0f);
            synths[c]->render({synthLeft[c].data(), synthRight[c].data()}, n);
        }
        for (auto* buffer : {&kickL, &kickR, &drumL, &drumR, &sendL, &sendR, &delayOutL, &delayOutR}) {
            std::fill_n(buffer->begin(), n, 0.0f);
        }
        drums.render({kickL.data(), kickR.data()}, {drumL.data(), drumR.data()}, {sendL.data(), sendR.data()},
                     n);

        for (int i = 0; i < n; ++i) {
            const int64_t f = frame + i;
            while (kick + 1 < kicks.size() && kicks[kick + 1].frame <= f) {
                ++kick;
            }
            const bool ducking = !kicks.empty() && kicks[kick].frame <= f;
            duck[i] = ducking
                          ? kicks[kick].depth * duckShape(static_cast<float>(f - kicks[kick].frame) / rate)
                          : 0.0f;
        }

        // Buses into the mix and the sends.
        std::array<float, kBlock> mixL{};
        std::array<float, kBlock> mixR{};
        for (int i = 0; i < n; ++i) {
            // The drum bus is gently saturated, which rounds the transients of the noisy drums.
            const float dl = std::tanh(drumL[i] * kDrumGain * 1.3f) / 1.3f;
            const float dr = std::tanh(drumR[i] * kDrumGain * 1.3f) / 1.3f;
            mixL[i] = kickL[i] * kKickGain + dl;
            mixR[i] = kickR[i] * kKickGain + dr;
            verbInL[i] = sendL[i] * kDrumGain;
            verbInR[i] = sendR[i] * kDrumGain;
            delayInL[i] = 0.0f;
            delayInR[i] = 0.0f;
        }
        for (size_t c = 0; c < synths.size(); ++c) {
            const Channel& channel = channels()[c];
            for (int i = 0; i < n; ++i) {
                const float g = channel.gain * (1.0f - channel.duck * duck[i]);
                const float l = synthLeft[c][i] * g;
                const float r = synthRight[c][i] * g;
                mixL[i] += l;
                mixR[i] += r;
                verbInL[i] += l * channel.reverb;
                verbInR[i] += r * channel.reverb;
                delayInL[i] += l * channel.delay;
                delayInR[i] += r * channel.delay;
            }
        }
        delay.process(delayInL.data(), delayInR.data(), delayOutL.data(), delayOutR.data(), n);
        for (int i = 0; i < n; ++i) {
            verbInL[i] += delayOutL[i] * kDelayIntoReverb;
            verbInR[i] += delayOutR[i] * kDelayIntoReverb;
        }
        reverb.process(verbInL.data(), verbInR.data(), verbOutL.data(), verbOutR.data(), n);

        const float gainStart = score.masterGainAt(frame);
        const float gainEnd = score.masterGainAt(end);
        for (int i = 0; i < n; ++i) {
            const float verbGain = kReverbReturn * (1.0f - kReverbDuck * duck[i]);
            float l = mixL[i] + delayOutL[i] * kDelayReturn + verbOutL[i] * verbGain;
            float r = mixR[i] + delayOutR[i] * kDelayReturn + verbOutR[i] * verbGain;
            const float gain =
                gainStart + (gainEnd - gainStart) * static_cast<float>(i) / static_cast<float>(n);
            l = softClip(l * gain, kClipKnee, kClipLimit);
            r = softClip(r * gain, kClipKnee, kClipLimit);
            const size_t out = static_cast<size_t>(frame - from + i) * 2;
            result.interleaved[out] = l;
            result.interleaved[out + 1] = r;
        }
        frame = end;
    }

    LimiterSettings limiter;
    limiter.rate = rate;
    result.limiter = limitPeaks(&result.interleaved, 2, limiter);
    return result;
}
