// The composition: drum patterns, bass moves, arpeggios and the lead lines, and how each element of the
// arrangement plays them bar by bar. Harmony comes from the arrangement's progressions, so the bass,
// pads, pulse and arpeggio follow any chords written there; the lead lines are written out note by
// note over the progressions named beside them.
#include "score.h"

#include "noise.h"
#include "pattern.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kStepsPerBar = 16;

// Drums, one bar each. X accent, x normal, o ghost; O an open hat; h m l high, mid and low toms.
const char* const kKick = "X . . . X . . . X . . . X . . .";
const char* const kKickBeforeDrop = "X . . . X . . . X . . . . . . .";
const char* const kHats = ". o X o . o X o . o X o . o X x";
const char* const kHatsSparse = ". . X . . . X . . . X . . . X .";
const char* const kHatsSwing = "o x X x o x X x o x X x o x X x";
const char* const kHatsOpen = ". o O o . o O o . o O o . o O x";
const char* const kSnare = ". . . . X . . o . . . . X . o .";
const char* const kSnareFill = ". . . . X . . o . . . . x x X X";
const char* const kClap = ". . . . X . . . . . . . X . . .";
const char* const kPerc = ". . o . . x . o . . o . . x . .";
const char* const kToms = ". . . . . . . . h . h m m . l l";

// Bass moves over the chord's root (r root, o octave, f fifth, m a semitone up), for the first and
// second bar of each chord. The plain line rolls on the off-beat sixteenths the kick leaves free.
const char* const kBassRolling[2] = {". . r r . . r r . . r r . . r r", ". . r r . . r r . . r r . . o f"};
const char* const kBassPeak[2] = {". . r o . . r r . . r o . . r r", ". . r o . . r r . . o r . f o r"};
const char* const kBassDark[2] = {". . r - . r . r . . r - . m r .", ". . r - . r . r . . f - . o m ."};
const char* const kPulse[2] = {"r . r . o . r . r . r . o . f .", "r . r . o . r . f . r . o . o ."};

// Arpeggios: indices into the chord's tones stacked over three octaves.
const char* const kArp[2] = {"0 1 2 3 4 3 2 1 0 1 2 3 5 4 3 2", "0 2 4 2 1 3 5 3 2 4 6 4 3 5 7 5"};
const char* const kArpSlow[2] = {"0 - 2 - 4 - 3 - 1 - 3 - 5 - 4 -", "0 - 2 - 4 - 5 - 6 - 5 - 4 - 2 -"};

// The main lead, written over "main" (Fm Db Ab Eb): a dotted call in each chord's first bar, an
// answer in its second.
const char* const kLeadMain[8] = {
    "C5 - - Ab4 - - F5 - - Eb5 - - C5 - Ab4 -",  "Bb4 - - - C5 - - - - - - - . . . .",
    "Db5 - - Bb4 - - F5 - - Eb5 - - Db5 - C5 -", "Ab4 - - - Bb4 - - - - - - - . . . .",
    "C5 - - Ab4 - - Eb5 - - C5 - - Ab5 - G5 -",  "Eb5 - - - C5 - - - - - - - Ab4 - Bb4 -",
    "G5 - - Eb5 - - Bb4 - - G5 - - F5 - Eb5 -",  "G5 - - - F5 - - - Eb5 - - - Bb4 - - -",
};

// The groove's lead, written over "dark" (Fm Dbmaj7 Bbm C): short, low and on the off-beats.
const char* const kLeadDark[8] = {
    "F4 - . F4 Ab4 - . C5 - - . Bb4 Ab4 - . .", "G4 - - - . . . . . . . . C5 - Ab4 -",
    "F4 - . F4 Ab4 - . C5 - - . Db5 C5 - . .",  "Ab4 - - - . . . . . . . . . . . .",
    "F4 - . F4 Bb4 - . Db5 - - . C5 Bb4 - . .", "Ab4 - - - . . . . . . . . F4 - G4 -",
    "G4 - . G4 C5 - . E5 - - . Db5 C5 - . .",   "Bb4 - - - G4 - - - E4 - - - . . . .",
};

float drumVelocity(const std::string& token) {
    if (token == "X" || token == "O") {
        return 1.0f;
    }
    if (token == "x") {
        return 0.7f;
    }
    return 0.4f;
}

