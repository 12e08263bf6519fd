// Video, PNG folder and contact sheet outputs of a capture.
#include "host/captureSinks.h"

#include "host/captureOptions.h"
#include "platform/childProcess.h"
#include "sound/cDecodedMusic.h"

#include <FreeImage.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr const char* kEncoder = "ffmpeg";

// Uses the error_code overload, so nothing is thrown and a path that does not exist is left alone;
// cleanup can call it for files that were never made.
void removeQuietly(const std::string& path) {
    std::error_code ignored;
    fs::remove(path, ignored);
}

// On failure the source is removed as well, so neither the temporary nor a partial result stays
// behind.
bool renameInto(const std::string& from, const std::string& to, FILE* terminal) {
    std::error_code error;
    fs::rename(from, to, error);
    if (error) {
        std::fprintf(terminal, "capture: cannot write \"%s\": %s\n", to.c_str(), error.message().c_str());
        removeQuietly(from);
        return false;
    }
    return true;
}

// The last lines of a log, for a failure report.
std::string tailOf(const std::string& path, size_t lines) {
    std::ifstream in(path);
    std::vector<std::string> all;
    for (std::string line; std::getline(in, line);) {
        all.push_back(line);
    }
    std::string text;
    // Starts `lines` from the end, or at zero when the log is shorter: with 3 lines and lines = 5
    // all 3 are kept, and with 12 lines indices 7 to 11 are kept.
    for (size_t i = all.size() > lines ? all.size() - lines : 0; i < all.size(); ++i) {
        text += "  ffmpeg: " + all[i] + "\n";
    }
    return text;
}

// The three working files are named from the output path plus a suffix, so they sit in the
// output's folder and the final rename of the video stays within it.
class cVideoSink final : public iFrameSink {
public:
    cVideoSink(const VideoRequest& request, FILE* terminal)
        : m_request(request), m_terminal(terminal), m_partial(request.path + ".partial"),
          m_sound(request.path + ".partial.wav"), m_log(request.path + ".partial.log") {}

    // Reached with a live child only when neither finish() nor abandon() ran; the child is waited
    // for, but no file is removed.
    ~cVideoSink() override {
        if (m_child != nullptr) {
            platform::finishChild(m_child);
        }
    }

    // The sound excerpt must exist before ffmpeg starts, because the command names it as the
    // second input.
    bool start() {
        if (!platform::programInPath(kEncoder)) {
            std::fprintf(m_terminal, "capture: the ffmpeg program is not installed (Debian: apt-get install ffmpeg)\n");
            return false;
        }
        const cDecodedMusic* music = m_request.music;
        // The excerpt begins at the sample of the range's start, so the sound lines up with frame
        // 0.
        const int64_t first = music->frameAtMs(m_request.fromMs);
        // Exactly as long as the frames: frameCount / fps seconds of sound.
        const int64_t count = (m_request.frameCount * music->rate() + m_request.fps / 2) / m_request.fps;
        // The sample count rounds to the nearest sample: 90 frames at 30 fps with a rate of 44100
        // give (3969000 + 15) / 30 = 132300, three seconds.
        if (!music->writeWav(m_sound, first, count)) {
            std::fprintf(m_terminal, "capture: cannot write the sound to \"%s\"\n", m_sound.c_str());
            removeQuietly(m_sound);
            return false;
        }
        const std::string size = std::to_string(m_request.width) + "x" + std::to_string(m_request.height);
        // Raw BGRA frames come in on stdin at the request's size and rate, and vflip turns the
        // bottom-up rows upright. The video comes from input 0 and the audio from the WAV. -f mp4
        // is needed because the .partial name gives ffmpeg no format to guess from.
        const std::vector<std::string> argv = {
            kEncoder, "-nostdin", "-hide_banner", "-loglevel", "error", "-y",
            "-f", "rawvideo", "-pix_fmt", "bgra", "-s", size, "-framerate", std::to_string(m_request.fps),
            "-i", "pipe:0", "-i", m_sound, "-map", "0:v:0", "-map", "1:a:0",
            "-vf", "vflip", "-c:v", "libx264", "-preset", "fast", "-crf", "18", "-pix_fmt", "yuv420p",
            "-c:a", "aac", "-b:a", "192k", "-movflags", "+faststart", "-f", "mp4", m_partial};
        std::string error;
        m_child = platform::startWithInputPipe(argv, m_log, &error);
        if (m_child == nullptr) {
            std::fprintf(m_terminal, "capture: cannot start ffmpeg: %s\n", error.c_str());
            abandon();
            return false;
        }
        return true;
    }

