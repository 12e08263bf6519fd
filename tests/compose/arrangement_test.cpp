// The composer's text formats: note names, chord symbols, step patterns and the arrangement file,
// what they mean and how each mistake is reported (with its line, and all of them at once).
#include "arrangement.h"
#include "chords.h"
#include "pattern.h"
#include "score.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(Chords, NoteNamesAreMidiNumbers) {
    struct Case {
        const char* text;
        int midi; // -1: rejected
    };
    const Case cases[] = {
        {"C4", 60}, {"A4", 69}, {"Ab3", 56}, {"F#5", 78}, {"Cb4", 59}, {"B#3", 60},  {"C-1", 0},  {"G9", 127},
        {"C", -1},  {"H4", -1}, {"c4", -1},  {"C#", -1},  {"C10", -1}, {"Ab-2", -1}, {"G#9", -1}, {"", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        int midi = -1;
        EXPECT_EQ(parseNoteName(c.text, &midi), c.midi >= 0);
        if (c.midi >= 0) {
            EXPECT_EQ(midi, c.midi);
        }
    }
}

TEST(Chords, SymbolsGiveRootAndTones) {
    struct Case {
        const char* symbol;
        int root;
        std::vector<int> intervals; // empty: rejected
    };
    const Case cases[] = {
        {"Fm", 5, {0, 3, 7}},
        {"Db", 1, {0, 4, 7}},
        {"Dbmaj7", 1, {0, 4, 7, 11}},
        {"C#m7", 1, {0, 3, 7, 10}},
        {"Bbm", 10, {0, 3, 7}},
        {"Eb", 3, {0, 4, 7}},
        {"Gsus4", 7, {0, 5, 7}},
        {"Cb", 11, {0, 4, 7}},
        {"Fmaj", 0, {}},
        {"fm", 0, {}},
        {"", 0, {}},
        {"Xm", 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.symbol);
        Chord chord;
        EXPECT_EQ(parseChord(c.symbol, &chord), !c.intervals.empty());
        if (!c.intervals.empty()) {
            EXPECT_EQ(chord.root, c.root);
            EXPECT_EQ(chord.intervals, c.intervals);
        }
    }
}

TEST(Chords, VoicingPlacesTonesInTheRequestedOctave) {
    Chord fm;
    ASSERT_TRUE(parseChord("Fm", &fm));
    EXPECT_EQ(chordTonesFrom(fm, 55), (std::vector<int>{56, 60, 65})); // Ab3 C4 F4
    EXPECT_EQ(chordTonesFrom(fm, 60), (std::vector<int>{60, 65, 68})); // C4 F4 Ab4
    EXPECT_EQ(rootFrom(fm, 36), 41);                                   // F2
    Chord m9;
    ASSERT_TRUE(parseChord("Cm9", &m9));
    EXPECT_EQ(chordTonesFrom(m9, 60),
              (std::vector<int>{60, 62, 63, 67, 70})); // the ninth folds into the octave
    EXPECT_TRUE(isChordTone(fm, 80));
    EXPECT_FALSE(isChordTone(fm, 79));
    Key key;
    ASSERT_TRUE(parseKey("F", "minor", &key));
    EXPECT_EQ(scaleOf(key), (std::vector<int>{5, 7, 8, 10, 0, 1, 3}));
    EXPECT_FALSE(parseKey("F", "dorian", &key));
}

TEST(Pattern, TokensRestsAndHolds) {
    const std::vector<PatternNote> notes = parsePattern("C5 - - . Ab4 - x . . -");
    ASSERT_EQ(notes.size(), 3u);
    EXPECT_EQ(notes[0].step, 0);
    EXPECT_EQ(notes[0].length, 3);
    EXPECT_EQ(notes[0].token, "C5");
    EXPECT_EQ(notes[1].step, 4);
    EXPECT_EQ(notes[1].length, 2);
    EXPECT_EQ(notes[2].step, 6);
    EXPECT_EQ(notes[2].length, 1); // a hold after a rest holds nothing
    EXPECT_TRUE(parsePattern("  ").empty());
    EXPECT_TRUE(parsePattern("- - .").empty());
}

