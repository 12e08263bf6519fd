// The repository's arrangement against the show's plan (the grid, the length, which phrases carry the
// kick, the bass and the lead), and the score the sequencer makes of it: lines that fit the chords
// written in the file, a bass that leaves the kick's beats free, accents where the file puts them.
#include "arrangement.h"
#include "contract/showGrid.h"
#include "score.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

class ShowScore : public testing::Test {
protected:
    static void SetUpTestSuite() {
        s_arrangement = new Arrangement;
        std::vector<std::string> errors;
        ASSERT_TRUE(loadArrangement(FERROLUX_ARRANGEMENT_FILE, s_arrangement, &errors))
            << (errors.empty() ? "" : errors[0]);
        s_score = new Score(buildScore(*s_arrangement, 44100.0f));
    }
    static void TearDownTestSuite() {
        delete s_score;
        delete s_arrangement;
    }

    static const Arrangement& arrangement() { return *s_arrangement; }
    static const Score& score() { return *s_score; }

    // The bar (from 1) an event starts in.
    static int barOf(const NoteEvent& e) { return static_cast<int>(e.frame / score().frameOfBar(2)) + 1; }

    static Arrangement* s_arrangement;
    static Score* s_score;
};

Arrangement* ShowScore::s_arrangement = nullptr;
Score* ShowScore::s_score = nullptr;

TEST_F(ShowScore, ArrangementFollowsTheShowsGrid) {
    const Arrangement& a = arrangement();
    // The music is on the grid the sync tracks are keyed on.
    EXPECT_EQ(a.tempo, showGrid::kBeatsPerMinute);
    EXPECT_DOUBLE_EQ(a.barSeconds(), showGrid::kBarSeconds);
    EXPECT_EQ(a.bars(), 100);
    EXPECT_NEAR(a.barSeconds(), 1.7142857, 1e-6);
    // Every 8-bar phrase starts a section: scene changes, drops and breaks fall on phrase boundaries.
    std::set<int> starts;
    for (const Section& s : a.sections) {
        starts.insert(s.firstBar);
    }
    for (int phraseStart = 1; phraseStart <= 97; phraseStart += 8) {
        EXPECT_EQ(starts.count(phraseStart), 1u) << "bar " << phraseStart;
    }
    // The player shows 2m51s, and the show's end at 171 000 ms falls in bar 100, before the stream ends.
    EXPECT_GE(a.lengthSeconds, 171.2);
    EXPECT_LE(a.lengthSeconds, 172.0);
    EXPECT_GT(171.0, 99 * a.barSeconds());
    EXPECT_LT(171.0, 100 * a.barSeconds());
    EXPECT_EQ(score().frames, static_cast<int64_t>(a.lengthSeconds * 44100.0 + 0.5));
}

TEST_F(ShowScore, PhrasesCarryWhatTheShowPlans) {
    // The show's outline, phrase by phrase: which kick, and whether bass and lead play.
    enum Kick { None, Soft, Full };
    struct Plan {
        int phrase;
        Kick kick;
        bool bass;
        bool lead;
    };
    const Plan plans[] = {
        {1, None, false, false}, {2, Soft, false, false}, {3, Full, true, false},   {4, Full, true, true},
        {5, Full, true, false},  {6, Full, true, true},   {7, None, false, false},  {8, None, false, false},
        {9, Full, true, true},   {10, Full, true, true},  {13, None, false, false},
    };
    for (const Plan& plan : plans) {
        SCOPED_TRACE("phrase " + std::to_string(plan.phrase));
        const int firstBar = (plan.phrase - 1) * 8 + 1;
        const int lastBar = std::min(firstBar + 7, arrangement().bars());
        std::set<Instrument> heard;
        for (const NoteEvent& e : score().events) {
            if (barOf(e) >= firstBar && barOf(e) <= lastBar) {
                heard.insert(e.instrument);
            }
        }
        EXPECT_EQ(heard.count(Instrument::Kick) != 0, plan.kick == Full);
        EXPECT_EQ(heard.count(Instrument::SoftKick) != 0, plan.kick == Soft);
        EXPECT_EQ(heard.count(Instrument::Bass) + heard.count(Instrument::DarkBass) != 0, plan.bass);
        EXPECT_EQ(heard.count(Instrument::Lead) != 0, plan.lead);
        EXPECT_NE(heard.count(Instrument::Pad), 0u);
    }
}

