// Sync sheets: the text form of sync tracks that a show author writes by hand.
//
//   ; comment to the end of the line
//   track raymarch#layer          ; starts a track: every key below belongs to it
//       1:1:0      1.0   step      ; BAR:BEAT:ROW (bars and beats from 1, rows 0..7), value, interpolation
//       17:1       0.0             ; ROW may be left out; the interpolation defaults to step
//       13714ms    2.0   linear    ; or a time in milliseconds, rounded to the nearest row
//       r-8        0.5   smooth    ; or a raw row number
//
// Interpolations: step, linear, smooth, ramp (or a type number). Keys of a track must come in
// ascending time order, one per row.
#pragma once

#include "contract/showGrid.h"
#include "sync/syncTrack.h"

#include <string>
#include <vector>

struct SheetGrid {
    int beatsPerBar = showGrid::kBeatsPerBar;
    int rowsPerBeat = showGrid::kRowsPerBeat;
    double beatsPerMinute = showGrid::kBeatsPerMinute;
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
