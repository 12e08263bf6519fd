// The music subcommands on files the test makes: levels of known sines, the spectrogram's log axis
// and bar grid, and one clear error (exit code 1) for anything that is not Ogg Vorbis, including
// damaged copies of a real file.
#include "musicCommand.h"

#include "pngPicture.h"
#include "support/cTempDir.h"
#include "support/testAudio.h"
#include "vorbisWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <sstream>

namespace {

struct ToolRun {
    int code = -1;
    std::string out;
    std::string err;
};

ToolRun music(const std::vector<std::string>& args) {
    std::ostringstream out;
    std::ostringstream err;
    ToolRun run;
    run.code = runMusicCommand(args, out, err);
    run.out = out.str();
    run.err = err.str();
    return run;
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        lines.push_back(line);
    }
    return lines;
}

// The words of the info table's row for a phrase ("1", "2", ... or "all").
std::vector<std::string> rowOf(const std::string& output, const std::string& phrase) {
    for (const std::string& line : linesOf(output)) {
        std::istringstream in(line);
        std::vector<std::string> words;
        std::string word;
        while (in >> word) {
            words.push_back(word);
        }
        if (!words.empty() && words[0] == phrase) {
            return words;
        }
    }
    return {};
}

// A sine encoded at the highest quality, so its decoded levels are those of the sine itself.
std::vector<uint8_t> exactSineOgg(double seconds, float amplitude, int rate, int channels) {
    const auto frames = static_cast<size_t>(seconds * rate);
    std::vector<float> samples(frames * static_cast<size_t>(channels));
    for (size_t i = 0; i < frames; ++i) {
        const float v = amplitude * static_cast<float>(std::sin(2.0 * std::numbers::pi * 1000.0 * i / rate));
        std::fill_n(samples.begin() + static_cast<std::ptrdiff_t>(i * channels), channels, v);
    }
    VorbisSettings settings;
    settings.rate = rate;
    settings.channels = channels;
    settings.quality = 1.0f;
    std::vector<uint8_t> bytes;
    std::string error;
    encodeVorbis(samples, settings, &bytes, &error);
    return bytes;
}

// Two seconds of a 1 kHz sine: a real Ogg Vorbis file to damage.
std::vector<uint8_t> shortOgg() {
    return makeSineOgg(2.0, 1000.0, 0.5f, 44100, 2);
}

TEST(MusicInfo, SineLevelsPerPhrase) {
    struct Case {
        float amplitude;
        int rate;
        int channels;
    };
    for (const Case c : {Case{0.5f, 44100, 2}, Case{0.1f, 22050, 1}}) {
        SCOPED_TRACE(std::to_string(c.amplitude) + " at " + std::to_string(c.rate) + " Hz");
        cTempDir dir;
        const std::string file = dir.file("sine.ogg");
        ASSERT_TRUE(writeBytes(file, exactSineOgg(30.0, c.amplitude, c.rate, c.channels)));
        const ToolRun run = music({"info", file});
        ASSERT_EQ(run.code, 0) << run.err;
        EXPECT_EQ(run.err, "");
        const std::vector<std::string> lines = linesOf(run.out);
        ASSERT_GE(lines.size(), 4u);
        EXPECT_EQ(lines[1], "length    30.000 s (0:30), " + std::to_string(30 * c.rate) + " frames");
        EXPECT_EQ(lines[2], "rate      " + std::to_string(c.rate) + " Hz");
        EXPECT_EQ(lines[3], "channels  " + std::to_string(c.channels));
        // Thirty seconds are two whole 8-bar phrases and the start of a third.
        const double peakDb = 20.0 * std::log10(c.amplitude);
        const double rmsDb = peakDb - 10.0 * std::log10(2.0);
        for (const std::string phrase : {"1", "2", "3", "all"}) {
            SCOPED_TRACE("phrase " + phrase);
            const std::vector<std::string> row = rowOf(run.out, phrase);
            ASSERT_EQ(row.size(), phrase == "all" ? 5u : 6u);
            EXPECT_NEAR(std::stod(row[row.size() - 2]), peakDb, 0.3);
            EXPECT_NEAR(std::stod(row[row.size() - 1]), rmsDb, 0.2);
        }
        EXPECT_EQ(rowOf(run.out, "3")[1], "17-18");
        EXPECT_EQ(rowOf(run.out, "3")[3], "30.000");
        EXPECT_TRUE(rowOf(run.out, "4").empty());
    }
}