    bool frame(int64_t /*ms*/, const uint8_t* bgra, int width, int height) override {
        // Raw video has no frame headers, so each write must be exactly width * height * 4 bytes
        // of the size given with -s; the cast to size_t keeps the product out of int range.
        if (!platform::writeToChild(m_child, bgra, static_cast<size_t>(width) * height * 4)) {
            std::fprintf(m_terminal, "capture: ffmpeg stopped taking frames\n%s", tailOf(m_log, 5).c_str());
            return false;
        }
        return true;
    }

    bool finish() override {
        // The pointer is cleared at once, so neither the destructor nor abandon() finishes the
        // same child again; a nonzero status drops every working file.
        const int status = platform::finishChild(m_child);
        m_child = nullptr;
        if (status != 0) {
            std::fprintf(m_terminal, "capture: ffmpeg failed (exit status %d) writing \"%s\"\n%s", status,
                         m_request.path.c_str(), tailOf(m_log, 5).c_str());
            abandon();
            return false;
        }
        // The WAV and log only serve the encode, so they are removed on success too; the rename
        // comes last.
        removeQuietly(m_sound);
        removeQuietly(m_log);
        return renameInto(m_partial, m_request.path, m_terminal);
    }

    // Waits for a running child, then deletes all three working files; a second call finds no
    // child and missing files, which removeQuietly ignores.
    void abandon() override {
        if (m_child != nullptr) {
            platform::finishChild(m_child);
            m_child = nullptr;
        }
        removeQuietly(m_partial);
        removeQuietly(m_sound);
        removeQuietly(m_log);
    }

private:
    VideoRequest m_request;
    FILE* m_terminal;
    std::string m_partial;
    std::string m_sound;
    std::string m_log;
    platform::ChildProcess* m_child = nullptr;
};

// Each frame becomes its own PNG through savePng's temporary name, so a failure leaves the earlier
// frames in the folder.
class cPngFolderSink final : public iFrameSink {
public:
    cPngFolderSink(const std::string& folder, FILE* terminal) : m_folder(folder), m_terminal(terminal) {}

    bool frame(int64_t ms, const uint8_t* bgra, int width, int height) override {
        const std::string path = (fs::path(m_folder) / frameFileName(ms)).string();
        if (!savePng(path, bgra, width, height)) {
            std::fprintf(m_terminal, "capture: cannot write \"%s\"\n", path.c_str());
            return false;
        }
        m_written.push_back(path);
        return true;
    }
    bool finish() override { return true; }
    void abandon() override {}

private:
    std::string m_folder;
    FILE* m_terminal;
    std::vector<std::string> m_written;
};

// Digits and the label's punctuation on a 3 x 5 grid, top row first.
const char* glyphRows(char c) {
    // A character without a glyph gets an all-blank cell, which drawLabel skips while still
    // advancing past it.
    switch (c) {
    case '0': return "111101101101111";
    case '1': return "010110010010111";
    case '2': return "111001111100111";
    case '3': return "111001111001111";
    case '4': return "101101111001001";
    case '5': return "111100111001111";
    case '6': return "111100111101111";
    case '7': return "111001001001001";
    case '8': return "111101111101111";
    case '9': return "111101111001111";
    case ':': return "000010000010000";
    case '.': return "000000000000010";
    default: return "000000000000000";
    }
}

// Builds the sheet in memory as top-down RGB, 3 bytes a pixel, laid out from the first frame's
// width and the frame count given up front; the PNG is written only in finish().
class cContactSheetSink final : public iFrameSink {
public:
    static constexpr int kThumbWidth = 320;
    static constexpr int kColumns = 8;
    static constexpr int kGap = 8;
    static constexpr int kGlyphScale = 3;
    // The 5 glyph rows scaled by 3, plus a gap above and below: 15 + 16 = 31 pixels.
    static constexpr int kLabelHeight = 5 * kGlyphScale + 2 * kGap;

