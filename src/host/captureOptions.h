// The command line of the host: no options plays the show; the capture options render it offline to
// a video, to PNG frames or to a contact sheet. Parsing checks everything before anything starts,
// and the frame arithmetic of a capture lives here so that it is tested in one place.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class CaptureMode { Show, Help, Video, Frames, ContactSheet };

struct CaptureOptions {
    CaptureMode mode = CaptureMode::Show;
    std::string output;        // the video file, the frames' folder or the sheet's file
    int64_t fromMs = 0;
    int64_t toMs = 0;          // end of the range, not included; the end mark unless given
    int fps = 30;
    std::vector<int64_t> atMs; // --frames --at: the chosen times, in the order given
    int64_t everyMs = 2000;    // --contact-sheet: time between the sheet's frames
    int64_t warmUpMs = 200;    // frames drawn (not kept) before a range or a chosen frame
};

struct ParsedCommandLine {
    bool ok = false;
    CaptureOptions options;
    std::string error; // one line, when not ok
};

constexpr int kLargestFps = 240;
constexpr int64_t kLongestWarmUpMs = 10000;
constexpr int kBadInputExitCode = 2;

// args are the words after the program name.
ParsedCommandLine parseCommandLine(const std::vector<std::string>& args);

// What --help prints.
const char* captureUsage();

// Frame n of a range starting at fromMs shows fromMs + floor(n * 1000 / fps).
constexpr int64_t captureFrameTimeMs(int64_t fromMs, int fps, int64_t n) { return fromMs + n * 1000 / fps; }
// The frames whose time lies in [fromMs, toMs).
constexpr int64_t captureFrameCount(int64_t fromMs, int64_t toMs, int fps) {
    return toMs > fromMs ? ((toMs - fromMs) * fps + 999) / 1000 : 0;
}

// The times a capture keeps, in order: the chosen times, every frame of the range, or the sheet's.
std::vector<int64_t> captureTimes(const CaptureOptions& options);

// The file name of a frame in a --frames folder: the time in ms, six digits ("001500.png").
std::string frameFileName(int64_t ms);
