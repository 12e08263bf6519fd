// Parsing of pitch names and chord symbols. Only the spellings the arrangement uses are accepted,
// and anything else is rejected rather than guessed, so a typo in the arrangement is an error and not
// a wrong chord.
#include "chords.h"

#include <algorithm>
#include <cctype>

namespace {

struct Quality {
    const char* suffix = "";
    std::vector<int> intervals;
};

const std::vector<Quality>& qualities() {
    static const std::vector<Quality> table = {
        {"", {0, 4, 7}},         {"m", {0, 3, 7}},          {"7", {0, 4, 7, 10}},    {"m7", {0, 3, 7, 10}},
        {"maj7", {0, 4, 7, 11}}, {"m9", {0, 3, 7, 10, 14}}, {"add9", {0, 4, 7, 14}}, {"madd9", {0, 3, 7, 14}},
        {"sus2", {0, 2, 7}},     {"sus4", {0, 5, 7}},       {"dim", {0, 3, 6}},
    };
    return table;
}

int modulo12(int value) {
    return ((value % 12) + 12) % 12;
}

// Reads a letter and an optional sharp or flat at the start of text into semitones above the C of
// the letter's octave (Cb is -1, B# is 12); returns the characters used, 0 when there is no letter.
size_t readPitch(const std::string& text, int* semitones) {
    static const int kNatural[7] = {9, 11, 0, 2, 4, 5, 7}; // A B C D E F G
    if (text.empty() || text[0] < 'A' || text[0] > 'G') {
        return 0;
    }
    *semitones = kNatural[text[0] - 'A'];
    if (text.size() > 1 && (text[1] == '#' || text[1] == 'b')) {
        *semitones += text[1] == '#' ? 1 : -1;
        return 2;
    }
    return 1;
}

} // namespace

bool parsePitchClass(const std::string& text, int* pitchClass) {
    int semitones = 0;
    if (text.empty() || readPitch(text, &semitones) != text.size()) {
        return false;
    }
    *pitchClass = modulo12(semitones);
    return true;
}

bool parseNoteName(const std::string& text, int* midi) {
    int semitones = 0;
    const size_t used = readPitch(text, &semitones);
    if (used == 0 || used >= text.size()) {
        return false;
    }
    const std::string octaveText = text.substr(used);
    int octave = 0;
    if (octaveText == "-1") {
        octave = -1;
    } else if (octaveText.size() == 1 && std::isdigit(static_cast<unsigned char>(octaveText[0]))) {
        octave = octaveText[0] - '0';
    } else {
        return false;
    }
    const int value = (octave + 1) * 12 + semitones;
    if (value < 0 || value > 127) {
        return false;
    }
    *midi = value;
    return true;
}

bool parseChord(const std::string& symbol, Chord* chord) {
    int semitones = 0;
    const size_t used = readPitch(symbol, &semitones);
    if (used == 0) {
        return false;
    }
    const std::string suffix = symbol.substr(used);
    for (const Quality& quality : qualities()) {
        if (suffix == quality.suffix) {
            chord->symbol = symbol;
            chord->root = modulo12(semitones);
            chord->intervals = quality.intervals;
            return true;
        }
    }
    return false;
}

bool parseKey(const std::string& tonic, const std::string& mode, Key* key) {
    int pc = 0;
    if (!parsePitchClass(tonic, &pc) || (mode != "minor" && mode != "major")) {
        return false;
    }
    key->tonic = pc;
    key->minor = mode == "minor";
    return true;
}

std::vector<int> chordTonesFrom(const Chord& chord, int low) {
    std::vector<int> tones;
    for (int interval : chord.intervals) {
        const int note = low + modulo12(chord.root + interval - low);
        if (std::find(tones.begin(), tones.end(), note) == tones.end()) {
            tones.push_back(note);
        }
    }
    std::sort(tones.begin(), tones.end());
    return tones;
}

int rootFrom(const Chord& chord, int low) {
    return low + modulo12(chord.root - low);
}

bool isChordTone(const Chord& chord, int midi) {
    return std::any_of(chord.intervals.begin(), chord.intervals.end(),
                       [&](int interval) { return modulo12(chord.root + interval) == modulo12(midi); });
}

std::vector<int> scaleOf(const Key& key) {
    static const int kMinor[7] = {0, 2, 3, 5, 7, 8, 10};
    static const int kMajor[7] = {0, 2, 4, 5, 7, 9, 11};
    std::vector<int> scale;
    for (int step : key.minor ? kMinor : kMajor) {
        scale.push_back(modulo12(key.tonic + step));
    }
    return scale;
}
