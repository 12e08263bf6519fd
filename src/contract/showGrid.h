// The show's grid and its music: the tempo, the bar and row divisions every sync track is keyed on,
// the end mark and the music file. The host, the scenes and the tools all read them from here.
// Header only, no dependencies.
#pragma once

#include <cstdint>

namespace showGrid {

constexpr double kBeatsPerMinute = 140.0;
constexpr int kBeatsPerBar = 4;
constexpr int kRowsPerBeat = 8;
constexpr int kRowsPerBar = kBeatsPerBar * kRowsPerBeat;
constexpr double kMsPerBeat = 60000.0 / kBeatsPerMinute;
constexpr double kBarSeconds = kBeatsPerBar * 60.0 / kBeatsPerMinute;

// The show ends at the first music position above this.
constexpr int32_t kEndOfShowMs = 171000;

// The music, relative to the run tree's root.
constexpr const char* kMusicFile = "data/music/demotrack-2014-03-24e.ogg";

} // namespace showGrid
