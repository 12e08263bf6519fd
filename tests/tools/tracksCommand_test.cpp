// The tracks subcommands end to end on real folders: build writes exactly the show's file names or
// nothing at all, dump then build gives identical bytes, eval prints what the show sees, plot draws.
#include "tracksCommand.h"

#include "pngPicture.h"
#include "support/cTempDir.h"
#include "support/testAudio.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// The exit code and both captured streams of one in-process run of the tracks command.
struct ToolRun {
    int code = -1;
    std::string out;
    std::string err;
};

// Runs the command in this process with string streams in place of standard output and error, so
// tests can compare exact text.
ToolRun tracks(const std::vector<std::string>& args) {
    std::ostringstream out;
    std::ostringstream err;
    ToolRun run;
    run.code = runTracksCommand(args, out, err);
    run.out = out.str();
    run.err = err.str();
    return run;
}

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Sorted so tests can compare folder listings as fixed lists. A folder that does not exist gives
// an empty list instead of throwing.
std::vector<std::string> filesIn(const std::string& dir) {
    std::vector<std::string> names;
    if (std::filesystem::exists(dir)) {
        for (const auto& entry : std::filesystem::directory_iterator(dir)) {
            names.push_back(entry.path().filename().string());
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Two tracks shared by most tests. The layer is 1 from bar 1 and 0 from bar 17; the speed starts
// at 0.5 linear, reaches 2 at bar 9 with smooth, and ends at 0.25 on bar 17.
const char* const kSheet = "track raymarch#layer\n"
                           "  1:1:0  1  step\n"
                           "  17:1   0\n"
                           "track raymarch#speed\n"
                           "  1:1    0.5  linear\n"
                           "  9:1    2    smooth\n"
                           "  17:1   0.25\n";

TEST(TracksCommand, BuildWritesOneFileNamedAsTheShowReadsIt) {
    cTempDir dir;
    const std::string sheet = dir.write("show.sheet", kSheet);
    const ToolRun run = tracks({"build", sheet, "-o", dir.file("sync")});
    ASSERT_EQ(run.code, 0) << run.err;
    // Each track becomes one file named with an underscore, the track name and then .track, and
    // nothing else is written.
    EXPECT_EQ(filesIn(dir.file("sync")),
              (std::vector<std::string>{"_raymarch#layer.track", "_raymarch#speed.track"}));
    // The layer track has two keys: four bytes before the keys plus nine bytes for each key.
    EXPECT_EQ(readAll(dir.file("sync/_raymarch#layer.track")).size(), 4u + 2u * 9u);
}

TEST(TracksCommand, DumpThenBuildGivesIdenticalBytes) {
    cTempDir dir;
    const std::string sheet = dir.write("show.sheet", kSheet);
    // Build, dump the folder back to sheet text, build that text again, then require the same
    // names and the same bytes in both folders.
    ASSERT_EQ(tracks({"build", sheet, "-o", dir.file("first")}).code, 0);
    const ToolRun dumped = tracks({"dump", dir.file("first")});
    ASSERT_EQ(dumped.code, 0) << dumped.err;
    const std::string again = dir.write("again.sheet", dumped.out);
    ASSERT_EQ(tracks({"build", again, "-o", dir.file("second")}).code, 0);
    for (const std::string& name : filesIn(dir.file("first"))) {
        SCOPED_TRACE(name);
        EXPECT_EQ(readAll(dir.file("first/" + name)), readAll(dir.file("second/" + name)));
    }
    EXPECT_EQ(filesIn(dir.file("first")), filesIn(dir.file("second")));

    const ToolRun single = tracks({"dump", dir.file("first/_raymarch#layer.track")});
    // Dumping one file gives its single track, with times written in full BAR:BEAT:ROW form and
    // the step interpolation spelled out even where the sheet left it implicit.
    EXPECT_EQ(single.out, "track raymarch#layer\n"
                          "    1:1:0        1                step\n"
                          "    17:1:0       0                step\n");
}

TEST(TracksCommand, BuildWithAnyErrorWritesNothingAndSaysWhere) {
    cTempDir dir;
    const std::string good = dir.write("good.sheet", kSheet);
    const std::string bad = dir.write("bad.sheet", "track other\n  2:1 1\n  1:1 2\n");
    // The good sheet is valid, yet the bad one's time-order error stops the whole build, so the
    // output folder is never created.
    const ToolRun run = tracks({"build", good, bad, "-o", dir.file("sync")});
    EXPECT_NE(run.code, 0);
    EXPECT_EQ(run.err, bad + ":3: key at 1:1:0 comes before the key at 2:1:0 on line 2: keys must be in time order\n"
                             "ferrolux-tool: 1 error, nothing written\n");
    EXPECT_FALSE(std::filesystem::exists(dir.file("sync")));

    const ToolRun twice = tracks({"build", good, good, "-o", dir.file("sync")});
    EXPECT_NE(twice.code, 0);
    EXPECT_NE(twice.err.find(good + ":4: track 'raymarch#speed' is already defined at " + good + ":4"),
              std::string::npos)
        << twice.err;
    EXPECT_FALSE(std::filesystem::exists(dir.file("sync")));

    const ToolRun missing = tracks({"build", dir.file("nope.sheet"), "-o", dir.file("sync")});
    EXPECT_NE(missing.code, 0);
    // Only the first line of the error stream is checked for a sheet that cannot be read.
    EXPECT_EQ(missing.err.substr(0, missing.err.find('\n')), dir.file("nope.sheet") + ": cannot read the sheet");
}

TEST(TracksCommand, BuildReadsSectionTimesFromTheArrangement) {
    cTempDir dir;
    // The tempo is 140 beats a minute, like the sheets' grid. intro is bar 1, drop+1:3 is bar 10
    // beat 3, and drop+8 is bar 17, the bar after drop's last.
    const std::string arrangement = dir.write("arrangement.txt", "tempo 140\nkey F minor\nlength 60\n"
                                                                 "chords main Fm\n1-8 intro main pad\n"
                                                                 "9-16 drop main kick\n");
    const std::string sheet = dir.write("show.sheet", "track layers#x\n  intro 0\n  drop+1:3 1\n  drop+8 0\n");
    const ToolRun run = tracks({"build", sheet, "-o", dir.file("sync"), "--arrangement", arrangement});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(tracks({"dump", dir.file("sync")}).out, "track layers#x\n"
                                                      "    1:1:0        0                step\n"
                                                      "    10:3:0       1                step\n"
                                                      "    17:1:0       0                step\n");

    struct Case {
        std::vector<std::string> extra;
        std::string err;
    };
    const std::string slow = dir.write("slow.txt", "tempo 120\nkey F minor\nlength 60\nchords main Fm\n"
                                                   "1-8 intro main pad\n9-16 drop main kick\n");
    const std::string broken = dir.write("broken.txt", "tempo 140\n");
    // Without --arrangement each section time is its own error, so three are reported. A missing
    // file and a different tempo each stop the build with one error, and every case exits with
    // code 1.
    const Case cases[] = {
        {{}, sheet + ":2: section time 'intro' needs the music's arrangement: pass --arrangement FILE\n" + sheet +
                 ":3: section time 'drop+1:3' needs the music's arrangement: pass --arrangement FILE\n" + sheet +
                 ":4: section time 'drop+8' needs the music's arrangement: pass --arrangement FILE\n"
                 "ferrolux-tool: 3 errors, nothing written\n"},
        {{"--arrangement", dir.file("none.txt")},
         dir.file("none.txt") + ": cannot read the arrangement\nferrolux-tool: 1 error, nothing written\n"},
        {{"--arrangement", slow}, slow + ": the tempo 120 is not the show's 140 beats a minute: its bars are not the "
                                         "sheets' bars\nferrolux-tool: 1 error, nothing written\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"build", sheet, "-o", dir.file("out")};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const ToolRun failed = tracks(args);
        EXPECT_EQ(failed.code, 1);
        EXPECT_EQ(failed.err, c.err);
    }
    const ToolRun bad = tracks({"build", sheet, "-o", dir.file("out"), "--arrangement", broken});
    EXPECT_EQ(bad.code, 1);
    // An arrangement holding only a tempo line is refused with its own file and line, and no
    // output folder is created.
    EXPECT_NE(bad.err.find(broken + ":1: no key line"), std::string::npos) << bad.err;
    EXPECT_FALSE(std::filesystem::exists(dir.file("out")));
}

TEST(TracksCommand, PruneRemovesTracksNoSheetDefines) {
    cTempDir dir;
    const std::string sheet = dir.write("show.sheet", kSheet);
    // A stale .track file and a file of another kind are placed in the output folder before
    // building with --prune.
    std::filesystem::create_directory(dir.file("sync"));
    dir.write("sync/_old#gone.track", "x");
    dir.write("sync/keep.txt", "x");
    ASSERT_EQ(tracks({"build", sheet, "-o", dir.file("sync"), "--prune"}).code, 0);
    // Only the .track file that no sheet defines is removed; keep.txt stays.
    EXPECT_EQ(filesIn(dir.file("sync")),
              (std::vector<std::string>{"_raymarch#layer.track", "_raymarch#speed.track", "keep.txt"}));
}

TEST(TracksCommand, EvalPrintsWhatTheShowSeesWithNineDigits) {
    cTempDir dir;
    const std::string sheet = dir.write("show.sheet", kSheet);
    ASSERT_EQ(tracks({"build", sheet, "-o", dir.file("sync")}).code, 0);
    // Bar 9 starts at 13714.29 ms; the speed track rises linearly from 0.5 to 2 over bars 1 to 9
    // (the earlier key's interpolation applies), so 6857 ms (row 127.997) is just under 1.25.
    const ToolRun run = tracks({"eval", dir.file("sync"), "raymarch#speed", "0", "6857", "13715", "40000", "-100"});
    ASSERT_EQ(run.code, 0) << run.err;
    // Values print with up to nine significant digits, as 1.24998438 shows.
    EXPECT_EQ(run.out, "0.5\n1.24998438\n2\n0.25\n0.5\n");
    // A track with no file evaluates to 0, and a time that is not a number is a usage error with
    // code 2.
    EXPECT_EQ(tracks({"eval", dir.file("sync"), "no#such", "1000"}).out, "0\n");
    EXPECT_EQ(tracks({"eval", dir.file("sync"), "raymarch#speed", "soon"}).code, 2);
}

TEST(TracksCommand, DumpReportsCorruptFiles) {
    cTempDir dir;
    // The four-byte count promises five keys, but no key bytes follow it.
    const std::string path = dir.write("_bad.track", std::string("\x05\x00\x00\x00", 4));
    const ToolRun run = tracks({"dump", path});
    EXPECT_NE(run.code, 0);
    EXPECT_EQ(run.err, path + ": corrupt track file: promises 5 keys but holds 0\n");
}

TEST(TracksCommand, PlotDrawsAPictureOfTheTracks) {
    cTempDir dir;
    const std::string sheet = dir.write("show.sheet", kSheet);
    ASSERT_EQ(tracks({"build", sheet, "-o", dir.file("sync")}).code, 0);
    const ToolRun run = tracks({"plot", dir.file("sync"), "raymarch#layer", "raymarch#speed", "-o", dir.file("p.png"),
                            "--to", "30000", "--width", "300"});
    ASSERT_EQ(run.code, 0) << run.err;
    const std::string png = readAll(dir.file("p.png"));
    ASSERT_GT(png.size(), 8u);
    // A PNG file starts with one byte and then the letters PNG, which is what bytes 1 to 3 hold.
    EXPECT_EQ(png.substr(1, 3), "PNG");
    EXPECT_NE(run.out.find("lane 2: raymarch#speed"), std::string::npos) << run.out;
    // Besides the picture, standard output lists each lane with its colour and the range of its
    // values.
    EXPECT_NE(run.out.find("raymarch#speed  colour rgb(90,220,255)  range 0.25 .. 1.99"), std::string::npos)
        << run.out;

    // A --from later than --to is a usage error with code 2.
    EXPECT_EQ(tracks({"plot", dir.file("sync"), "x", "-o", dir.file("q.png"), "--from", "10", "--to", "5"}).code, 2);
}

// The plot under the music: a band of spectrogram above the lanes on the same time axis, and the
// arrangement's section names in a strip above it.
class TracksPlotWithMusic : public testing::Test {
protected:
    void SetUp() override {
        sync = dir.file("sync");
        ASSERT_EQ(tracks({"build", dir.write("show.sheet", kSheet), "-o", sync}).code, 0);
        // Ten seconds of a 1 kHz tone; the plot runs to 20 s, 20 pixels a second.
        music = dir.file("tone.ogg");
        ASSERT_TRUE(writeBytes(music, makeSineOgg(10.0, 1000.0, 0.5f, 44100, 2)));
        arrangement = dir.write("arrangement.txt", "tempo 140\nkey F minor\nlength 30\nchords main Fm\n"
                                                   "1-4 intro main pad\n5-12 drop main kick\n");
    }

    // Plots both tracks over 0 to 20000 ms at 400 pixels wide, which is 20 pixels a second. It
    // writes to the same PNG each time, so each call replaces the last picture.
    ToolRun plot(const std::vector<std::string>& extra) {
        std::vector<std::string> args = {"plot", sync, "raymarch#layer", "raymarch#speed", "-o", png,
                                         "--to", "20000", "--width", "400"};
        args.insert(args.end(), extra.begin(), extra.end());
        return tracks(args);
    }

    cTempDir dir;
    std::string sync;
    std::string music;
    std::string arrangement;
    // This member is initialised from dir, so dir must be declared before it, because members are
    // built in declaration order.
    std::string png = dir.file("plot.png");
};

TEST_F(TracksPlotWithMusic, SpectrogramBandSitsAboveTheLanesWhereTheMusicPlays) {
    const ToolRun run = plot({"--music", music, "--arrangement", arrangement});
    ASSERT_EQ(run.code, 0) << run.err;
    constexpr int kSections = 30;  // the strip of section names
    constexpr int kBand = 12 + 220; // bar ticks and spectrogram
    // Two lanes of 110 rows, each with 14 more, plus 14 gives 262 rows, so the picture is 30 + 232
    // + 262 = 524 rows high.
    constexpr int kLanes = 2 * (110 + 14) + 14;
    const PngPicture picture = PngPicture::load(png);
    ASSERT_EQ(picture.width, 400);
    ASSERT_EQ(picture.height, kSections + kBand + kLanes);
    // The band spans rows 30 to 30 + 232 - 1 = 261, and the run's output must say so.
    EXPECT_NE(run.out.find("rows 30 to 261"), std::string::npos) << run.out;

    // The brightest pixel of the band in a column: 90 is 4.5 s into the tone, 326 is 16.3 s, in silence
    // (both away from bar lines and the dotted frequency guides).
    auto brightestInBand = [&](int x) {
        int brightest = 0;
        // Starts below the 12 rows of bar ticks, so only the spectrogram itself is measured.
        for (int y = kSections + 12; y < kSections + kBand; ++y) {
            brightest = std::max(brightest, picture.brightness(x, y));
        }
        return brightest;
    };
    EXPECT_GT(brightestInBand(90), 600);
    EXPECT_LT(brightestInBand(326), 60);
    // The lanes keep their place below the band: the layer track is 1 up to bar 17, drawn as a curve.
    int laneCurve = 0;
    // Column 200 is 10 s, well before bar 17 at about 27.4 s, so the layer still holds 1 there.
    for (int y = kSections + kBand; y < picture.height; ++y) {
        laneCurve = std::max(laneCurve, picture.brightness(200, y));
    }
    EXPECT_GT(laneCurve, 400);

    // "DROP" is written at bar 5 (6857 ms, column 137), in the strip above the band.
    int name = 0;
    for (int y = 0; y < kSections; ++y) {
        // Scans a span just right of column 137 across the whole height of the strip.
        for (int x = 141; x < 170; ++x) {
            name = std::max(name, picture.brightness(x, y));
        }
    }
    EXPECT_GT(name, 500);

    // Without the arrangement there is no strip; without the music no band.
    ASSERT_EQ(plot({"--music", music}).code, 0);
    EXPECT_EQ(PngPicture::load(png).height, kBand + kLanes);
    ASSERT_EQ(plot({"--arrangement", arrangement}).code, 0);
    EXPECT_EQ(PngPicture::load(png).height, kSections + kLanes);
}

TEST_F(TracksPlotWithMusic, BadMusicOrArrangementIsOneErrorAndNoPicture) {
    const std::string notOgg = dir.write("not.ogg", "RIFF....WAVEfmt this is no Ogg Vorbis");
    const std::string badArrangement = dir.write("bad.txt", "tempo 140\nkey F minor\nlength 30\nchords main Fm\n"
                                                            "1-4 intro nope pad\n");
    struct Case {
        std::vector<std::string> extra;
        std::string err;
    };
    // An error in the music names the tool and the file, while an error in the arrangement names
    // the file and line. Each case exits with 1 and writes no picture.
    const Case cases[] = {
        {{"--music", notOgg}, "ferrolux-tool: " + notOgg + ": not an Ogg Vorbis file\n"},
        {{"--music", dir.file("missing.ogg")}, "ferrolux-tool: cannot read " + dir.file("missing.ogg") + "\n"},
        {{"--music", music, "--arrangement", badArrangement},
         badArrangement + ":5: section 'intro' uses progression 'nope', which no chords line defines\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.err);
        const ToolRun run = plot(c.extra);
        EXPECT_EQ(run.code, 1);
        EXPECT_EQ(run.err, c.err);
        EXPECT_FALSE(std::filesystem::exists(png));
    }
}

TEST(TracksCommand, UnknownVerbsShowUsage) {
    const ToolRun run = tracks({"frobnicate"});
    // An unknown verb is a usage error with code 2, and the usage text on the error stream names
    // the build form.
    EXPECT_EQ(run.code, 2);
    EXPECT_NE(run.err.find("tracks build SHEET"), std::string::npos);
}

} // namespace
