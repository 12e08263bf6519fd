// The music as a picture: a log-frequency spectrogram in the show's violet under a strip of bar
// ticks, with the bar grid over it. Drawn by `music spectrogram` on its own and by `tracks plot
// --music` above the track lanes, so both read the same picture on the same time axis. Its dB are per
// FFT bin, scaled so a full-scale sine reads 0 dB.
#pragma once

#include "cRgbImage.h"
#include "musicDecoder.h"

// Pixels of bar ticks along the top of the picture.
constexpr int kSpectrogramGridStrip = 12;

struct SpectrogramScale {
    double lowestHz = 0.0;
    double highestHz = 0.0;
    double floorDb = 0.0;
    double topDb = 0.0;
};

// A picture `width` wide and kSpectrogramGridStrip + `height` high: column x shows music time
// fromMs + x * (toMs - fromMs) / width (silence outside the signal), the top row the highest frequency.
cRgbImage drawSpectrogram(const MonoSignal& signal, double fromMs, double toMs, int width, int height,
                          SpectrogramScale* scale);