const char* const kGood = "; a song\n"
                          "tempo 120\n"
                          "key A minor\n"
                          "length 17\n"
                          "chords one Am F C G   ; two bars each\n"
                          "chords two Dm7\n"
                          "1-4   intro  one  pad:opening pulse\n"
                          "5-8   drop   two  kick bass:dark riser fill:2 crash\n";

TEST(Arrangement, ParsesSectionsElementsAndChords) {
    Arrangement a;
    std::vector<std::string> errors;
    ASSERT_TRUE(parseArrangement(kGood, "song.txt", &a, &errors)) << (errors.empty() ? "" : errors[0]);
    EXPECT_EQ(a.tempo, 120.0);
    EXPECT_EQ(a.lengthSeconds, 17.0);
    EXPECT_EQ(a.key.tonic, 9);
    EXPECT_TRUE(a.key.minor);
    EXPECT_EQ(a.bars(), 8);
    EXPECT_DOUBLE_EQ(a.barSeconds(), 2.0);
    ASSERT_EQ(a.sections.size(), 2u);
    EXPECT_EQ(a.sections[1].name, "drop");
    EXPECT_EQ(a.sections[1].line, 8);
    EXPECT_TRUE(a.sections[0].plays(Element::Pad, "opening"));
    EXPECT_FALSE(a.sections[0].plays(Element::Pad, ""));
    EXPECT_TRUE(a.sections[1].plays(Element::Bass, "dark"));
    EXPECT_EQ(a.sections[1].find(Element::Riser)->bars, 4); // the default
    EXPECT_EQ(a.sections[1].find(Element::Fill)->bars, 2);
    EXPECT_EQ(a.sections[1].find(Element::Lead), nullptr);
    EXPECT_EQ(a.sectionAt(4)->name, "intro");
    EXPECT_EQ(a.sectionAt(5)->name, "drop");
    EXPECT_EQ(a.sectionAt(9), nullptr);
    EXPECT_EQ(a.sectionAt(0), nullptr);
    // One chord every two bars counted from bar 1, cycling through the section's progression.
    const char* expected[] = {"Am", "Am", "F", "F", "Dm7", "Dm7", "Dm7", "Dm7"};
    for (int bar = 1; bar <= 8; ++bar) {
        EXPECT_EQ(a.chordAt(bar).symbol, expected[bar - 1]) << "bar " << bar;
    }
}

