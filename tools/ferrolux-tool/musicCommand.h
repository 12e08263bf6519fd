// `ferrolux-tool music ...`: what the show's music file holds, measured the way the player decodes it:
// its length and format with peak and RMS levels per 8-bar phrase, and a spectrogram over the bar
// grid, for checking the track by eye against the show's plan.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

// args are the words after "music". Returns the process exit code.
int runMusicCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

extern const char* const kMusicUsage;
