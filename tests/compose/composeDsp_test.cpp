// The synthesiser's building blocks measured on plain signals: oscillators keep their pitch, envelopes
// their times, filters their slopes, the echo and the reverb their timing, and the limiter and the
// soft clipper never let a sample past their ceilings while leaving quiet material untouched.
#include "cPingPongDelay.h"
#include "cEnvelope.h"
#include "filter.h"
#include "limiter.h"
#include "noise.h"
#include "oscillator.h"
#include "cReverb.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

// Every test here renders at 44 100 frames per second, so loops of kRate frames cover exactly one
// second.
constexpr float kRate = 44100.0f;

// Mean square is taken from index `from` to the end and divided by that count. `from` must be
// below the size: with `from` equal to it the quotient is 0/0, which is NaN.
double rms(const std::vector<float>& samples, size_t from = 0) {
    double sum = 0.0;
    for (size_t i = from; i < samples.size(); ++i) {
        sum += static_cast<double>(samples[i]) * samples[i];
    }
    return std::sqrt(sum / static_cast<double>(samples.size() - from));
}

// Sample i is amplitude·sin(2π·hz·i/44100) and starts at zero. A 440 Hz tone, for example, repeats
// about every 100.2 samples.
std::vector<float> sine(double hz, float amplitude, size_t frames) {
    std::vector<float> out(frames);
    for (size_t i = 0; i < frames; ++i) {
        out[i] = amplitude *
                 static_cast<float>(std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(i) / kRate));
    }
    return out;
}

TEST(Oscillator, EveryWaveCyclesAtItsFrequency) {
    // Each wave is checked at three pitches. At 3520 Hz a cycle is only about 12.5 samples long.
    for (const Wave wave : {Wave::Sine, Wave::Saw, Wave::Square, Wave::Triangle}) {
        for (const double hz : {55.0, 440.0, 3520.0}) {
            SCOPED_TRACE(std::to_string(static_cast<int>(wave)) + " at " + std::to_string(hz) + " Hz");
            cOscillator oscillator;
            oscillator.setFrequency(hz, kRate);
            oscillator.setPhase(0.25);
            // Cycles are counted as upward crossings of the wave's mean over exactly one second.
            int crossings = 0;
            // The first sample seeds the crossing test and the peak range, so the loop runs the
            // remaining 44 099 samples of the second.
            float previous = oscillator.next(wave);
            float high = previous;
            float low = previous;
            for (int i = 1; i < static_cast<int>(kRate); ++i) {
                const float value = oscillator.next(wave);
                // Only negative-to-non-negative steps count, so a wave that sits on zero for
                // several samples is counted once.
                crossings += previous < 0.0f && value >= 0.0f ? 1 : 0;
                high = std::max(high, value);
                low = std::min(low, value);
                previous = value;
            }
            // One second of samples should hold `hz` upward crossings, give or take one for a
            // partial cycle at either end.
            EXPECT_NEAR(crossings, hz, 1.0);
            EXPECT_LT(high, 1.1f);
            EXPECT_GT(low, -1.1f);
            EXPECT_GT(high - low, 1.5f); // band-limiting rounds the corners of high notes
        }
    }
}

TEST(Oscillator, NotesAreEqualTemperedFromA440) {
    // These expectations follow 440·2^((n−69)/12). Note 60 is nine semitones down, giving 261.6256
    // Hz, and note 81 is twelve up, which exactly doubles the pitch.
    EXPECT_DOUBLE_EQ(midiToHz(69.0), 440.0);
    EXPECT_NEAR(midiToHz(60.0), 261.6256, 1e-4);
    EXPECT_NEAR(midiToHz(41.0), 87.3071, 1e-4);
    EXPECT_NEAR(midiToHz(81.0) / midiToHz(69.0), 2.0, 1e-12);
}

