// The bar grid over a plot of music time, from the show grid's tempo and divisions.
#include "barGrid.h"

#include "contract/showGrid.h"

#include <cmath>
#include <cstdint>

namespace {

constexpr int kBarsPerPhrase = 8;
constexpr double kMinBeatPixels = 6.0;
constexpr double kMinBarPixels = 4.0;

} // namespace

void drawBarGrid(cRgbImage& image, double fromMs, double toMs, const BarGridStyle& style) {
    const int w = image.width();
    const int h = image.height();
    if (w <= 0 || !(toMs > fromMs)) {
        return;
    }
    const double msPerBeat = showGrid::kMsPerBeat;
    const double pixelsPerBeat = msPerBeat / ((toMs - fromMs) / w);
    const int strip = style.tickStrip;
    if (strip > 0) {
        image.fillRect(0, 0, w, strip, style.stripBackground);
    }
    const auto firstBeat = static_cast<int64_t>(std::ceil(fromMs / msPerBeat - 1e-9));
    for (int64_t beat = firstBeat; beat * msPerBeat <= toMs; ++beat) {
        const int x = static_cast<int>(std::lround((beat * msPerBeat - fromMs) / (toMs - fromMs) * w));
        if (beat % (showGrid::kBeatsPerBar * kBarsPerPhrase) == 0) {
            image.verticalLine(x, 0, h - 1, style.phrase, style.phraseAlpha);
        } else if (beat % showGrid::kBeatsPerBar == 0 && pixelsPerBeat * showGrid::kBeatsPerBar >= kMinBarPixels) {
            image.verticalLine(x, strip, h - 1, style.bar, style.barAlpha);
            if (strip > 0) {
                image.verticalLine(x, strip / 2, strip - 1, style.barTick, 0.8f);
            }
        } else if (pixelsPerBeat >= kMinBeatPixels) {
            if (strip > 0) {
                image.verticalLine(x, strip - 3, strip - 1, style.beatTick, 0.8f);
            } else {
                image.verticalLine(x, 0, h - 1, style.beat, style.beatAlpha);
            }
        }
    }
}
