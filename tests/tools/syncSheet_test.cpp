// Sync sheets: times on the grid, defaults, every error with its file:line, and the round trip from
// keys to text and back, bit for bit.
#include "syncSheet.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

struct Parsed {
    bool ok = false;
    std::vector<SheetTrack> tracks;
    std::vector<std::string> errors;
};

Parsed parse(const std::string& text) {
    Parsed p;
    p.ok = parseSyncSheet(text, "show.sheet", SheetGrid{}, &p.tracks, &p.errors);
    return p;
}

TEST(SyncSheet, TimesOnTheGridInMillisecondsAndRawRows) {
    const Parsed p = parse("; the show\n"
                           "track cam#x   ; first track\n"
                           "  1:1:0   0     linear\n"
                           "  1:2     0.5\n"
                           "  2:1:7   1e3   smooth\n"
                           "  3000ms  -2    ramp\n"
                           "  r1000   7     3\n"
                           "\n"
                           "track empty\n");
    ASSERT_TRUE(p.ok) << p.errors.front();
    ASSERT_EQ(p.tracks.size(), 2u);
    const std::vector<SyncKey>& keys = p.tracks[0].track.keys;
    ASSERT_EQ(keys.size(), 5u);
    EXPECT_EQ(p.tracks[0].track.name, "cam#x");
    EXPECT_EQ(keys[0].row, 0);
    EXPECT_EQ(keys[0].type, kSyncLinear);
    EXPECT_EQ(keys[1].row, 8);
    EXPECT_EQ(keys[1].type, kSyncStep);
    EXPECT_EQ(keys[2].row, 32 + 7);
    EXPECT_EQ(keys[2].value, 1000.0f);
    EXPECT_EQ(keys[3].row, 56); // 3000 ms is row 56 at 140 BPM, 8 rows a beat
    EXPECT_EQ(keys[3].type, kSyncRamp);
    EXPECT_EQ(keys[4].row, 1000);
    EXPECT_TRUE(p.tracks[1].track.keys.empty());
    EXPECT_EQ(p.tracks[1].line, 9);
}

TEST(SyncSheet, MillisecondsRoundToTheNearestRow) {
    // Row 1 lies at 53.57 ms: 26 ms is nearer row 0, 27 ms and 80 ms nearer row 1, 81 ms row 2.
    const Parsed p = parse("track t\n 26ms 1\n 27ms 2\n 81ms 3\n");
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(p.tracks[0].track.keys[0].row, 0);
    EXPECT_EQ(p.tracks[0].track.keys[1].row, 1);
    EXPECT_EQ(p.tracks[0].track.keys[2].row, 2);
}

TEST(SyncSheet, ErrorsNameTheFileAndLine) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"1:1 0\n", "show.sheet:1: key before any 'track NAME' line"},
        {"track\n", "show.sheet:1: expected 'track NAME'"},
        {"track a/b\n", "show.sheet:1: track name 'a/b' contains a path separator"},
        {"track t\n 1:1\n", "show.sheet:2: expected 'TIME VALUE [INTERPOLATION]'"},
        {"track t\n 1:1 1 step extra\n", "show.sheet:2: expected 'TIME VALUE [INTERPOLATION]'"},
        {"track t\n 0:1 1\n", "show.sheet:2: bad time '0:1': the bar must be a whole number from 1"},
        {"track t\n 1:5 1\n", "show.sheet:2: bad time '1:5': the beat must be 1 to 4"},
        {"track t\n 1:1:8 1\n", "show.sheet:2: bad time '1:1:8': the row must be 0 to 7"},
        {"track t\n 12 1\n", "show.sheet:2: bad time '12': expected BAR:BEAT[:ROW], <n>ms or r<n>"},
        {"track t\n -5ms 1\n", "show.sheet:2: bad time '-5ms': milliseconds must be a whole number from 0"},
        {"track t\n rx 1\n", "show.sheet:2: bad time 'rx': a raw row is r followed by a whole number"},
        {"track t\n 1:1 one\n", "show.sheet:2: bad value 'one': expected a number"},
        {"track t\n 1:1 1e99\n", "show.sheet:2: bad value '1e99': expected a number"},
        {"track t\n 1:1 1 cubic\n",
         "show.sheet:2: unknown interpolation 'cubic' (step, linear, smooth, ramp or a number from -128 to 127)"},
        {"track t\n 1:2 1\n 1:2 2\n", "show.sheet:3: two keys on row 1:2:0 (the other on line 2)"},
        {"track t\n 1:1 1\n 0ms 2\n", "show.sheet:3: two keys on row 1:1:0 (the other on line 2)"},
        {"track t\n 2:1 1\n\n 1:4 2\n",
         "show.sheet:4: key at 1:4:0 comes before the key at 2:1:0 on line 2: keys must be in time order"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Parsed p = parse(c.text);
        EXPECT_FALSE(p.ok);
        ASSERT_EQ(p.errors.size(), 1u);
        EXPECT_EQ(p.errors[0], c.error);
    }
}

TEST(SyncSheet, EveryErrorOfASheetIsReported) {
    const Parsed p = parse("track t\n 1:9 1\n 1:1 x\n 2:1 1 nope\n");
    EXPECT_EQ(p.errors.size(), 3u);
}

TEST(SyncSheet, FormattedTracksParseBackToTheSameBits) {
    SyncTrack track;
    track.name = "kaleido3d#fovy";
    track.keys = {{-16, 0.1f, kSyncLinear},   {0, -0.0f, kSyncSmooth}, {31, 3.14159274f, kSyncRamp},
                  {32, 1e-30f, kSyncStep},     {3200, 123456.789f, 42}, {3201, -1.17549435e-38f, -3},
                  {INT32_MAX, 3.4028235e38f, kSyncStep}};
    const std::string text = formatSyncSheet(track, SheetGrid{});
    const Parsed p = parse(text);
    ASSERT_TRUE(p.ok) << p.errors.front() << "\n" << text;
    ASSERT_EQ(p.tracks.size(), 1u);
    EXPECT_EQ(p.tracks[0].track.name, track.name);
    ASSERT_EQ(p.tracks[0].track.keys.size(), track.keys.size());
    for (size_t i = 0; i < track.keys.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(p.tracks[0].track.keys[i].row, track.keys[i].row);
        EXPECT_EQ(std::memcmp(&p.tracks[0].track.keys[i].value, &track.keys[i].value, 4), 0);
        EXPECT_EQ(p.tracks[0].track.keys[i].type, track.keys[i].type);
    }
}

TEST(SyncSheet, TimesFormatAsBarBeatRow) {
    const SheetGrid grid;
    EXPECT_EQ(formatSheetTime(0, grid), "1:1:0");
    EXPECT_EQ(formatSheetTime(39, grid), "2:1:7");
    EXPECT_EQ(formatSheetTime(31 + 32 * 99, grid), "100:4:7");
    EXPECT_EQ(formatSheetTime(-1, grid), "r-1");
}

} // namespace