TEST(Envelope, StagesTakeTheirTimes) {
    AdsrShape shape;
    shape.attack = 0.01f;
    shape.decay = 0.05f;
    shape.sustain = 0.5f;
    shape.release = 0.1f;
    cEnvelope envelope;
    envelope.setShape(shape, kRate);
    EXPECT_FALSE(envelope.active());
    envelope.start();
    // 0.01 s × 44100 = 441 frames, so the level should reach the peak right as the attack time
    // ends.
    const int attackFrames = static_cast<int>(shape.attack * kRate);
    for (int i = 0; i < attackFrames; ++i) {
        envelope.next();
    }
    EXPECT_NEAR(envelope.level(), 1.0f, 1e-3f);
    // The decay runs for ten decay times (22 050 frames), long enough that it has settled onto the
    // sustain level.
    for (int i = 0; i < static_cast<int>(10 * shape.decay * kRate); ++i) {
        envelope.next();
    }
    EXPECT_NEAR(envelope.level(), shape.sustain, 1e-3f);

    envelope.release();
    // One time constant down to 1/e of the sustain level; the voice is over 60 dB below full, which
    // from a sustain of one half takes ln(500), about 6.2, time constants.
    auto releaseFor = [&](float timeConstants) {
        // One time constant is 0.1 s × 44100 = 4410 frames, so 0.5/e ≈ 0.184 is expected after the
        // first call.
        for (int i = 0; i < static_cast<int>(timeConstants * shape.release * kRate); ++i) {
            envelope.next();
        }
    };
    releaseFor(1.0f);
    EXPECT_NEAR(envelope.level(), shape.sustain / std::numbers::e_v<float>, 2e-3f);
    // Six time constants in total fall short of the ln(500) ≈ 6.2 needed, so the voice must still
    // be sounding.
    releaseFor(5.0f);
    EXPECT_TRUE(envelope.active());
    // At 6.5 time constants the voice has passed the threshold. It must then report inactive and a
    // level of exactly zero, not a residue.
    releaseFor(0.5f);
    EXPECT_FALSE(envelope.active());
    EXPECT_EQ(envelope.level(), 0.0f);
}

TEST(Envelope, RestartRisesFromTheCurrentLevel) {
    AdsrShape shape;
    shape.attack = 0.02f;
    shape.sustain = 1.0f;
    shape.release = 0.05f;
    cEnvelope envelope;
    envelope.setShape(shape, kRate);
    envelope.start();
    // Attack lasts 0.02 s, which is 882 frames, so 2000 frames is past the attack at a sustain of
    // 1.0. The release that follows then leaves the level partway down.
    for (int i = 0; i < 2000; ++i) {
        envelope.next();
    }
    envelope.release();
    for (int i = 0; i < 1000; ++i) {
        envelope.next();
    }
    const float before = envelope.level();
    envelope.start();
    // The first frame after a restart repeats the pre-restart level, which shows the attack does
    // not jump back to zero. Only the next frame rises.
    const float first = envelope.next();
    EXPECT_FLOAT_EQ(first, before);
    EXPECT_GT(envelope.next(), before);
}

TEST(Envelope, PluckWithoutSustainEndsByItself) {
    cEnvelope envelope;
    envelope.setShape(AdsrShape{0.001f, 0.02f, 0.0f, 0.1f}, kRate);
    envelope.start();
    int frames = 0;
    // The one-second cap keeps this loop finite even if the envelope never goes inactive.
    while (envelope.active() && frames < static_cast<int>(kRate)) {
        envelope.next();
        ++frames;
    }
    EXPECT_FALSE(envelope.active());
    // The pluck must die out in under 0.25 s, which is 11 025 frames.
    EXPECT_LT(frames, static_cast<int>(0.25f * kRate));
}

TEST(SvfFilter, LowAndHighPassHaveSecondOrderSlopes) {
    struct Case {
        bool lowPass;
        double hz;
        double lowDb;
        double highDb;
    };
    // Cutoff 1 kHz, q 0.707: flat far inside the pass band, -3 dB at the cutoff, -40 dB a decade out
    // (a little more towards half the rate, where the digital filter has its zero).
    const Case cases[] = {
        {true, 100.0, -0.2, 0.1},    {true, 1000.0, -3.3, -2.7},  {true, 10000.0, -46.0, -38.0},
        {false, 10000.0, -0.2, 0.1}, {false, 1000.0, -3.3, -2.7}, {false, 100.0, -46.0, -38.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.lowPass ? "low" : "high") + " pass at " + std::to_string(c.hz) + " Hz");
        cSvfFilter filter;
        // Low and high outputs share this one 1 kHz setting, and each case uses a fresh filter so
        // no state carries over.
        filter.setCutoff(1000.0f, 0.707f, kRate);
        const std::vector<float> input = sine(c.hz, 0.5f, 44100);
        std::vector<float> output(input.size());
        for (size_t i = 0; i < input.size(); ++i) {
            output[i] = c.lowPass ? filter.low(input[i]) : filter.high(input[i]);
        }
        // Both RMS values start at frame 22 050, half a second in, so the filter's start-up
        // transient is left out. The ratio is then turned into decibels.
        const double gainDb = 20.0 * std::log10(rms(output, 22050) / rms(input, 22050));
        EXPECT_GT(gainDb, c.lowDb);
        EXPECT_LT(gainDb, c.highDb);
    }
}