TEST_F(ShowScore, LeadNotesFitTheChordsOfTheArrangement) {
    const std::vector<int> scale = scaleOf(arrangement().key);
    int checked = 0;
    for (const NoteEvent& e : score().events) {
        if (e.instrument != Instrument::Lead) {
            continue;
        }
        const int bar = barOf(e);
        const Chord& chord = arrangement().chordAt(bar);
        const int note = static_cast<int>(e.pitch);
        SCOPED_TRACE("bar " + std::to_string(bar) + " over " + chord.symbol + ": MIDI " +
                     std::to_string(note));
        // A note on a chord change is one of the new chord's tones; any other is in the key or the chord.
        const bool onChange = (bar - 1) % 2 == 0 && e.frame == score().frameOfBar(bar);
        if (onChange) {
            EXPECT_TRUE(isChordTone(chord, note));
            ++checked;
        } else {
            EXPECT_TRUE(isChordTone(chord, note) || std::count(scale.begin(), scale.end(), note % 12) != 0);
        }
    }
    EXPECT_GT(checked, 20);
}

TEST_F(ShowScore, BassLeavesTheKicksBeatsFreeAndPlaysTheRoots) {
    std::set<int64_t> kicks;
    for (const NoteEvent& e : score().events) {
        if (e.instrument == Instrument::Kick) {
            kicks.insert(e.frame);
        }
    }
    int notes = 0;
    for (const NoteEvent& e : score().events) {
        if (e.instrument != Instrument::Bass && e.instrument != Instrument::DarkBass) {
            continue;
        }
        ++notes;
        EXPECT_EQ(kicks.count(e.frame), 0u) << "bar " << barOf(e);
        // Every bass note is the chord's root, its octave, its fifth, or a passing semitone above it.
        const Chord& chord = arrangement().chordAt(barOf(e));
        const int interval = ((static_cast<int>(e.pitch) - chord.root) % 12 + 12) % 12;
        EXPECT_TRUE(interval == 0 || interval == 7 || interval == 1) << "bar " << barOf(e);
    }
    EXPECT_GT(notes, 300);
}

TEST_F(ShowScore, AccentsFallWhereTheArrangementPutsThem) {
    for (const Section& section : arrangement().sections) {
        SCOPED_TRACE(section.name);
        const int64_t start = score().frameOfBar(section.firstBar);
        const int64_t end = score().frameOfBar(section.lastBar + 1);
        int crashes = 0;
        int risers = 0;
        for (const NoteEvent& e : score().events) {
            if (e.frame < start || e.frame >= end) {
                continue;
            }
            if (e.instrument == Instrument::Crash) {
                EXPECT_EQ(e.frame, start);
                ++crashes;
            }
            if (e.instrument == Instrument::Riser) {
                // A riser ends exactly on the next section's downbeat.
                EXPECT_EQ(e.frame + e.length, end);
                EXPECT_EQ(e.length, score().frameOfBar(section.find(Element::Riser)->bars + 1));
                ++risers;
            }
        }
        EXPECT_EQ(crashes, section.find(Element::Crash) != nullptr ? 1 : 0);
        EXPECT_EQ(risers, section.find(Element::Riser) != nullptr ? 1 : 0);
    }
}

TEST_F(ShowScore, EventsAreInTimeOrderInsideTheSong) {
    ASSERT_FALSE(score().events.empty());
    EXPECT_TRUE(std::is_sorted(score().events.begin(), score().events.end(),
                               [](const NoteEvent& a, const NoteEvent& b) { return a.frame < b.frame; }));
    EXPECT_GE(score().events.front().frame, 0);
    EXPECT_LT(score().events.back().frame + score().events.back().length, score().frames);
}

TEST_F(ShowScore, MasterGainRisesFromSilenceFadesAndEndsInSilence) {
    const Score& s = score();
    EXPECT_EQ(s.masterGainAt(0), 0.0f);
    EXPECT_GT(s.masterGainAt(s.frameOfBar(2) / 2), 0.4f);
    EXPECT_EQ(s.masterGainAt(s.frameOfBar(2)), 1.0f);
    EXPECT_EQ(s.masterGainAt(s.frameOfBar(50)), 1.0f);
    EXPECT_EQ(s.masterGainAt(s.frames), 0.0f);
    EXPECT_GT(s.masterGainAt(s.frames - 2000), 0.0f);
    for (const Section& section : arrangement().sections) {
        if (section.find(Element::Fade) != nullptr) {
            SCOPED_TRACE(section.name);
            EXPECT_EQ(s.masterGainAt(s.frameOfBar(section.firstBar)), 1.0f);
            EXPECT_NEAR(s.masterGainAt(s.frameOfBar(section.lastBar + 1) - 1), 0.4f, 1e-3f);
        }
    }
}

} // namespace
