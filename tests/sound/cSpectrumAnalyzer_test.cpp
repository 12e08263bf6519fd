// FFT magnitudes: the scale of a sine centred on a bin, with and without the window, and lengths.
#include "sound/cSpectrumAnalyzer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

// The sine completes exactly bin cycles over length samples, putting it on a bin centre; 256
// samples with bin 10 give 10 whole cycles.
std::vector<float> sine(int length, double bin, double amplitude) {
    std::vector<float> samples(static_cast<size_t>(length));
    for (int i = 0; i < length; ++i) {
        samples[static_cast<size_t>(i)] =
            static_cast<float>(amplitude * std::sin(2.0 * std::numbers::pi * bin * i / length));
    }
    return samples;
}

// Strict > keeps the lowest index among equal maxima.
int peakBin(const std::vector<float>& magnitudes) {
    int best = 0;
    for (int k = 1; k < static_cast<int>(magnitudes.size()); ++k) {
        if (magnitudes[static_cast<size_t>(k)] > magnitudes[static_cast<size_t>(best)]) {
            best = k;
        }
    }
    return best;
}

TEST(Spectrum, FullScaleSineOnABinReadsOneWithoutWindowAndAboutHalfWithIt) {
    cSpectrumAnalyzer analyzer;
    struct Case {
        int length;
        int bin;
    };
    // Each length yields length / 2 magnitudes, e.g. 2048 gives 1024.
    for (const Case c : {Case{256, 10}, Case{2048, 93}, Case{16384, 1000}}) {
        SCOPED_TRACE(c.length);
        const std::vector<float> samples = sine(c.length, c.bin, 1.0);
        std::vector<float> plain(static_cast<size_t>(c.length / 2));
        std::vector<float> windowed(plain.size());
        ASSERT_TRUE(analyzer.magnitudes(samples.data(), c.length, false, plain.data()));
        ASSERT_TRUE(analyzer.magnitudes(samples.data(), c.length, true, windowed.data()));
        EXPECT_EQ(peakBin(plain), c.bin);
        EXPECT_EQ(peakBin(windowed), c.bin);
        // A full-scale sine reads 1.0 unwindowed and 0.5 with the window, to within 1e-3.
        EXPECT_NEAR(plain[static_cast<size_t>(c.bin)], 1.0, 1e-3);
        EXPECT_NEAR(windowed[static_cast<size_t>(c.bin)], 0.5, 1e-3);
        // Without a window a centred sine leaks nowhere; the window spreads it to the two neighbours.
        EXPECT_NEAR(plain[static_cast<size_t>(c.bin + 2)], 0.0, 1e-3);
        EXPECT_NEAR(windowed[static_cast<size_t>(c.bin + 1)], 0.25, 1e-3);
    }
}

TEST(Spectrum, ConstantSignalReadsItsLevelInBinZero) {
    cSpectrumAnalyzer analyzer;
    // A constant 0.25 reads 0.25 in bin 0 and nothing in bin 1.
    const std::vector<float> samples(512, 0.25f);
    std::vector<float> out(256);
    ASSERT_TRUE(analyzer.magnitudes(samples.data(), 512, false, out.data()));
    EXPECT_NEAR(out[0], 0.25, 1e-5);
    EXPECT_NEAR(out[1], 0.0, 1e-5);
}

TEST(Spectrum, RefusesLengthsThatAreNotPowersOfTwo) {
    cSpectrumAnalyzer analyzer;
    std::vector<float> samples(200000, 0.0f);
    std::vector<float> out(100000, -1.0f);
    // 1 and 131072 are powers of two yet are refused as well, while 256 to 16384 are accepted in
    // the first test.
    for (int length : {0, 1, 100, 1000, 131072}) {
        SCOPED_TRACE(length);
        EXPECT_FALSE(analyzer.magnitudes(samples.data(), length, true, out.data()));
    }
    // Refused calls write nothing: out[0] keeps its -1.
    EXPECT_EQ(out[0], -1.0f);
}

} // namespace