TEST(PingPongDelay, EchoesAlternateSidesAtTheDelayTime) {
    constexpr int kDelay = 1000;
    // 1000 frames is the spacing between echoes.
    cPingPongDelay delay(kDelay, 0.5f, 0.0f);
    std::vector<float> inLeft(4 * kDelay, 0.0f);
    std::vector<float> inRight(4 * kDelay, 0.0f);
    // One unit impulse on both inputs at frame 0 exposes the delay's whole response.
    inLeft[0] = 1.0f;
    inRight[0] = 1.0f;
    std::vector<float> outLeft(inLeft.size(), 0.0f);
    std::vector<float> outRight(inLeft.size(), 0.0f);
    delay.process(inLeft.data(), inRight.data(), outLeft.data(), outRight.data(),
                  static_cast<int>(inLeft.size()));
    for (size_t i = 0; i < outLeft.size(); ++i) {
        SCOPED_TRACE(i);
        // Expected pattern: left 1.0 at 1000, right 0.5 at 2000, then left 0.25 at 3000. Each echo
        // halves and changes side. The buffer ends at 4000, before the next echo.
        const float expectedLeft = i == kDelay ? 1.0f : (i == 3 * kDelay ? 0.25f : 0.0f);
        const float expectedRight = i == 2 * kDelay ? 0.5f : 0.0f;
        // ASSERT stops at the first wrong frame rather than reporting thousands.
        ASSERT_FLOAT_EQ(outLeft[i], expectedLeft);
        ASSERT_FLOAT_EQ(outRight[i], expectedRight);
    }
}

TEST(Reverb, TailStartsAfterThePreDelayIsWideAndDiesAway) {
    cReverb reverb(kRate);
    reverb.setRoom(0.86f, 0.35f);
    const size_t frames = static_cast<size_t>(4 * kRate);
    std::vector<float> in(frames, 0.0f);
    // A short burst of noise, as a snare would send.
    cNoise noise(7);
    // 400 samples is about 9 ms of noise from a fixed seed, so every run feeds the same burst.
    for (size_t i = 0; i < 400; ++i) {
        in[i] = noise.next();
    }
    std::vector<float> left(frames);
    std::vector<float> right(frames);
    // The same mono buffer feeds both inputs, so any difference between the outputs comes from the
    // reverb itself.
    reverb.process(in.data(), in.data(), left.data(), right.data(), static_cast<int>(frames));
    // 0.015 × 44100 gives 661 leading frames, which must be exactly silent.
    for (size_t i = 0; i < static_cast<size_t>(0.015f * kRate); ++i) {
        ASSERT_EQ(left[i], 0.0f) << i;
        ASSERT_EQ(right[i], 0.0f) << i;
    }
    // Arguments are in seconds and are converted to frame indices; the result is a sum of squares,
    // not a mean.
    auto energy = [&](const std::vector<float>& s, float from, float to) {
        double sum = 0.0;
        for (size_t i = static_cast<size_t>(from * kRate); i < static_cast<size_t>(to * kRate); ++i) {
            sum += static_cast<double>(s[i]) * s[i];
        }
        return sum;
    };
    const double early = energy(left, 0.0f, 0.5f) + energy(right, 0.0f, 0.5f);
    const double late = energy(left, 3.5f, 4.0f) + energy(right, 3.5f, 4.0f);
    EXPECT_GT(early, 0.0);
    EXPECT_LT(late, early * 1e-6); // more than 60 dB down after three and a half seconds
    double correlation = 0.0;
    for (size_t i = 0; i < static_cast<size_t>(kRate); ++i) {
        correlation += static_cast<double>(left[i]) * right[i];
    }
    // The normalised correlation over the first second must stay below 0.5, which shows the two
    // channels are not copies of each other.
    EXPECT_LT(std::fabs(correlation), 0.5 * std::sqrt(energy(left, 0.0f, 1.0f) * energy(right, 0.0f, 1.0f)));
}

