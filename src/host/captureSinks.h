// Where captured frames go: a video through the ffmpeg program (raw frames on a pipe, the music of
// the range from a WAV excerpt), PNG files in a folder, or one contact sheet. Each writes under a
// temporary name and renames on success, so a failed capture never leaves a partial file under the
// name asked for. Frames are BGRA bytes with rows bottom-up, the size of the window.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class cDecodedMusic;

class iFrameSink {
public:
    virtual ~iFrameSink() = default;
    // False after a log line (on the terminal) when the frame cannot be written.
    virtual bool frame(int64_t ms, const uint8_t* bgra, int width, int height) = 0;
    // Completes the output under its final name; false after a line when that fails.
    virtual bool finish() = 0;
    // Removes whatever was written so far.
    virtual void abandon() = 0;
};

struct VideoRequest {
    std::string path;
    int fps = 30;
    int width = 0;
    int height = 0;
    int64_t fromMs = 0;
    int64_t frameCount = 0;
    const cDecodedMusic* music = nullptr;
};

// Null after a line on `terminal` when ffmpeg cannot be started or the sound cannot be written.
std::unique_ptr<iFrameSink> makeVideoSink(const VideoRequest& request, FILE* terminal);
std::unique_ptr<iFrameSink> makePngFolderSink(const std::string& folder, FILE* terminal);
// The letterbox rows [viewportY, viewportY + viewportHeight) of each frame, scaled down, in a grid of
// `columns`, each with its time written under it.
std::unique_ptr<iFrameSink> makeContactSheetSink(const std::string& path, int viewportY, int viewportHeight,
                                                 size_t frameCount, FILE* terminal);

// The time a contact sheet writes under a frame: "m:ss.mmm".
std::string sheetTimeLabel(int64_t ms);

// Saves BGRA bottom-up pixels as a 24-bit PNG through a temporary name; false when it cannot.
bool savePng(const std::string& path, const uint8_t* bgra, int width, int height);
