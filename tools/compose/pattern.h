// Step patterns as the composer writes them: one token per sixteenth note, separated by spaces.
// '.' is a rest, '-' holds the note before it for one more step, and any other token starts a note:
// a drum accent ("x", "X"), a note name ("Ab4"), a chord-tone index ("3") or a bass move ("o").
#pragma once

#include <string>
#include <vector>

struct PatternNote {
    int step = 0;   // from 0, in sixteenths
    int length = 1; // in sixteenths, counting the holds
    std::string token;
};

std::vector<PatternNote> parsePattern(const std::string& text);