    cContactSheetSink(const std::string& path, int viewportY, int viewportHeight, size_t frameCount, FILE* terminal)
        : m_path(path), m_viewportY(viewportY), m_viewportHeight(viewportHeight), m_frameCount(frameCount),
          m_terminal(terminal) {}

    bool frame(int64_t ms, const uint8_t* bgra, int width, int height) override {
        if (m_sheet.empty()) {
            layOut(width);
        }
        const size_t index = m_placed++;
        // Frames past the constructor's count have no cell; they are counted and dropped without
        // failing the capture.
        if (index >= m_frameCount) {
            return true;
        }
        const int column = static_cast<int>(index % kColumns);
        const int row = static_cast<int>(index / kColumns);
        // With 320-pixel thumbnails, column 2 starts at 8 + 2 * 328 = 664; with 180-pixel
        // thumbnails, row 1 starts at 8 + (180 + 31) = 219.
        const int left = kGap + column * (m_thumbWidth + kGap);
        const int top = kGap + row * (m_thumbHeight + kLabelHeight);
        const int k = m_factor;
        // Box filter over k x k pixels of the letterbox; the sheet's rows run top-down.
        for (int y = 0; y < m_thumbHeight; ++y) {
            for (int x = 0; x < m_thumbWidth; ++x) {
                int sum[3] = {0, 0, 0};
                for (int dy = 0; dy < k; ++dy) {
                    // Frame rows run bottom-up, so the top thumbnail row reads from the viewport's
                    // top row, viewportY + viewportHeight - 1, moving down; rows outside the frame
                    // add nothing.
                    const int sourceRow = m_viewportY + m_viewportHeight - 1 - (y * k + dy);
                    if (sourceRow < 0 || sourceRow >= height) {
                        continue;
                    }
                    // x * k + dx stays below thumbWidth * factor, which is at most the frame
                    // width.
                    const uint8_t* p = bgra + (static_cast<size_t>(sourceRow) * width + x * k) * 4;
                    for (int dx = 0; dx < k; ++dx) {
                        sum[0] += p[dx * 4 + 2];
                        sum[1] += p[dx * 4 + 1];
                        sum[2] += p[dx * 4 + 0];
                    }
                }
                uint8_t* out = pixel(left + x, top + y);
                for (int c = 0; c < 3; ++c) {
                    out[c] = static_cast<uint8_t>(sum[c] / (k * k));
                }
            }
        }
        drawLabel(sheetTimeLabel(ms), left, top + m_thumbHeight + kGap);
        return true;
    }

    bool finish() override {
        if (m_sheet.empty()) {
            std::fprintf(m_terminal, "capture: no frames for the contact sheet\n");
            return false;
        }
        // The sheet is kept RGB top-down; savePng takes BGRA bottom-up.
        std::vector<uint8_t> bgra(static_cast<size_t>(m_width) * m_height * 4);
        for (int y = 0; y < m_height; ++y) {
            for (int x = 0; x < m_width; ++x) {
                // Reads the sheet's rows from the bottom, giving the bottom-up order savePng
                // takes, and writes blue, green, red with an opaque alpha.
                const uint8_t* in = pixel(x, m_height - 1 - y);
                uint8_t* out = &bgra[(static_cast<size_t>(y) * m_width + x) * 4];
                out[0] = in[2];
                out[1] = in[1];
                out[2] = in[0];
                out[3] = 255;
            }
        }
        if (!savePng(m_path, bgra.data(), m_width, m_height)) {
            std::fprintf(m_terminal, "capture: cannot write \"%s\"\n", m_path.c_str());
            return false;
        }
        return true;
    }

    void abandon() override {}

private:
    void layOut(int frameWidth) {
        // The scale is the whole number of times 320 fits, at least 1. A 1920-wide frame gives 6
        // and thumbnails 320 wide. An 800-wide frame gives 2 and 400, and a 300-wide frame gives 1
        // and 300.
        m_factor = std::max(1, frameWidth / kThumbWidth);
        m_thumbWidth = frameWidth / m_factor;
        m_thumbHeight = m_viewportHeight / m_factor;
        // 3 frames give 3 columns and 1 row, and 20 frames give 8 columns and 3 rows; a count of 0
        // still lays out one empty cell.
        const int columns = static_cast<int>(std::min<size_t>(kColumns, std::max<size_t>(m_frameCount, 1)));
        const int rows = static_cast<int>((m_frameCount + kColumns - 1) / kColumns);
        m_width = kGap + columns * (m_thumbWidth + kGap);
        m_height = kGap + std::max(rows, 1) * (m_thumbHeight + kLabelHeight);
        // A dark grey ground, so black frames stand out as frames.
        m_sheet.assign(static_cast<size_t>(m_width) * m_height * 3, 40);
    }

