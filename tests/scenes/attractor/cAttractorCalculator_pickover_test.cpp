// The Pickover calculator: its noise table taken from the random table after the module's cursor, the
// orbit's first point and its form with all parameters 0, the noise cursor across calls, and a
// checksum of a run that every build (normal and sanitizer) must reproduce.
#include "scenes/attractor/cAttractorCalculator_pickover.h"

#include "post/post_common.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr float kShowParameters[4] = {2.24f, 0.43f, -0.65f, -2.43f};

std::unique_ptr<cAttractorCalculator_pickover> calculatorAfterCursor(uint32_t cursor) {
    rnd_cursor = cursor;
    return std::make_unique<cAttractorCalculator_pickover>();
}

TEST(PickoverCalculator, NoiseTableStartsAfterTheRandomCursorAndMovesIt) {
    struct Case {
        uint32_t cursor;
        uint32_t firstIndex; // of rnd_table, for noise entry 0
    };
    const Case kCases[] = {{0, 2}, {5, 7}, {131070, 0}, {131071, 1}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.cursor);
        const auto calculator = calculatorAfterCursor(c.cursor);
        EXPECT_EQ(calculator->noise(0), static_cast<double>(rnd_table[c.firstIndex]) - 0.5);
        EXPECT_EQ(calculator->noise(1), static_cast<double>(rnd_table[(c.firstIndex + 1) & 0x1FFFF]) - 0.5);
        const uint32_t lastIndex = (c.firstIndex + 999999) & 0x1FFFF;
        EXPECT_EQ(calculator->noise(999999), static_cast<double>(rnd_table[lastIndex]) - 0.5);
        EXPECT_EQ(rnd_cursor, lastIndex);
    }
}

TEST(PickoverCalculator, StartsWithInitialJitterAndTheOrbitAtTheOrigin) {
    const auto calculator = calculatorAfterCursor(0);
    EXPECT_EQ(calculator->jitter(), 5e-4);
    EXPECT_EQ(calculator->noiseCursor(), 0);
    // Whatever the parameters, a restart's first point is (0, -1, 0) before any noise.
    for (const float a : {0.0f, 2.24f, -3.0f}) {
        std::vector<float> out(6, 99.0f);
        calculator->compute(out.data(), 1, 1.0f, 1.0f, 1.0f, 1.0f); // move away from the origin
        calculator->restart(out.data(), 1, a, kShowParameters[1], kShowParameters[2], kShowParameters[3]);
        EXPECT_EQ(out[0], 0.0f);
        EXPECT_EQ(out[1], -1.0f);
        EXPECT_EQ(out[2], 0.0f);
        EXPECT_EQ(out[3], 99.0f) << "one point written";
    }
}

TEST(PickoverCalculator, WithParametersZeroTheOrbitIsMinusZMinusOneSinX) {
    const auto calculator = calculatorAfterCursor(0);
    calculator->setJitter(0.25); // large, so every step moves visibly
    constexpr int kPoints = 200;
    std::vector<float> out(kPoints * 3);
    calculator->restart(out.data(), kPoints, 0.0f, 0.0f, 0.0f, 0.0f);
    for (int i = 1; i < kPoints; ++i) {
        SCOPED_TRACE(i);
        // The point this step started from: the previous one plus its three noise values.
        const double x = calculator->noise(3 * (i - 1)) * 0.25 + out[3 * (i - 1)];
        const double z = calculator->noise(3 * (i - 1) + 2) * 0.25 + out[3 * (i - 1) + 2];
        EXPECT_NEAR(out[3 * i], -z, 1e-5);
        EXPECT_EQ(out[3 * i + 1], -1.0f);
        EXPECT_NEAR(out[3 * i + 2], std::sin(x), 1e-5);
    }
    EXPECT_EQ(calculator->noiseCursor(), 3 * kPoints);
}

TEST(PickoverCalculator, ZeroPointsOnlyReduceTheCursor) {
    const auto calculator = calculatorAfterCursor(0);
    std::vector<float> out(3 * 7);
    calculator->compute(out.data(), 7, 1.0f, 2.0f, 3.0f, 4.0f);
    const double before[3] = {calculator->current()[0], calculator->current()[1], calculator->current()[2]};
    calculator->setNoiseCursor(2345678);
    calculator->compute(out.data(), 0, 1.0f, 2.0f, 3.0f, 4.0f);
    EXPECT_EQ(calculator->noiseCursor(), 345678);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(calculator->current()[i], before[i]);
    }
}

TEST(PickoverCalculator, SplitRunsContinueTheOrbitAcrossTheNoiseWrap) {
    // Starting three values before the end of the noise table, one run of 2000 points equals two
    // runs of 1000: the orbit and the cursor carry over, and the reads wrap to the table's start.
    const auto whole = calculatorAfterCursor(77);
    const auto split = calculatorAfterCursor(77);
    whole->setNoiseCursor(999997);
    split->setNoiseCursor(999997);
    const float* p = kShowParameters;
    std::vector<float> one(6000);
    std::vector<float> two(6000);
    whole->restart(one.data(), 2000, p[0], p[1], p[2], p[3]);
    split->restart(two.data(), 1000, p[0], p[1], p[2], p[3]);
    split->compute(two.data() + 3000, 1000, p[0], p[1], p[2], p[3]);
    EXPECT_EQ(std::memcmp(one.data(), two.data(), one.size() * sizeof(float)), 0);
    EXPECT_EQ(whole->noiseCursor(), (999997 + 6000) % 1000000);
    EXPECT_EQ(split->noiseCursor(), whole->noiseCursor());
}

TEST(PickoverCalculator, FirstThousandPointsChecksumIsTheSameInEveryBuild) {
    // FNV-1a over the bits of the first 1,000 points of a run with the show's parameters, the random
    // cursor at 0 and the initial jitter. The orbit is chaotic: a contracted multiply-add, another
    // rounding or another table would change it within a few hundred points.
    const auto calculator = calculatorAfterCursor(0);
    std::vector<float> out(3000);
    const float* p = kShowParameters;
    calculator->restart(out.data(), 1000, p[0], p[1], p[2], p[3]);
    uint64_t hash = 14695981039346656037ull;
    for (const float value : out) {
        uint32_t bits = 0;
        std::memcpy(&bits, &value, sizeof(bits));
        for (int byte = 0; byte < 4; ++byte) {
            hash ^= (bits >> (8 * byte)) & 0xFFu;
            hash *= 1099511628211ull;
        }
    }
    EXPECT_EQ(hash, 0xf1b07acd6d9bf959ull) << std::hex << "checksum 0x" << hash << "; points 999: " << out[2997] << " "
                            << out[2998] << " " << out[2999];
}

} // namespace