int bassOffset(const std::string& token) {
    if (token == "o") {
        return 12;
    }
    if (token == "f") {
        return 7;
    }
    if (token == "m") {
        return 1;
    }
    return 0;
}

class ScoreWriter {
public:
    ScoreWriter(const Arrangement& arrangement, float rate, Score* score)
        : m_arrangement(arrangement), m_score(score) {
        score->rate = rate;
        score->framesPerStep = rate * 60.0 / arrangement.tempo / 4.0;
        score->bars = arrangement.bars();
        score->frames = std::llround(arrangement.lengthSeconds * rate);
    }

    void writeSection(const Section& section);
    void writeGainCurve();

private:
    struct Place {
        const Section* section = nullptr;
        int bar = 1;
    };

    // Adds a note at a step of a bar (fractional steps for swing and 32nd-note rolls).
    void add(Instrument instrument, const Place& at, double step, double lengthSteps, float pitch,
             float velocity, float pan = 0.0f, float brightFrom = 0.5f, float brightTo = 0.5f);
    // How far through its section a step is, 0 ... 1.
    double progress(const Place& at, double step) const;
    // A small, fixed variation of a hit's velocity, as a drummer's hands vary.
    float humanise(const Place& at, int step, Instrument instrument) const;

    void writeDrums(const Place& at, bool fillBar, bool lastFill);
    void writeSnareRoll(const Place& at);
    void writeBass(const Place& at, bool lastFill);
    void writePad(const Place& at);
    void writePulse(const Place& at);
    void writeArp(const Place& at);
    void writeLead(const Place& at);

    const Arrangement& m_arrangement;
    Score* m_score;
};

void ScoreWriter::add(Instrument instrument, const Place& at, double step, double lengthSteps, float pitch,
                      float velocity, float pan, float brightFrom, float brightTo) {
    const double position = (at.bar - 1) * kStepsPerBar + step;
    NoteEvent event;
    event.frame = std::llround(position * m_score->framesPerStep);
    event.length = std::max<int64_t>(1, std::llround(lengthSteps * m_score->framesPerStep));
    event.instrument = instrument;
    event.pitch = pitch;
    event.velocity = velocity;
    event.pan = pan;
    event.brightFrom = brightFrom;
    event.brightTo = brightTo;
    m_score->events.push_back(event);
}

double ScoreWriter::progress(const Place& at, double step) const {
    const double steps = at.section->bars() * kStepsPerBar;
    return std::clamp(((at.bar - at.section->firstBar) * kStepsPerBar + step) / steps, 0.0, 1.0);
}

float ScoreWriter::humanise(const Place& at, int step, Instrument instrument) const {
    cNoise noise(
        mixSeed(static_cast<uint32_t>(at.bar * kStepsPerBar + step), static_cast<uint32_t>(instrument)));
    return 1.0f + 0.08f * noise.next();
}

void ScoreWriter::writeSection(const Section& section) {
    const ElementUse* fill = section.find(Element::Fill);
    for (int bar = section.firstBar; bar <= section.lastBar; ++bar) {
        const Place at{&section, bar};
        const int inSection = bar - section.firstBar;
        const bool fillBar = fill != nullptr && (inSection + 1) % fill->bars == 0;
        // The section's last fill is the big one: toms, and the kick and bass leave the last beat empty.
        const bool lastFill = fillBar && bar == section.lastBar;
        writeDrums(at, fillBar, lastFill);
        writeBass(at, lastFill);
        writePad(at);
        writePulse(at);
        writeArp(at);
        writeLead(at);
    }
    if (section.find(Element::Crash) != nullptr) {
        const Place at{&section, section.firstBar};
        add(Instrument::Crash, at, 0.0, 1.0, 0.0f, 0.6f);
        add(Instrument::Impact, at, 0.0, 1.0, 0.0f, 0.9f);
    }
    if (const ElementUse* riser = section.find(Element::Riser)) {
        const Place at{&section, section.lastBar - riser->bars + 1};
        add(Instrument::Riser, at, 0.0, riser->bars * kStepsPerBar, 0.0f, 0.5f);
    }
}