TEST(Limiter, NothingPassesTheCeilingAndQuietMaterialIsUntouched) {
    const LimiterSettings settings;
    std::vector<float> spike(20000, 0.0f);
    // A lone 3.0 sample sits in silence, while the burst multiplies frames 12 000–12 499 by 8, for
    // peaks near 2.4.
    spike[10000] = 3.0f;
    std::vector<float> burst = sine(220.0, 0.3f, 40000);
    for (size_t i = 12000; i < 12500; ++i) {
        burst[i] *= 8.0f;
    }
    struct Case {
        const char* name;
        std::vector<float> left;
        // A value of 20 000 means the whole signal must come through bit for bit. A value of 0
        // checks nothing.
        size_t untouchedUntil; // frames before this are far ahead of any peak
    };
    const Case cases[] = {
        {"quiet sine", sine(440.0, 0.5f, 20000), 20000},
        {"loud sine", sine(440.0, 2.5f, 20000), 0},
        {"lone spike", spike, 9000},
        {"burst in a quiet sine", burst, 11000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The right channel at half the left: a limiter working per channel would change the balance.
        std::vector<float> frames(c.left.size() * 2);
        for (size_t i = 0; i < c.left.size(); ++i) {
            frames[2 * i] = c.left[i];
            frames[2 * i + 1] = 0.5f * c.left[i];
        }
        const std::vector<float> before = frames;
        const LimiterReport report = limitPeaks(&frames, 2, settings);
        float inputPeak = 0.0f;
        float outputPeak = 0.0f;
        for (size_t i = 0; i < c.left.size(); ++i) {
            inputPeak = std::max(inputPeak, std::fabs(before[2 * i]));
            outputPeak = std::max(outputPeak, std::fabs(frames[2 * i]));
            // The ratio is skipped where the input is zero, so silent frames give no 0/0.
            if (before[2 * i] != 0.0f) {
                ASSERT_NEAR(frames[2 * i + 1] / frames[2 * i], 0.5f, 1e-5f) << i;
            }
            if (i < c.untouchedUntil) {
                ASSERT_EQ(frames[2 * i], before[2 * i]) << i;
            }
        }
        EXPECT_LE(outputPeak, settings.ceiling);
        EXPECT_FLOAT_EQ(report.inputPeak, inputPeak);
        // The comma splits this into two arguments: a reduction below 1 must be reported exactly
        // when the input peak exceeded the ceiling.
        EXPECT_EQ(report.maxReduction<1.0f, inputPeak> settings.ceiling);
    }

    // After a burst the gain recovers with the release: half a second later the sine is back to level.
    std::vector<float> frames(burst.size() * 2);
    for (size_t i = 0; i < burst.size(); ++i) {
        // Both channels are equal here, so the interleaved RMS matches the mono RMS of the burst.
        frames[2 * i] = frames[2 * i + 1] = burst[i];
    }
    limitPeaks(&frames, 2, settings);
    // The check starts 22 050 frames (half a second) after the burst ends, at frame 34 550. The
    // limited signal must match the plain sine's RMS of about 0.212 to within 0.003.
    const size_t late = 12500 + static_cast<size_t>(0.5f * kRate);
    EXPECT_NEAR(rms(std::vector<float>(frames.begin() + 2 * late, frames.end())),
                rms(std::vector<float>(burst.begin() + late, burst.end())), 0.003);
}

TEST(Limiter, SoftClipIsLinearBelowTheKneeAndBoundedAbove) {
    // Starting below any possible output, so the first monotonic check always passes.
    float previous = -1.0f;
    // The input is swept in 0.001 steps from zero to 4, about eight times the knee.
    for (float x = 0.0f; x < 4.0f; x += 0.001f) {
        // Knee 0.5 and ceiling 0.9: the output is exact below the knee, capped at 0.9, never
        // decreasing, and symmetric about zero.
        const float y = softClip(x, 0.5f, 0.9f);
        if (x <= 0.5f) {
            ASSERT_EQ(y, x);
        }
        ASSERT_LE(y, 0.9f) << x;
        ASSERT_GE(y, previous) << x;
        ASSERT_EQ(softClip(-x, 0.5f, 0.9f), -y);
        previous = y;
    }
}

TEST(Noise, SeedsGiveRepeatableIndependentStreams) {
    // Equal seeds must give identical streams, and a neighbouring seed must differ in more than
    // 99% of 100 000 draws.
    cNoise a(42);
    cNoise b(42);
    cNoise c(43);
    int differences = 0;
    double sum = 0.0;
    for (int i = 0; i < 100000; ++i) {
        const float x = a.next();
        ASSERT_EQ(x, b.next());
        ASSERT_GE(x, -1.0f);
        ASSERT_LT(x, 1.0f);
        differences += x != c.next() ? 1 : 0;
        sum += x;
    }
    EXPECT_GT(differences, 99000);
    // A mean within 0.01 of zero over 100 000 samples checks that the range is used evenly around
    // zero.
    EXPECT_NEAR(sum / 100000.0, 0.0, 0.01);
    // Swapping the arguments to mixSeed must change the result, while repeating the same pair must
    // not.
    EXPECT_NE(mixSeed(1, 2), mixSeed(2, 1));
    EXPECT_EQ(mixSeed(7, 9), mixSeed(7, 9));
}

} // namespace