TEST(MusicInfo, SilenceReadsMinusInfinity) {
    cTempDir dir;
    const std::string file = dir.file("silence.ogg");
    ASSERT_TRUE(writeBytes(file, makeSineOgg(3.0, 1000.0, 0.0f, 44100, 2)));
    const ToolRun run = music({"info", file});
    ASSERT_EQ(run.code, 0) << run.err;
    const std::vector<std::string> row = rowOf(run.out, "1");
    ASSERT_EQ(row.size(), 6u);
    EXPECT_EQ(row[4], "-inf");
    EXPECT_EQ(row[5], "-inf");
}

TEST(MusicCommands, FilesThatAreNotOggVorbisGiveOneErrorLine) {
    cTempDir dir;
    const std::vector<uint8_t> ogg = shortOgg();
    std::vector<uint8_t> random(5000);
    uint32_t state = 12345;
    for (uint8_t& b : random) {
        state = state * 1664525u + 1013904223u;
        b = static_cast<uint8_t>(state >> 24);
    }
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* reason;
    };
    const Case cases[] = {
        {"empty", {}, ": not an Ogg Vorbis file"},
        {"text", {'h', 'e', 'l', 'l', 'o', '\n'}, ": not an Ogg Vorbis file"},
        {"random", random, ": not an Ogg Vorbis file"},
        {"headers cut short", std::vector<uint8_t>(ogg.begin(), ogg.begin() + 200),
         ": not an Ogg Vorbis file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = dir.file(std::string(c.name) + ".ogg");
        ASSERT_TRUE(writeBytes(file, c.bytes));
        const std::string png = dir.file(std::string(c.name) + ".png");
        for (const ToolRun& run : {music({"info", file}), music({"spectrogram", file, "-o", png})}) {
            EXPECT_EQ(run.code, 1);
            EXPECT_EQ(run.out, "");
            EXPECT_EQ(run.err, "ferrolux-tool: " + file + c.reason + "\n");
        }
        EXPECT_FALSE(std::filesystem::exists(png));
    }
    for (const std::string& path : {dir.file("missing.ogg"), dir.path()}) {
        SCOPED_TRACE(path);
        const ToolRun run = music({"info", path});
        EXPECT_EQ(run.code, 1);
        EXPECT_EQ(linesOf(run.err).size(), 1u);
        EXPECT_EQ(run.err.rfind("ferrolux-tool: ", 0), 0u) << run.err;
    }
}

TEST(MusicCommands, DamagedFilesNeverCrash) {
    // Bytes flipped all over a real file, and the file cut at many lengths: every run ends with
    // exit code 0 (what could be decoded) or 1 (an error line), never a crash or a hang.
    cTempDir dir;
    const std::vector<uint8_t> ogg = shortOgg();
    const std::string file = dir.file("damaged.ogg");
    uint32_t state = 99;
    for (int round = 0; round < 40; ++round) {
        std::vector<uint8_t> bytes = ogg;
        if (round % 2 == 0) {
            for (int flips = 0; flips < 1 + round; ++flips) {
                state = state * 1664525u + 1013904223u;
                bytes[(state >> 8) % bytes.size()] ^= static_cast<uint8_t>(1u << (state % 8));
            }
        } else {
            bytes.resize(bytes.size() * static_cast<size_t>(round) / 40);
        }
        ASSERT_TRUE(writeBytes(file, bytes));
        SCOPED_TRACE("round " + std::to_string(round));
        const ToolRun info = music({"info", file});
        EXPECT_TRUE(info.code == 0 || (info.code == 1 && linesOf(info.err).size() == 1u)) << info.err;
        const ToolRun picture =
            music({"spectrogram", file, "-o", dir.file("damaged.png"), "--width", "100", "--height", "100"});
        EXPECT_TRUE(picture.code == 0 || (picture.code == 1 && linesOf(picture.err).size() == 1u))
            << picture.err;
    }
}