void ScoreWriter::writeDrums(const Place& at, bool fillBar, bool lastFill) {
    const Section& s = *at.section;
    const bool swing = s.plays(Element::Hats, "swing");
    // Swung sixteenths: every second one comes late, which is what makes the groove sections lope.
    auto swung = [&](int step) { return swing && step % 2 == 1 ? step + 0.16 : static_cast<double>(step); };

    if (s.find(Element::Kick) != nullptr) {
        const bool soft = s.plays(Element::Kick, "soft");
        for (const PatternNote& n : parsePattern(lastFill ? kKickBeforeDrop : kKick)) {
            // The soft kick grows through its section, pulling towards the drop.
            const float velocity = soft ? static_cast<float>(0.35 + 0.4 * progress(at, n.step)) : 1.0f;
            add(soft ? Instrument::SoftKick : Instrument::Kick, at, n.step, 1.0, 0.0f, velocity);
        }
    }
    if (const ElementUse* hats = s.find(Element::Hats)) {
        const char* pattern = hats->variant == "sparse"  ? kHatsSparse
                              : hats->variant == "swing" ? kHatsSwing
                              : hats->variant == "open"  ? kHatsOpen
                                                         : kHats;
        for (const PatternNote& n : parsePattern(pattern)) {
            const bool open = n.token == "O";
            const Instrument hat = open ? Instrument::OpenHat : Instrument::ClosedHat;
            add(hat, at, swung(n.step), 1.0, 0.0f, drumVelocity(n.token) * humanise(at, n.step, hat) * 0.55f,
                open ? -0.3f : 0.3f);
        }
    }
    if (s.find(Element::Perc) != nullptr) {
        for (const PatternNote& n : parsePattern(kPerc)) {
            add(Instrument::Shaker, at, swung(n.step), 1.0, 0.0f,
                drumVelocity(n.token) * humanise(at, n.step, Instrument::Shaker), -0.45f);
        }
    }
    if (s.plays(Element::Snare, "roll")) {
        writeSnareRoll(at);
    } else if (s.find(Element::Snare) != nullptr || fillBar) {
        for (const PatternNote& n : parsePattern(fillBar && !lastFill ? kSnareFill : kSnare)) {
            if (lastFill && n.step >= 8) {
                break;
            }
            if (s.find(Element::Snare) == nullptr && n.token == "o") {
                continue; // a fill in a section without snare plays only its accents
            }
            add(Instrument::Snare, at, n.step, 1.0, 0.0f,
                drumVelocity(n.token) * humanise(at, n.step, Instrument::Snare), 0.05f);
        }
    }
    if (s.find(Element::Clap) != nullptr) {
        for (const PatternNote& n : parsePattern(kClap)) {
            if (fillBar && n.step >= 8) {
                break;
            }
            add(Instrument::Clap, at, n.step, 1.0, 0.0f, drumVelocity(n.token));
        }
    }
    if (lastFill) {
        for (const PatternNote& n : parsePattern(kToms)) {
            const float pitch = n.token == "h" ? 50.0f : (n.token == "m" ? 45.0f : 41.0f);
            const float pan = n.token == "h" ? -0.35f : (n.token == "m" ? 0.0f : 0.35f);
            add(Instrument::Tom, at, n.step, 1.0, pitch, n.token == "l" ? 1.0f : 0.85f, pan);
        }
    }
}

void ScoreWriter::writeSnareRoll(const Place& at) {
    // Quarters, then eighths, sixteenths and finally thirty-seconds, louder and higher as it goes,
    // with the last two sixteenths left empty for the breath before the drop.
    const int bars = at.section->bars();
    const int inSection = at.bar - at.section->firstBar;
    const int perBeat =
        inSection >= bars - 1 ? 8 : (inSection * 4 >= bars * 3 ? 4 : (inSection * 2 >= bars ? 2 : 1));
    const double stride = 4.0 / perBeat;
    for (double step = 0.0; step < kStepsPerBar - 0.001; step += stride) {
        if (at.bar == at.section->lastBar && step >= kStepsPerBar - 2) {
            break;
        }
        const double p = progress(at, step);
        add(Instrument::Snare, at, step, 1.0, static_cast<float>(7.0 * p),
            static_cast<float>(0.2 + 0.8 * p * p), 0.0f);
    }
}

