// Sync sheets: the text form of sync tracks that a show author writes by hand.
//
//   ; comment to the end of the line
//   track raymarch#layer          ; starts a track: every key below belongs to it
//       1:1:0      1.0   step      ; BAR:BEAT:ROW (bars and beats from 1, rows 0..7), value, interpolation
//       17:1       0.0             ; ROW may be left out; the interpolation defaults to step
//       13714ms    2.0   linear    ; or a time in milliseconds, rounded to the nearest row
//       r-8        0.5   smooth    ; or a raw row number
//       drop       1.0             ; or a section of the music's arrangement: its first bar, beat 1
//       drop+3:2   0.5             ; NAME[+BARS][:BEAT[:ROW]]: BARS bars into the section, then as above
//
// Interpolations: step, linear, smooth, ramp (or a type number). Keys of a track must come in
// ascending time order, one per row.
//
// Section times need the arrangement (data/music/arrangement.txt, `tracks build --arrangement FILE`).
// A time that starts with a letter names a section, except r followed by a digit or '-', which is a
// raw row. BARS runs from 0 to the section's length in bars: "drop+8" of the eight bars 17-24 is bar
// 25, the first bar of the next section, so a key can close a section where the next one begins; any
// further is an error, as is a section name the arrangement does not have or has twice.
#pragma once

#include "arrangement.h"
#include "contract/showGrid.h"
#include "sync/syncTrack.h"

#include <string>
#include <vector>

struct SheetGrid {
    int beatsPerBar = showGrid::kBeatsPerBar;
    int rowsPerBeat = showGrid::kRowsPerBeat;
    double beatsPerMinute = showGrid::kBeatsPerMinute;
    // The sections a time may name; null when no arrangement was given.
    const Arrangement* arrangement = nullptr;
};

struct SheetTrack {
    SyncTrack track;
    std::string file; // where it was defined, for messages
    int line = 0;
};

// Parses one sheet. On errors appends "file:line: message" lines to errors and returns false;
// tracks parsed so far are kept, so every error of a sheet is reported in one go.
bool parseSyncSheet(const std::string& text, const std::string& fileName, const SheetGrid& grid,
                    std::vector<SheetTrack>* tracks, std::vector<std::string>* errors);

// A row as the sheet writes it: "BAR:BEAT:ROW" for rows from 0, "r<row>" before.
std::string formatSheetTime(int32_t row, const SheetGrid& grid);

// A track as sheet text, such that parsing it gives the same keys, bit for bit.
std::string formatSyncSheet(const SyncTrack& track, const SheetGrid& grid);
