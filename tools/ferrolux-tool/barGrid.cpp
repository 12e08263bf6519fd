// The bar grid over a plot of music time, from the show grid's tempo and divisions.
#include "barGrid.h"

#include "contract/showGrid.h"
#include "strokeGlyphs.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <string>

namespace {

constexpr int kBarsPerPhrase = 8;
constexpr double kMinBeatPixels = 6.0;
constexpr double kMinBarPixels = 4.0;

constexpr float kGlyphPixels = 1.5f;   // pixels per unit of the stroke lettering: letters 9 pixels high
constexpr float kStrokeHalfWidth = 0.8f; // pixels either side of a stroke's centre line
constexpr int kNameRowHeight = 14;
const Rgb kSectionColour{255, 190, 90};
const Rgb kNameColour{245, 235, 225};

// Stroke text with its top left corner at (x, y), anti-aliased by the distance to the nearest stroke.
void drawText(cRgbImage& image, int x, int y, const std::string& text, Rgb colour) {
    const std::vector<StrokeSegment> strokes = strokeText(text.c_str());
    const int w = static_cast<int>(std::ceil(strokeTextWidth(text.c_str()) * kGlyphPixels)) + 2;
    const int h = static_cast<int>(std::ceil(kGlyphHeight * kGlyphPixels)) + 2;
    for (int py = -1; py < h; ++py) {
        for (int px = -1; px < w; ++px) {
            // The pixel's centre in glyph units, y up from the baseline.
            const float gx = (px + 0.5f) / kGlyphPixels;
            const float gy = kGlyphHeight - (py + 0.5f) / kGlyphPixels;
            float d = 1e9f;
            for (const StrokeSegment& s : strokes) {
                d = std::min(d, distanceToStroke(gx, gy, s));
            }
            const float coverage = std::clamp(kStrokeHalfWidth + 0.5f - d * kGlyphPixels, 0.0f, 1.0f);
            if (coverage > 0.0f) {
                image.blend(x + px, y + py, colour, coverage);
            }
        }
    }
}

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

void drawSectionNames(cRgbImage& image, double fromMs, double toMs, const Arrangement& arrangement, int top) {
    const int w = image.width();
    if (w <= 0 || !(toMs > fromMs)) {
        return;
    }
    image.fillRect(0, top, w, top + kSectionStripHeight, Rgb{16, 12, 26});
    int rowEnd[2] = {-1000000, -1000000}; // the right end of the last name in each row
    for (const Section& section : arrangement.sections) {
        const double startMs = (section.firstBar - 1) * showGrid::kBarSeconds * 1000.0;
        if (startMs > toMs) {
            break;
        }
        const double endMs = section.lastBar * showGrid::kBarSeconds * 1000.0;
        if (endMs < fromMs) {
            continue;
        }
        const int x = static_cast<int>(std::lround((startMs - fromMs) / (toMs - fromMs) * w));
        image.verticalLine(x, top + kSectionStripHeight, image.height() - 1, kSectionColour, 0.35f);
        std::string name = section.name;
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        // A section that starts before the picture keeps its name at the left edge.
        const int textX = std::max(x, 0) + 4;
        const int textWidth = static_cast<int>(std::ceil(strokeTextWidth(name.c_str()) * kGlyphPixels));
        const int row = textX > rowEnd[0] + 6 ? 0 : (textX > rowEnd[1] + 6 ? 1 : (rowEnd[0] <= rowEnd[1] ? 0 : 1));
        const int rowTop = top + 2 + row * kNameRowHeight;
        image.verticalLine(x, rowTop, top + kSectionStripHeight - 1, kSectionColour);
        drawText(image, textX, rowTop + 2, name, kNameColour);
        rowEnd[row] = textX + textWidth;
    }
}