void ScoreWriter::writeBass(const Place& at, bool lastFill) {
    const ElementUse* bass = at.section->find(Element::Bass);
    if (bass == nullptr) {
        return;
    }
    const int alt = (at.bar - 1) % 2;
    const bool dark = bass->variant == "dark";
    const char* pattern =
        dark ? kBassDark[alt] : (bass->variant == "peak" ? kBassPeak[alt] : kBassRolling[alt]);
    const int root = rootFrom(m_arrangement.chordAt(at.bar), 36);
    for (const PatternNote& n : parsePattern(pattern)) {
        if (lastFill && n.step >= 12) {
            break;
        }
        const double p = progress(at, n.step);
        // The dark line's filter opens through its section; the others sit still and let the kick lead.
        const float brightFrom =
            dark ? static_cast<float>(0.25 + 0.4 * p) : (bass->variant == "peak" ? 0.6f : 0.45f);
        // The first drops' bass sits a little back, so the second drop comes out as the peak.
        const float velocity = bass->variant.empty() ? 0.85f : 1.0f;
        add(dark ? Instrument::DarkBass : Instrument::Bass, at, n.step, n.length * 0.85,
            static_cast<float>(root + bassOffset(n.token)), velocity, 0.0f, brightFrom, brightFrom);
    }
}

void ScoreWriter::writePad(const Place& at) {
    const Section& s = *at.section;
    const ElementUse* pad = s.find(Element::Pad);
    if (pad == nullptr) {
        return;
    }
    const Chord& chord = m_arrangement.chordAt(at.bar);
    if (pad->variant == "ring") {
        // One chord for the whole section, voiced wide, released with bars to spare so it rings out.
        if (at.bar != s.firstBar) {
            return;
        }
        std::vector<int> notes = chordTonesFrom(chord, 55);
        notes.push_back(rootFrom(chord, 43));
        notes.push_back(rootFrom(chord, 67));
        for (size_t i = 0; i < notes.size(); ++i) {
            const float pan = -0.4f + 0.8f * static_cast<float>(i) / static_cast<float>(notes.size() - 1);
            add(Instrument::Pad, at, 0.0, 24.0, static_cast<float>(notes[i]), 0.85f, pan, 0.5f, 0.3f);
        }
        return;
    }
    // A chord every two bars, and at a section's start when it begins on a chord's second bar.
    if ((at.bar - 1) % 2 != 0 && at.bar != s.firstBar) {
        return;
    }
    const int barsLeft = std::min((at.bar - 1) % 2 == 0 ? 2 : 1, s.lastBar - at.bar + 1);
    const double length = barsLeft * kStepsPerBar;
    float from = 0.5f;
    float to = 0.5f;
    if (pad->variant == "dark") {
        from = to = 0.22f;
    } else if (pad->variant == "opening") {
        from = static_cast<float>(0.05 + 0.8 * progress(at, 0.0));
        to = static_cast<float>(0.05 + 0.8 * progress(at, length));
    }
    std::vector<int> notes = chordTonesFrom(chord, 55);
    notes.push_back(rootFrom(chord, 67));
    for (size_t i = 0; i < notes.size(); ++i) {
        const float pan = -0.3f + 0.6f * static_cast<float>(i) / static_cast<float>(notes.size() - 1);
        add(Instrument::Pad, at, 0.0, length - 0.5, static_cast<float>(notes[i]), 0.8f, pan, from, to);
    }
}

void ScoreWriter::writePulse(const Place& at) {
    const ElementUse* pulse = at.section->find(Element::Pulse);
    if (pulse == nullptr) {
        return;
    }
    const int root = rootFrom(m_arrangement.chordAt(at.bar), 48);
    int index = 0;
    for (const PatternNote& n : parsePattern(kPulse[(at.bar - 1) % 2])) {
        const float bright =
            pulse->variant == "opening" ? static_cast<float>(0.05 + 0.75 * progress(at, n.step)) : 0.55f;
        add(Instrument::Pulse, at, n.step, 1.5, static_cast<float>(root + bassOffset(n.token)),
            n.step % 4 == 0 ? 1.0f : 0.75f, index++ % 2 == 0 ? -0.25f : 0.25f, bright, bright);
    }
}

