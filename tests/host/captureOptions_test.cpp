// The command line: capture modes, their defaults, every bad input (one line each, exit code 2 in
// main), and the arithmetic of frame times.
#include "host/captureOptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Args = std::vector<std::string>;

// Frame n sits at from + floor(n * 1000 / fps), so times keep the start's offset and never drift;
// for example, frame 2 from 1001 at 30 fps is 1001 + floor(2000 / 30) = 1001 + 66 = 1067.
TEST(CaptureFrameTimes, FrameNShowsTheRangeStartPlusFloorOfNThousandthsOverFps) {
    struct Case {
        int64_t from;
        int fps;
        // Expected times indexed by frame number, so the loop below checks frames 0 up to the
        // list's length.
        std::vector<int64_t> times; // frames 0, 1, 2, ...
    };
    const Case cases[] = {
        {0, 30, {0, 33, 66, 100, 133, 166, 200}},
        {0, 60, {0, 16, 33, 50, 66, 83, 100}},
        // A start that is not on any frame of a range from 0.
        {1001, 30, {1001, 1034, 1067, 1101, 1134}},
        {1001, 60, {1001, 1017, 1034, 1051}},
        {0, 24, {0, 41, 83, 125}},
    };
    for (const Case& c : cases) {
        // Names the range and rate in any failure, since the same loop runs every case.
        SCOPED_TRACE(testing::Message() << "from " << c.from << " at " << c.fps << " fps");
        for (size_t n = 0; n < c.times.size(); ++n) {
            EXPECT_EQ(captureFrameTimeMs(c.from, c.fps, static_cast<int64_t>(n)), c.times[n]) << "frame " << n;
        }
    }
}

// The frame count is the number of frames whose time falls before the end, so the last counted
// frame is before the end and the next one is not.
TEST(CaptureFrameTimes, TheRangeHoldsEveryFrameBeforeItsEnd) {
    struct Case {
        int64_t from, to;
        int fps;
        int64_t count;
    };
    // Worked cases: 0..34 at 30 fps gives 2, because frame 1 is at 33 (< 34) and frame 2 at 66;
    // 0..1001 gives 31, because frame 30 lands exactly on 1000 (< 1001).
    const Case cases[] = {
        {0, 1000, 30, 30}, {0, 1000, 60, 60}, {0, 1001, 30, 31}, {0, 34, 30, 2}, {0, 33, 30, 1},
        {1001, 2001, 30, 30}, {0, 171000, 30, 5130}, {500, 501, 60, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << ".." << c.to << " at " << c.fps);
        const int64_t count = captureFrameCount(c.from, c.to, c.fps);
        EXPECT_EQ(count, c.count);
        // Both bounds are checked so a count one too high or one too low fails.
        EXPECT_LT(captureFrameTimeMs(c.from, c.fps, count - 1), c.to);
        EXPECT_GE(captureFrameTimeMs(c.from, c.fps, count), c.to);
    }
}

TEST(CommandLine, NoOptionsPlaysTheShow) {
    const ParsedCommandLine parsed = parseCommandLine({});
    ASSERT_TRUE(parsed.ok);
    EXPECT_EQ(parsed.options.mode, CaptureMode::Show);
}

// With no range given, the defaults are the whole show: 0 to 171000 ms at 30 fps.
TEST(CommandLine, ModesAndTheirDefaults) {
    const ParsedCommandLine video = parseCommandLine({"--capture", "show.mp4"});
    ASSERT_TRUE(video.ok) << video.error;
    EXPECT_EQ(video.options.mode, CaptureMode::Video);
    EXPECT_EQ(video.options.output, "show.mp4");
    EXPECT_EQ(video.options.fromMs, 0);
    EXPECT_EQ(video.options.toMs, 171000);
    EXPECT_EQ(video.options.fps, 30);

    const ParsedCommandLine range = parseCommandLine({"--frames", "out", "--from", "1500", "--to", "2500", "--fps", "60"});
    ASSERT_TRUE(range.ok) << range.error;
    EXPECT_EQ(range.options.mode, CaptureMode::Frames);
    // 1500..2500 at 60 fps is 1000 ms, so 60 frames; the first frame is at the range start itself.
    EXPECT_EQ(captureTimes(range.options).size(), 60u);
    EXPECT_EQ(captureTimes(range.options).front(), 1500);

    const ParsedCommandLine at = parseCommandLine({"--frames", "out", "--at", "0,1500,171000"});
    ASSERT_TRUE(at.ok) << at.error;
    // An --at list is returned as given, and 171000 (the end mark) is still accepted here.
    EXPECT_EQ(captureTimes(at.options), (std::vector<int64_t>{0, 1500, 171000}));

    const ParsedCommandLine sheet = parseCommandLine({"--contact-sheet", "sheet.png"});
    ASSERT_TRUE(sheet.ok) << sheet.error;
    const std::vector<int64_t> sheetTimes = captureTimes(sheet.options);
    // A contact sheet samples every 2000 ms from 0 while the time is before 171000, so 170000 is
    // the last sample and 86 in all.
    ASSERT_EQ(sheetTimes.size(), 86u); // 0, 2000, ... 170000
    EXPECT_EQ(sheetTimes.back(), 170000);
    const ParsedCommandLine every = parseCommandLine({"--contact-sheet", "sheet.png", "--every", "60000"});
    ASSERT_TRUE(every.ok);
    // With a 60000 ms step, 180000 would be past the end, so only three times remain.
    EXPECT_EQ(captureTimes(every.options), (std::vector<int64_t>{0, 60000, 120000}));

    // --help wins even after a valid capture option.
    EXPECT_EQ(parseCommandLine({"--capture", "x.mp4", "--help"}).options.mode, CaptureMode::Help);
}

