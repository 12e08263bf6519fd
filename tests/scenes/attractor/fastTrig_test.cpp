// The table sine and cosine: within one angle step of the C library over the range the orbit uses,
// and inside the tables for any angle at all (NaN, infinities, angles far past 2^52 steps).
#include "scenes/attractor/fastTrig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(FastTrig, MatchesTheLibraryWithinOneAngleStep) {
    // One step of 2 pi / 2^20 moves sin by at most that much; rounding to the nearest step costs
    // half of it, the float tables a few float ulps more.
    const double tolerance = kTrigAngleQuantum;
    double worstSin = 0.0;
    double worstCos = 0.0;
    for (int i = -200000; i <= 200000; ++i) {
        const double angle = i * 0.0005 + 0.00001 * (i % 7); // [-100, 100], off the table grid
        worstSin = std::max(worstSin, std::abs(fastSin(angle) - std::sin(angle)));
        worstCos = std::max(worstCos, std::abs(fastCos(angle) - std::cos(angle)));
    }
    EXPECT_LE(worstSin, tolerance);
    EXPECT_LE(worstCos, tolerance);
    EXPECT_GT(worstSin, 0.0) << "the tables are coarser than libm: a zero error means libm is being called";
}

TEST(FastTrig, ExactAtTheTableAngles) {
    EXPECT_EQ(fastSin(0.0), 0.0f);
    EXPECT_EQ(fastCos(0.0), 1.0f);
    const double quarterTurn = 6.283185307179586 / 4.0;
    EXPECT_NEAR(fastSin(quarterTurn), 1.0f, 1e-7);
    EXPECT_NEAR(fastCos(-quarterTurn), 0.0f, 1e-7);
    EXPECT_NEAR(fastSin(-quarterTurn), -1.0f, 1e-7);
}

TEST(FastTrig, AnyAngleIndexesInsideTheTables) {
    // The sanitizer build catches a read outside the tables; the values stay bounded either way.
    const double kCases[] = {std::numeric_limits<double>::quiet_NaN(),
                             -std::numeric_limits<double>::quiet_NaN(),
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(),
                             1e300,
                             -1e300,
                             6.0e10,
                             -6.0e10,
                             std::numeric_limits<double>::denorm_min(),
                             std::numeric_limits<double>::max()};
    for (const double angle : kCases) {
        SCOPED_TRACE(angle);
        const float s = fastSin(angle);
        const float c = fastCos(angle);
        EXPECT_TRUE(std::isfinite(s));
        EXPECT_TRUE(std::isfinite(c));
        EXPECT_LE(std::abs(s), 1.0001f);
        EXPECT_LE(std::abs(c), 1.0001f);
    }
}

TEST(FastTrig, TablesHoldTheirAnglesSineAndCosine) {
    const SinCosPair* coarse = coarseSinCosTable();
    const SinCosPair* fine = fineSinCosTable();
    for (int k : {0, 1, 256, 511, 1023, 1024}) {
        SCOPED_TRACE(k);
        EXPECT_FLOAT_EQ(coarse[k].s, static_cast<float>(std::sin(k * 6.283185307179586 / 1024.0)));
        EXPECT_FLOAT_EQ(coarse[k].c, static_cast<float>(std::cos(k * 6.283185307179586 / 1024.0)));
        EXPECT_FLOAT_EQ(fine[k].s, static_cast<float>(std::sin(k * 6.283185307179586 / 1048576.0)));
        EXPECT_FLOAT_EQ(fine[k].c, static_cast<float>(std::cos(k * 6.283185307179586 / 1048576.0)));
    }
}

} // namespace