    uint8_t* pixel(int x, int y) { return &m_sheet[(static_cast<size_t>(y) * m_width + x) * 3]; }

    // Each character takes 4 * 3 = 12 pixels, three glyph columns and one blank, so "1:05.250" is
    // 96 pixels wide. Pixels past the sheet's right or bottom edge are clipped.
    void drawLabel(const std::string& text, int left, int top) {
        int x = left;
        for (const char c : text) {
            const char* rows = glyphRows(c);
            for (int gy = 0; gy < 5; ++gy) {
                for (int gx = 0; gx < 3; ++gx) {
                    if (rows[gy * 3 + gx] != '1') {
                        continue;
                    }
                    for (int sy = 0; sy < kGlyphScale; ++sy) {
                        for (int sx = 0; sx < kGlyphScale; ++sx) {
                            const int px = x + gx * kGlyphScale + sx;
                            const int py = top + gy * kGlyphScale + sy;
                            if (px < m_width && py < m_height) {
                                uint8_t* out = pixel(px, py);
                                out[0] = out[1] = out[2] = 230;
                            }
                        }
                    }
                }
            }
            x += 4 * kGlyphScale;
        }
    }

    std::string m_path;
    int m_viewportY;
    int m_viewportHeight;
    size_t m_frameCount;
    FILE* m_terminal;
    std::vector<uint8_t> m_sheet;
    int m_width = 0;
    int m_height = 0;
    int m_factor = 1;
    int m_thumbWidth = 0;
    int m_thumbHeight = 0;
    size_t m_placed = 0;
};

} // namespace

// Minutes are not wrapped: 65250 ms gives 1 minute, 65 % 60 = 5 seconds and 250 ms, "1:05.250".
std::string sheetTimeLabel(int64_t ms) {
    char text[32];
    std::snprintf(text, sizeof(text), "%lld:%02lld.%03lld", static_cast<long long>(ms / 60000),
                  static_cast<long long>(ms / 1000 % 60), static_cast<long long>(ms % 1000));
    return text;
}

bool savePng(const std::string& path, const uint8_t* bgra, int width, int height) {
    // FALSE marks the rows as bottom-up, matching the frames, with a pitch of width * 4 bytes.
    FIBITMAP* image = FreeImage_ConvertFromRawBits(const_cast<BYTE*>(bgra), width, height, width * 4, 32,
                                                   FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK, FI_RGBA_BLUE_MASK, FALSE);
    if (image == nullptr) {
        return false;
    }
    FIBITMAP* rgb = FreeImage_ConvertTo24Bits(image);
    FreeImage_Unload(image);
    if (rgb == nullptr) {
        return false;
    }
    const std::string partial = path + ".partial";
    // Renames over the requested name only after a successful save, so a failed save or rename
    // leaves nothing under that name.
    const bool saved = FreeImage_Save(FIF_PNG, rgb, partial.c_str(), PNG_DEFAULT) != 0;
    FreeImage_Unload(rgb);
    std::error_code error;
    if (saved) {
        fs::rename(partial, path, error);
    }
    if (!saved || error) {
        removeQuietly(partial);
        return false;
    }
    return true;
}

// On a failed start() the sink is destroyed here; start() has already printed its line and removed
// its files.
std::unique_ptr<iFrameSink> makeVideoSink(const VideoRequest& request, FILE* terminal) {
    auto sink = std::make_unique<cVideoSink>(request, terminal);
    if (!sink->start()) {
        return nullptr;
    }
    return sink;
}

std::unique_ptr<iFrameSink> makePngFolderSink(const std::string& folder, FILE* terminal) {
    return std::make_unique<cPngFolderSink>(folder, terminal);
}

std::unique_ptr<iFrameSink> makeContactSheetSink(const std::string& path, int viewportY, int viewportHeight,
                                                 size_t frameCount, FILE* terminal) {
    return std::make_unique<cContactSheetSink>(path, viewportY, viewportHeight, frameCount, terminal);
}
