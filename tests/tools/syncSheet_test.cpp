// Sync sheets: times on the grid, defaults, every error with its file:line, and the round trip from
// keys to text and back, bit for bit.
#include "syncSheet.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Collects everything one call to parseSyncSheet reports. ok is its return value, and tracks and
// errors are the vectors it fills, so each test can check all three together.
struct Parsed {
    bool ok = false;
    std::vector<SheetTrack> tracks;
    std::vector<std::string> errors;
};

// Parses with the file name show.sheet, which starts every expected error. It uses a default
// SheetGrid, which carries no arrangement, so section times such as drop+3 are refused here.
Parsed parse(const std::string& text) {
    Parsed p;
    p.ok = parseSyncSheet(text, "show.sheet", SheetGrid{}, &p.tracks, &p.errors);
    return p;
}

// The grid has 8 rows a beat and 4 beats a bar, so 32 rows a bar: 1:2 is row 8 and 2:1:7 is 32 + 7
// = 39. A key without an interpolation gets kSyncStep, a bare number such as 3 is taken as the
// type itself, r1000 is row 1000 unchanged, and text after a semicolon is dropped.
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
        {"track t\n 12 1\n",
         "show.sheet:2: bad time '12': expected BAR:BEAT[:ROW], <n>ms, r<n> or SECTION[+BARS][:BEAT[:ROW]]"},
        {"track t\n -5ms 1\n", "show.sheet:2: bad time '-5ms': milliseconds must be a whole number from 0"},
        {"track t\n r1x 1\n", "show.sheet:2: bad time 'r1x': a raw row is r followed by a whole number"},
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
        // ASSERT returns from the whole test, so a case with the wrong number of errors also stops
        // every case after it.
        ASSERT_EQ(p.errors.size(), 1u);
        EXPECT_EQ(p.errors[0], c.error);
    }
}

TEST(SyncSheet, EveryErrorOfASheetIsReported) {
    // Parsing goes on after a bad line: the beat 9, the value x and the interpolation nope each
    // add their own error, three in all.
    const Parsed p = parse("track t\n 1:9 1\n 1:1 x\n 2:1 1 nope\n");
    EXPECT_EQ(p.errors.size(), 3u);
}

// The keys are chosen to strain the text form: a negative row, negative zero, the largest float,
// the negative smallest normal float, numeric interpolation types 42 and -3, and the row
// INT32_MAX.
TEST(SyncSheet, FormattedTracksParseBackToTheSameBits) {
    SyncTrack track;
    track.name = "kaleido3d#fovy";
    track.keys = {{-16, 0.1f, kSyncLinear},   {0, -0.0f, kSyncSmooth}, {31, 3.14159274f, kSyncRamp},
                  {32, 1e-30f, kSyncStep},     {3200, 123456.789f, 42}, {3201, -1.17549435e-38f, -3},
                  {INT32_MAX, 3.4028235e38f, kSyncStep}};
    const std::string text = formatSyncSheet(track, SheetGrid{});
    const Parsed p = parse(text);
    // The formatted text follows the first error, so a failure shows what the parser was given.
    ASSERT_TRUE(p.ok) << p.errors.front() << "\n" << text;
    ASSERT_EQ(p.tracks.size(), 1u);
    EXPECT_EQ(p.tracks[0].track.name, track.name);
    ASSERT_EQ(p.tracks[0].track.keys.size(), track.keys.size());
    for (size_t i = 0; i < track.keys.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(p.tracks[0].track.keys[i].row, track.keys[i].row);
        // Bits are compared with memcmp rather than with ==, because == treats -0.0f and 0.0f as
        // equal. The four bytes compared assume a 4-byte float value.
        EXPECT_EQ(std::memcmp(&p.tracks[0].track.keys[i].value, &track.keys[i].value, 4), 0);
        EXPECT_EQ(p.tracks[0].track.keys[i].type, track.keys[i].type);
    }
}

