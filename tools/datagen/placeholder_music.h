// A placeholder music track on the show's grid (140 BPM, 8-bar phrases), synthesised in code:
// pads, bass, kick, hats and an arpeggio, 171.5 seconds long, so the show has sound and a clock
// until the real track is composed.
#pragma once

#include <vector>

constexpr int kPlaceholderRate = 44100;
constexpr double kPlaceholderSeconds = 171.5;

// Interleaved stereo frames in [-1, 1], the same for every run.
std::vector<float> synthesisePlaceholderMusic();