TEST(MusicCommands, UsageErrorsExitWithTwo) {
    cTempDir dir;
    const std::string file = dir.file("sine.ogg");
    ASSERT_TRUE(writeBytes(file, shortOgg()));
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"play", file},
        {"info"},
        {"info", file, file},
        {"spectrogram", file},
        {"spectrogram", file, "-o"},
        {"spectrogram", file, "-o", dir.file("x.png"), "--width", "20"},
        {"spectrogram", file, "-o", dir.file("x.png"), "--height", "tall"},
        {"spectrogram", file, "-o", dir.file("x.png"), "--from", "-5"},
    };
    for (const std::vector<std::string>& args : cases) {
        std::string joined;
        for (const std::string& a : args) {
            joined += a + " ";
        }
        SCOPED_TRACE(joined);
        const ToolRun run = music(args);
        EXPECT_EQ(run.code, 2);
        EXPECT_FALSE(run.err.empty());
    }
}

TEST(Spectrogram, ToneSitsOnItsRowOfTheLogAxis) {
    constexpr int kWidth = 300;
    constexpr int kHeight = 400;
    constexpr int kStrip = 12; // the bar grid's strip above the spectrogram
    // Tones on FFT bin centres (4096 points at 44.1 kHz), so each peaks on one row.
    for (const int bin : {10, 93, 743}) {
        const double hz = bin * 44100.0 / 4096.0;
        SCOPED_TRACE(std::to_string(hz) + " Hz");
        cTempDir dir;
        const std::string file = dir.file("tone.ogg");
        const std::string png = dir.file("tone.png");
        ASSERT_TRUE(writeBytes(file, makeSineOgg(20.0, hz, 0.5f, 44100, 2)));
        const ToolRun run = music({"spectrogram", file, "-o", png, "--width", std::to_string(kWidth),
                                   "--height", std::to_string(kHeight)});
        ASSERT_EQ(run.code, 0) << run.err;
        const PngPicture picture = PngPicture::load(png);
        ASSERT_EQ(picture.width, kWidth);
        ASSERT_EQ(picture.height, kStrip + kHeight);
        // From 30 Hz at the bottom to 20 kHz at the top, evenly spaced in octaves.
        const double fromBottom = std::log2(hz / 30.0) / std::log2(20000.0 / 30.0) * kHeight;
        const int expectedRow = kStrip + kHeight - 1 - static_cast<int>(fromBottom);
        // Column 38 lies between bar lines (bars are 25.7 pixels apart here) and off the dotted guides.
        const int x = 38;
        int brightestRow = kStrip;
        for (int y = kStrip; y < picture.height; ++y) {
            if (picture.brightness(x, y) > picture.brightness(x, brightestRow)) {
                brightestRow = y;
            }
        }
        EXPECT_NEAR(brightestRow, expectedRow, 2);
        EXPECT_GT(picture.brightness(x, brightestRow),
                  600); // near white: a -9 dB tone on a -100 ... -5 dB scale
        EXPECT_LT(picture.brightness(x, kStrip + kHeight / 20), 60); // far from the tone: near black
    }
}

TEST(Spectrogram, BarGridIsDrawnOverThePicture) {
    cTempDir dir;
    const std::string file = dir.file("quiet.ogg");
    const std::string png = dir.file("grid.png");
    ASSERT_TRUE(writeBytes(file, makeSineOgg(30.0, 1000.0, 0.0f, 44100, 1)));
    // 0 to 27 428 ms on 1600 pixels: two phrases of eight bars, 100 pixels a bar.
    const ToolRun run =
        music({"spectrogram", file, "-o", png, "--to", "27428", "--width", "1600", "--height", "100"});
    ASSERT_EQ(run.code, 0) << run.err;
    const PngPicture picture = PngPicture::load(png);
    ASSERT_EQ(picture.width, 1600);
    const int y = 60; // inside the silent spectrogram
    const int phrase = 800;
    const int bar = 700;
    const int between = 740;
    EXPECT_GT(picture.brightness(phrase, y), 400);
    EXPECT_GT(picture.brightness(bar, y), picture.brightness(between, y) + 30);
    EXPECT_LT(picture.brightness(bar, y), picture.brightness(phrase, y) - 150);
    EXPECT_LT(picture.brightness(between, y), 40);
}

} // namespace