void ScoreWriter::writeArp(const Place& at) {
    const ElementUse* arp = at.section->find(Element::Arp);
    if (arp == nullptr) {
        return;
    }
    const std::vector<int> tones = chordTonesFrom(m_arrangement.chordAt(at.bar), 60);
    const bool slow = arp->variant == "slow";
    int index = 0;
    for (const PatternNote& n : parsePattern((slow ? kArpSlow : kArp)[(at.bar - 1) % 2])) {
        const int i = std::clamp(std::atoi(n.token.c_str()), 0, 3 * static_cast<int>(tones.size()) - 1);
        const int note =
            tones[static_cast<size_t>(i) % tones.size()] + 12 * (i / static_cast<int>(tones.size()));
        const float bright = slow ? 0.35f : static_cast<float>(0.45 + 0.3 * progress(at, n.step));
        add(Instrument::Arp, at, n.step, n.length * 0.9, static_cast<float>(note),
            n.step % 4 == 0 ? 1.0f : 0.7f, index++ % 2 == 0 ? -0.45f : 0.45f, bright, bright);
    }
}

void ScoreWriter::writeLead(const Place& at) {
    const ElementUse* lead = at.section->find(Element::Lead);
    if (lead == nullptr) {
        return;
    }
    const bool dark = lead->variant == "dark";
    const bool peak = lead->variant == "peak";
    const char* line = (dark ? kLeadDark : kLeadMain)[(at.bar - 1) % 8];
    const float bright = dark ? 0.4f : (peak ? 0.75f : 0.55f);
    for (const PatternNote& n : parsePattern(line)) {
        int note = 0;
        if (!parseNoteName(n.token, &note)) {
            continue;
        }
        add(Instrument::Lead, at, n.step, n.length * 0.95, static_cast<float>(note), 0.9f, 0.0f, bright,
            bright);
        if (peak) {
            // At the peak the line is doubled an octave up, the doubles pulled to either side.
            add(Instrument::Lead, at, n.step, n.length * 0.95, static_cast<float>(note + 12), 0.5f, -0.6f,
                bright, bright);
            add(Instrument::Lead, at, n.step, n.length * 0.95, static_cast<float>(note + 12), 0.5f, 0.6f,
                bright, bright);
        }
    }
}

void ScoreWriter::writeGainCurve() {
    std::vector<GainPoint>& curve = m_score->masterGain;
    // The song rises out of silence over its first bar.
    curve.push_back({0, 0.0f});
    for (const Section& section : m_arrangement.sections) {
        const int64_t start = m_score->frameOfBar(section.firstBar);
        const int64_t end = m_score->frameOfBar(section.lastBar + 1);
        const bool fade = section.find(Element::Fade) != nullptr;
        curve.push_back({start == 0 ? m_score->frameOfBar(2) : start, 1.0f});
        curve.push_back({end, fade ? 0.4f : 1.0f});
    }
    // And falls to silence over its last quarter second, whatever still rings.
    const int64_t fadeFrames = static_cast<int64_t>(0.25f * m_score->rate);
    curve.push_back({std::max<int64_t>(curve.back().frame, m_score->frames - fadeFrames), 1.0f});
    curve.push_back({m_score->frames, 0.0f});
}

} // namespace

int64_t Score::frameOfBar(int bar) const {
    return std::llround((bar - 1) * kStepsPerBar * framesPerStep);
}

float Score::masterGainAt(int64_t frame) const {
    if (masterGain.empty()) {
        return 1.0f;
    }
    if (frame <= masterGain.front().frame) {
        return masterGain.front().gain;
    }
    for (size_t i = 1; i < masterGain.size(); ++i) {
        const GainPoint& a = masterGain[i - 1];
        const GainPoint& b = masterGain[i];
        if (frame < b.frame) {
            const double t = static_cast<double>(frame - a.frame) / static_cast<double>(b.frame - a.frame);
            return static_cast<float>(a.gain + (b.gain - a.gain) * t);
        }
    }
    return masterGain.back().gain;
}

Score buildScore(const Arrangement& arrangement, float rate) {
    Score score;
    ScoreWriter writer(arrangement, rate, &score);
    for (const Section& section : arrangement.sections) {
        writer.writeSection(section);
    }
    writer.writeGainCurve();
    std::stable_sort(score.events.begin(), score.events.end(),
                     [](const NoteEvent& a, const NoteEvent& b) { return a.frame < b.frame; });
    return score;
}
