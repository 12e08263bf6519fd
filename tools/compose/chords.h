// Pitch names, keys and chord symbols as a musician writes them ("Ab4", "F minor", "Dbmaj7"), turned
// into MIDI numbers and pitch classes for the sequencer.
#pragma once

#include <string>
#include <vector>

struct Chord {
    std::string symbol;
    int root = 0;               // pitch class, C = 0
    std::vector<int> intervals; // semitones above the root, ascending, starting with 0
};

struct Key {
    int tonic = 0; // pitch class
    bool minor = true;
};

// "C", "F#", "Bb": a pitch class; returns false for anything else.
bool parsePitchClass(const std::string& text, int* pitchClass);

// "C4" = 60, "Ab3" = 56, "F#5" = 78 (octave -1 ... 9).
bool parseNoteName(const std::string& text, int* midi);

// A root and one of the qualities "", m, 7, m7, maj7, m9, add9, madd9, sus2, sus4, dim.
bool parseChord(const std::string& symbol, Chord* chord);

// "F minor", "C major".
bool parseKey(const std::string& tonic, const std::string& mode, Key* key);

// The chord's tones as MIDI notes in [low, low + 12), ascending.
std::vector<int> chordTonesFrom(const Chord& chord, int low);

// The chord's root as the MIDI note in [low, low + 12).
int rootFrom(const Chord& chord, int low);

// True when the pitch class of `midi` is one of the chord's tones.
bool isChordTone(const Chord& chord, int midi);

// The seven pitch classes of the key's scale (natural minor or major), from the tonic.
std::vector<int> scaleOf(const Key& key);