TEST(Arrangement, EveryMistakeIsReportedWithItsLine) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> errors;
    };
    const std::string head = "tempo 120\nkey A minor\nlength 17\nchords one Am\n";
    const Case cases[] = {
        {"unknown element",
         head + "1-8 a one pad drums\n",
         {"t:5: unknown element 'drums' (elements: pad, pulse, kick, bass, hats, snare, clap, perc, arp, "
          "lead, "
          "riser, "
          "crash, fill, fade)"}},
        {"unknown variant",
         head + "1-8 a one bass:wobble\n",
         {"t:5: unknown variant 'wobble' of bass (variants: dark, peak)"}},
        {"variant of a plain element",
         head + "1-8 a one clap:big\n",
         {"t:5: unknown variant 'big' of clap (it has none)"}},
        {"riser without a number",
         head + "1-8 a one riser:long\n",
         {"t:5: 'riser:long': riser takes a number of bars, as in riser:4"}},
        {"riser longer than its section",
         head + "1-2 a one riser:4\n3-8 b one\n",
         {"t:5: riser:4 is longer than the section's 2 bars"}},
        {"element twice", head + "1-8 a one kick kick:soft\n", {"t:5: element 'kick' appears twice"}},
        {"gap",
         head + "1-4 a one\n6-8 b one\n",
         {"t:6: section 'b' starts at bar 6 but the bar after the previous section is 5"}},
        {"not from bar 1",
         head + "2-8 a one\n",
         {"t:5: section 'a' starts at bar 2 but the bar after the previous section is 1"}},
        {"backwards bars", head + "8-1 a one\n", {"t:5: bars 8-1 end before they start", "t:5: no sections"}},
        {"unknown progression",
         head + "1-8 a two\n",
         {"t:5: section 'a' uses progression 'two', which no chords line defines"}},
        {"bad chord",
         "tempo 120\nkey A minor\nlength 17\nchords one Am Hm\n1-8 a one\n",
         {"t:4: 'Hm' is not a chord (a root such as F, Db or C#, then nothing, m, 7, m7, maj7, m9, add9, "
          "madd9, "
          "sus2, sus4 or dim)"}},
        {"progression twice",
         head + "chords one C\n1-8 a one\n",
         {"t:5: progression 'one' is defined twice"}},
        {"length too short",
         "tempo 120\nkey A minor\nlength 15.9\nchords one Am\n1-8 a one\n",
         {"t:3: length 15.900 s ends before the last bar does (16.000 s)"}},
        {"bad tempo",
         "tempo fast\nkey A minor\nlength 17\nchords one Am\n1-8 a one\n",
         {"t:1: tempo takes one number of beats a minute, 40 to 300"}},
        {"bad key",
         "tempo 120\nkey A lydian\nlength 17\nchords one Am\n1-8 a one\n",
         {"t:2: key takes a tonic and 'minor' or 'major', as in: key F minor"}},
        {"missing lines",
         "chords one Am\n",
         {"t:1: no tempo line", "t:1: no key line", "t:1: no sections", "t:1: no length line"}},
        {"garbage",
         head + "\x01\xff zz\n1-8 a one\n",
         {"t:5: expected tempo, key, length, chords or a section 'FIRST-LAST NAME PROGRESSION ELEMENTS...', "
          "not "
          "'\x01\xff'"}},
        {"two mistakes",
         head + "1-4 a one pad:x\n5-8 b nope\n",
         {"t:5: unknown variant 'x' of pad (variants: dark, opening, ring)",
          "t:6: section 'b' uses progression 'nope', which no chords line defines"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Arrangement a;
        std::vector<std::string> errors;
        EXPECT_FALSE(parseArrangement(c.text, "t", &a, &errors));
        EXPECT_EQ(errors, c.errors);
        EXPECT_TRUE(a.sections.empty()); // nothing is kept from a file with errors
    }
}

TEST(Arrangement, DamagedTextNeverCrashesTheParserOrTheSequencer) {
    // Bytes changed, inserted and cut all over a good file: each parse either fails with errors or
    // gives an arrangement the sequencer can turn into a score inside the song's length.
    const std::string good = kGood;
    uint32_t state = 2024;
    auto next = [&state]() {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    const char alphabet[] = "0123456789-:.; \n\tabcdefkmpr#";
    int parsed = 0;
    for (int round = 0; round < 400; ++round) {
        std::string text = good;
        for (int edits = 0; edits < 1 + round % 4; ++edits) {
            const size_t at = next() % (text.size() + 1);
            switch (next() % 4) {
            case 0:
                text.insert(at, 1, alphabet[next() % (sizeof(alphabet) - 1)]);
                break;
            case 1:
                if (at < text.size()) {
                    text[at] = static_cast<char>(next() & 0xff);
                }
                break;
            case 2:
                text.erase(at, next() % 8);
                break;
            default:
                text.resize(at);
                break;
            }
        }
        SCOPED_TRACE(text);
        Arrangement a;
        std::vector<std::string> errors;
        if (!parseArrangement(text, "t", &a, &errors)) {
            EXPECT_FALSE(errors.empty());
            continue;
        }
        ++parsed;
        const Score score = buildScore(a, 44100.0f);
        for (const NoteEvent& e : score.events) {
            ASSERT_GE(e.frame, 0);
            ASSERT_LT(e.frame, score.frames);
        }
    }
    EXPECT_GT(parsed, 10);
}

TEST(Arrangement, AMissingFileIsOneError) {
    Arrangement a;
    std::vector<std::string> errors;
    EXPECT_FALSE(loadArrangement("/nonexistent/arrangement.txt", &a, &errors));
    EXPECT_EQ(errors, std::vector<std::string>{"/nonexistent/arrangement.txt: cannot read the arrangement"});
}

} // namespace