// Each bad command line must fail, carry the expected text and stay on one line.
TEST(CommandLine, BadInputGivesOneLineAndNoCapture) {
    struct Case {
        Args args;
        const char* errorHas;
    };
    const Case cases[] = {
        {{"--bogus"}, "unknown option \"--bogus\""},
        {{"show.mp4"}, "unknown option"},
        {{"--capture"}, "--capture needs a value"},
        {{"--capture", "a.mp4", "--frames", "dir"}, "only one of"},
        {{"--from", "10"}, "need --capture"},
        {{"--capture", "a.mp4", "--from", "2000", "--to", "1000"}, "empty or reversed"},
        {{"--capture", "a.mp4", "--from", "1000", "--to", "1000"}, "empty or reversed"},
        {{"--capture", "a.mp4", "--from", "-5"}, "before 0"},
        {{"--capture", "a.mp4", "--from", "abc"}, "whole number"},
        {{"--capture", "a.mp4", "--to", "12.5"}, "whole number"},
        {{"--capture", "a.mp4", "--to", "171001"}, "past the end mark"},
        {{"--capture", "a.mp4", "--from", "171000"}, "past the end mark"},
        {{"--capture", "a.mp4", "--fps", "0"}, "--fps must be 1 to 240"},
        {{"--capture", "a.mp4", "--fps", "-30"}, "--fps must be 1 to 240"},
        {{"--capture", "a.mp4", "--fps", "100000"}, "--fps must be 1 to 240"},
        {{"--capture", "a.mp4", "--fps", "30", "--fps", "60"}, "given twice"},
        {{"--frames", "d", "--at", "1000,,2000"}, "whole number"},
        {{"--frames", "d", "--at", "171001"}, "outside the show"},
        {{"--frames", "d", "--at", "10", "--from", "5"}, "does not go with --from"},
        {{"--capture", "a.mp4", "--at", "10"}, "--at goes with --frames"},
        {{"--capture", "a.mp4", "--every", "10"}, "--every goes with --contact-sheet"},
        {{"--contact-sheet", "s.png", "--every", "0"}, "--every must be at least 1"},
        {{"--contact-sheet", "s.png", "--fps", "10"}, "--fps does not go with --contact-sheet"},
        {{"--capture", "a.mp4", "--warmup", "20000"}, "--warmup must be 0 to 10000"},
        {{"--capture", ""}, "needs a file or folder name"},
    };
    for (const Case& c : cases) {
        // The arguments are joined for the trace only; the trailing space does no harm.
        std::string joined;
        for (const std::string& a : c.args) {
            joined += a + " ";
        }
        SCOPED_TRACE(joined);
        const ParsedCommandLine parsed = parseCommandLine(c.args);
        EXPECT_FALSE(parsed.ok);
        EXPECT_NE(parsed.error.find(c.errorHas), std::string::npos) << parsed.error;
        // No newline may appear anywhere in the error, not just at its end.
        EXPECT_EQ(parsed.error.find('\n'), std::string::npos);
    }
}

// Names are zero-padded to six digits, so a plain string sort of the files puts them in time
// order.
TEST(CommandLine, FrameFilesAreNamedBySixDigitMilliseconds) {
    EXPECT_EQ(frameFileName(0), "000000.png");
    EXPECT_EQ(frameFileName(1500), "001500.png");
    EXPECT_EQ(frameFileName(171000), "171000.png");
}

} // namespace
