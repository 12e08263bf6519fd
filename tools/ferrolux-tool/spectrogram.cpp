// Spectrogram drawing: Hann-windowed FFTs of the mono signal, several per pixel column when the
// columns are wide, each row the loudest bin of its slice of the log-frequency axis.
#include "spectrogram.h"

#include "barGrid.h"
#include "sound/cSpectrumAnalyzer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr int kFftSize = 4096;
constexpr double kLowestHz = 30.0;
constexpr double kHighestHz = 20000.0;
constexpr double kFloorDb = -100.0;
constexpr double kTopDb = -5.0;

// The show's violet, from black through deep indigo and violet to white at the loudest.
Rgb paletteAt(double t) {
    struct Stop {
        double at = 0.0;
        Rgb colour;
    };
    static const Stop kStops[] = {{0.0, {5, 3, 12}},
                                  {0.3, {38, 18, 92}},
                                  {0.58, {121, 85, 255}},
                                  {0.82, {200, 175, 255}},
                                  {1.0, {255, 255, 255}}};
    t = std::clamp(t, 0.0, 1.0);
    for (size_t i = 1; i < std::size(kStops); ++i) {
        if (t <= kStops[i].at) {
            const double u = (t - kStops[i - 1].at) / (kStops[i].at - kStops[i - 1].at);
            auto mix = [u](uint8_t a, uint8_t b) {
                return static_cast<uint8_t>(std::lround(a + (b - a) * u));
            };
            const Rgb& a = kStops[i - 1].colour;
            const Rgb& b = kStops[i].colour;
            return Rgb{mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b)};
        }
    }
    return kStops[std::size(kStops) - 1].colour;
}

// Power per bin of Hann-windowed blocks, scaled so that a full-scale sine on a bin is 0 dB.
class PowerSpectrum {
public:
    PowerSpectrum() : m_block(kFftSize), m_magnitudes(kFftSize / 2) {}

    // Adds the power of the window centred on `centre` (zeros outside the signal) into power[0 ... N/2).
    void accumulate(const std::vector<float>& signal, int64_t centre, std::vector<double>* power) {
        const int64_t start = centre - kFftSize / 2;
        for (int i = 0; i < kFftSize; ++i) {
            const int64_t at = start + i;
            const bool inside = at >= 0 && at < static_cast<int64_t>(signal.size());
            m_block[static_cast<size_t>(i)] = inside ? signal[static_cast<size_t>(at)] : 0.0f;
        }
        m_analyzer.magnitudes(m_block.data(), kFftSize, true, m_magnitudes.data());
        // The analyzer reads a windowed full-scale sine as 0.5: twice its magnitude is 1, 0 dB.
        for (int b = 0; b < kFftSize / 2; ++b) {
            const double magnitude = 2.0 * m_magnitudes[static_cast<size_t>(b)];
            (*power)[static_cast<size_t>(b)] += magnitude * magnitude;
        }
    }

private:
    cSpectrumAnalyzer m_analyzer;
    std::vector<float> m_block;
    std::vector<float> m_magnitudes;
};

} // namespace

cRgbImage drawSpectrogram(const MonoSignal& signal, double fromMs, double toMs, int width, int height,
                          SpectrogramScale* scale) {
    const int w = std::max(width, 1);
    const int h = std::max(height, 1);
    const double rate = signal.rate;
    const std::vector<float>& mono = signal.samples;
    const double highest = std::min(kHighestHz, rate / 2.0);
    const double lowest = std::min(kLowestHz, highest / 2.0);
    const double octaves = std::log2(highest / lowest);
    const double firstFrame = fromMs * rate / 1000.0;
    const double framesPerColumn = (toMs - fromMs) * rate / 1000.0 / w;
    // Enough transforms per column to see every sample, up to eight.
    const int perColumn = static_cast<int>(std::clamp(std::ceil(framesPerColumn / (kFftSize / 2)), 1.0, 8.0));

    cRgbImage image(w, kSpectrogramGridStrip + h, paletteAt(0.0));
    PowerSpectrum spectrum;
    std::vector<double> power(kFftSize / 2 + 1);
    const double binHz = rate / kFftSize;
    for (int x = 0; x < w; ++x) {
        std::fill(power.begin(), power.end(), 0.0);
        for (int j = 0; j < perColumn; ++j) {
            const double centre = firstFrame + (x + (j + 0.5) / perColumn) * framesPerColumn;
            spectrum.accumulate(mono, static_cast<int64_t>(std::llround(centre)), &power);
        }
        for (int y = 0; y < h; ++y) {
            // Row y spans a slice of the log axis; the top row is the highest frequency.
            const double lowHz = lowest * std::exp2(octaves * (h - 1 - y) / h);
            const double highHz = lowest * std::exp2(octaves * (h - y) / h);
            const int firstBin = static_cast<int>(std::ceil(lowHz / binHz));
            const int lastBin = static_cast<int>(std::floor(highHz / binHz));
            double p = 0.0;
            if (firstBin <= lastBin) {
                for (int b = firstBin; b <= std::min(lastBin, kFftSize / 2); ++b) {
                    p = std::max(p, power[static_cast<size_t>(b)]);
                }
            } else {
                // Fewer than one bin per row (the low end): interpolate between the neighbours.
                const double bin = std::sqrt(lowHz * highHz) / binHz;
                const int below = std::min(static_cast<int>(bin), kFftSize / 2 - 1);
                const double u = bin - below;
                p = power[static_cast<size_t>(below)] * (1.0 - u) + power[static_cast<size_t>(below + 1)] * u;
            }
            const double db = 10.0 * std::log10(p / perColumn + 1e-30);
            image.set(x, kSpectrogramGridStrip + y, paletteAt((db - kFloorDb) / (kTopDb - kFloorDb)));
        }
    }

    // Frequency guides at 100 Hz, 1 kHz and 10 kHz, faint.
    for (double hz : {100.0, 1000.0, 10000.0}) {
        if (hz > lowest && hz < highest) {
            const int y =
                kSpectrogramGridStrip + h - 1 - static_cast<int>(std::floor(std::log2(hz / lowest) / octaves * h));
            for (int x = 0; x < w; x += 4) {
                image.blend(x, y, Rgb{150, 140, 190}, 0.35f);
                image.blend(x + 1, y, Rgb{150, 140, 190}, 0.35f);
            }
        }
    }
    // The bar grid, over the picture and as ticks in a dark strip above it: 8-bar phrases bright,
    // bars dim, beats as short ticks where there is room.
    BarGridStyle grid;
    grid.phraseAlpha = 0.6f;
    grid.barAlpha = 0.16f;
    grid.tickStrip = kSpectrogramGridStrip;
    grid.stripBackground = Rgb{10, 8, 20};
    grid.barTick = Rgb{200, 185, 255};
    grid.beatTick = Rgb{150, 130, 220};
    drawBarGrid(image, fromMs, toMs, grid);
    *scale = SpectrogramScale{lowest, highest, kFloorDb, kTopDb};
    return image;
}
