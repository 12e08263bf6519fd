// Pattern text to notes. A hold with no note before it is a rest, so a pattern can never
// produce a note of zero or negative length.
#include "pattern.h"

#include <sstream>

std::vector<PatternNote> parsePattern(const std::string& text) {
    std::istringstream in(text);
    std::vector<PatternNote> notes;
    std::string token;
    int step = 0;
    bool holding = false;
    while (in >> token) {
        if (token == "-") {
            if (holding) {
                ++notes.back().length;
            }
        } else if (token == ".") {
            holding = false;
        } else {
            notes.push_back(PatternNote{step, 1, token});
            holding = true;
        }
        ++step;
    }
    return notes;
}
