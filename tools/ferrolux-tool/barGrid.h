// The show's bar grid drawn over a plot of music time: 8-bar phrases, bars and, where they are at
// least six pixels apart, beats. Used by the track plots and the spectrogram, so both read the same
// grid as the sheets are written on.
#pragma once

#include "arrangement.h"
#include "cRgbImage.h"

struct BarGridStyle {
    Rgb phrase{255, 255, 255};
    float phraseAlpha = 1.0f;
    Rgb bar{255, 255, 255};
    float barAlpha = 1.0f;
    Rgb beat{255, 255, 255};
    float beatAlpha = 1.0f;
    // Height of a strip along the top that holds the bar and beat ticks, with the lines below it;
    // 0 draws every line over the whole height.
    int tickStrip = 0;
    Rgb stripBackground{0, 0, 0};
    Rgb barTick{255, 255, 255};
    Rgb beatTick{255, 255, 255};
};

// Pixel column x of the image shows music time fromMs + x * (toMs - fromMs) / width.
void drawBarGrid(cRgbImage& image, double fromMs, double toMs, const BarGridStyle& style);

// Pixel rows of the strip drawSectionNames writes in: two rows of names, so short sections side by
// side keep their names apart.
constexpr int kSectionStripHeight = 30;

// The arrangement's sections on the same time axis: the strip from y = top, kSectionStripHeight
// high, gets each section's name in capitals at its first bar, and a line marks where each section
// starts across the rest of the picture below the strip.
void drawSectionNames(cRgbImage& image, double fromMs, double toMs, const Arrangement& arrangement, int top);