// Four sections as the arrangement file writes them; "ring" starts with r like a raw row.
Arrangement smallArrangement() {
    Arrangement arrangement;
    std::vector<std::string> errors;
    const bool ok = parseArrangement("tempo 140\nkey F minor\nlength 60\nchords main Fm Db\n"
                                     "1-8 intro main pad\n9-16 drop main kick\n17-20 break-build main pad\n"
                                     "21-24 ring main pad\n",
                                     "small.txt", &arrangement, &errors);
    // This uses EXPECT rather than ASSERT because gtest's ASSERT macros work only in functions
    // returning void. A failed parse still fails the calling test.
    EXPECT_TRUE(ok) << (errors.empty() ? "" : errors.front());
    return arrangement;
}

// Sections here are intro at bars 1-8, drop 9-16, break-build 17-20 and ring 21-24, at 32 rows a
// bar. drop is bar 9, row 8 * 32, and +3 moves whole bars to bar 12; :2 adds beat 2's 8 rows.
// break-build+3:4:4 is bar 20, beat 4, row 4, so 19 * 32 + 24 + 4. 1000 ms is 18.67 rows and
// rounds to 19.
TEST(SyncSheet, SectionTimesCountFromTheSectionsFirstBar) {
    const Arrangement arrangement = smallArrangement();
    SheetGrid withSections;
    withSections.arrangement = &arrangement;
    struct Case {
        const char* time;
        const SheetGrid* grid;
        int32_t row;         // when error is empty
        const char* error;   // the message after "show.sheet:2: "
    };
    // A default grid with no arrangement, used only to show that a section time then asks for one.
    const SheetGrid none;
    const Case cases[] = {
        {"drop", &withSections, 8 * 32, ""},
        {"drop+0", &withSections, 8 * 32, ""},
        {"drop+3", &withSections, 11 * 32, ""},
        {"drop+3:2", &withSections, 11 * 32 + 8, ""},
        {"drop:4:7", &withSections, 8 * 32 + 31, ""},
        {"break-build+3:4:4", &withSections, 19 * 32 + 24 + 4, ""},
        {"intro", &withSections, 0, ""},
        // The bar after the last bar of a section is the next section's first: it may be named.
        {"drop+8", &withSections, 16 * 32, ""},
        {"ring+4:2", &withSections, 24 * 32 + 8, ""},
        {"ring+2", &withSections, 22 * 32, ""},
        // The other forms are unchanged beside an arrangement.
        {"r12", &withSections, 12, ""},
        {"r-3", &withSections, -3, ""},
        {"17:2:1", &withSections, 16 * 32 + 9, ""},
        {"1000ms", &withSections, 19, ""},
        {"drop+9", &withSections, 0,
         "time 'drop+9' lies past the end of section 'drop' (bars 9-16; drop+8 is the bar after it, the last it "
         "can name)"},
        {"dorp+1", &withSections, 0,
         "unknown section 'dorp' in time 'dorp+1' (sections: intro, drop, break-build, ring)"},
        {"break", &withSections, 0, "unknown section 'break' in time 'break' (sections: intro, drop, break-build, ring)"},
        {"drop+", &withSections, 0, "bad time 'drop+': the bars after '+' must be a whole number from 0"},
        {"drop+-1", &withSections, 0, "bad time 'drop+-1': the bars after '+' must be a whole number from 0"},
        {"drop+99999999999999999999", &withSections, 0,
         "bad time 'drop+99999999999999999999': the bars after '+' must be a whole number from 0"},
        {"drop:5", &withSections, 0, "bad time 'drop:5': the beat must be 1 to 4"},
        {"drop+1:", &withSections, 0, "bad time 'drop+1:': the beat must be 1 to 4"},
        {"drop:1:8", &withSections, 0, "bad time 'drop:1:8': the row must be 0 to 7"},
        {"drop+3", &none, 0, "section time 'drop+3' needs the music's arrangement: pass --arrangement FILE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        Parsed p;
        p.ok = parseSyncSheet(std::string("track t\n ") + c.time + " 1\n", "show.sheet", *c.grid, &p.tracks,
                              &p.errors);
        // An empty error string marks a time that must parse, to the row given.
        if (std::string(c.error).empty()) {
            ASSERT_TRUE(p.ok) << p.errors.front();
            ASSERT_EQ(p.tracks[0].track.keys.size(), 1u);
            EXPECT_EQ(p.tracks[0].track.keys[0].row, c.row);
        } else {
            EXPECT_FALSE(p.ok);
            ASSERT_EQ(p.errors.size(), 1u);
            EXPECT_EQ(p.errors[0], std::string("show.sheet:2: ") + c.error);
        }
    }
}

TEST(SyncSheet, ASectionNamedTwiceCannotBeATime) {
    Arrangement arrangement = smallArrangement();
    // Index 3 is the fourth section, ring at bars 21-24. Renaming it means drop names two ranges,
    // and the error lists both.
    arrangement.sections[3].name = "drop";
    SheetGrid grid;
    grid.arrangement = &arrangement;
    Parsed p;
    p.ok = parseSyncSheet("track t\n drop+1 1\n", "show.sheet", grid, &p.tracks, &p.errors);
    EXPECT_FALSE(p.ok);
    ASSERT_EQ(p.errors.size(), 1u);
    EXPECT_EQ(p.errors[0],
              "show.sheet:2: time 'drop+1' is ambiguous: the arrangement has section 'drop' twice (bars 9-16 and 21-24)");
}

// The show's own sheets, which use no section times, give the same keys with the show's arrangement as
// without it: the section form leaves every existing time alone.
TEST(SyncSheet, TheShowsSheetsGiveTheSameKeysWithTheArrangement) {
    Arrangement arrangement;
    std::vector<std::string> loadErrors;
    // The real arrangement from the source tree, so the show's own sheets are checked against the
    // one the music uses.
    ASSERT_TRUE(loadArrangement(FERROLUX_SOURCE_DIR "/data/music/arrangement.txt", &arrangement, &loadErrors))
        << loadErrors.front();
    SheetGrid withSections;
    withSections.arrangement = &arrangement;
    int sheets = 0;
    for (const auto& entry : std::filesystem::directory_iterator(FERROLUX_SOURCE_DIR "/data/sync")) {
        if (entry.path().extension() != ".sheet") {
            continue;
        }
        SCOPED_TRACE(entry.path().string());
        ++sheets;
        // Binary mode hands the parser the file's bytes with no line-ending translation.
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        Parsed plain;
        Parsed sections;
        plain.ok = parseSyncSheet(text.str(), "plain", SheetGrid{}, &plain.tracks, &plain.errors);
        sections.ok = parseSyncSheet(text.str(), "sections", withSections, &sections.tracks, &sections.errors);
        // Every sheet must parse with the arrangement, whether or not it uses section times.
        ASSERT_TRUE(sections.ok) << sections.errors.front();
        if (!plain.ok) {
            continue; // the sheet names sections itself: it has nothing to compare with
        }
        ASSERT_EQ(plain.tracks.size(), sections.tracks.size());
        for (size_t t = 0; t < plain.tracks.size(); ++t) {
            // The keys are compared through serializeTrack, so both parses must give the same
            // output for each track.
            EXPECT_EQ(serializeTrack(plain.tracks[t].track.keys), serializeTrack(sections.tracks[t].track.keys))
                << plain.tracks[t].track.name;
        }
    }
    // Fails if the folder holds no .sheet files, which would otherwise let the loop pass without
    // checking anything.
    EXPECT_GT(sheets, 0);
}

TEST(SyncSheet, TimesFormatAsBarBeatRow) {
    const SheetGrid grid;
    // 39 is 32 + 7, so bar 2, beat 1, row 7, and 31 + 32 * 99 is bar 100, beat 4, row 7. A
    // negative row has no bar, so it falls back to the raw r form.
    EXPECT_EQ(formatSheetTime(0, grid), "1:1:0");
    EXPECT_EQ(formatSheetTime(39, grid), "2:1:7");
    EXPECT_EQ(formatSheetTime(31 + 32 * 99, grid), "100:4:7");
    EXPECT_EQ(formatSheetTime(-1, grid), "r-1");
}

} // namespace
