// Arrangement parsing. Every line is checked on its own and then the whole against the song's rules
// (sections back to back from bar 1, known progressions, a length that holds the last bar), and all
// errors are reported at once with their line numbers, the way the sync sheets are.
#include "arrangement.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

namespace {

constexpr int kMaxBars = 10000;
// Songs are rendered whole in memory: 15 minutes of stereo floats are about 300 MB.
constexpr double kMaxSeconds = 900.0;

struct ElementKind {
    const char* name = "";
    Element element = Element::Pad;
    std::vector<std::string> variants; // the allowed variants besides the plain element
    bool counted = false;              // takes a number of bars instead of a variant
    int defaultBars = 0;
};

const std::vector<ElementKind>& elementKinds() {
    static const std::vector<ElementKind> kinds = {
        {"pad", Element::Pad, {"dark", "opening", "ring"}, false, 0},
        {"pulse", Element::Pulse, {"opening"}, false, 0},
        {"kick", Element::Kick, {"soft"}, false, 0},
        {"bass", Element::Bass, {"dark", "peak"}, false, 0},
        {"hats", Element::Hats, {"sparse", "swing", "open"}, false, 0},
        {"snare", Element::Snare, {"roll"}, false, 0},
        {"clap", Element::Clap, {}, false, 0},
        {"perc", Element::Perc, {}, false, 0},
        {"arp", Element::Arp, {"slow"}, false, 0},
        {"lead", Element::Lead, {"dark", "peak"}, false, 0},
        {"riser", Element::Riser, {}, true, 4},
        {"crash", Element::Crash, {}, false, 0},
        {"fill", Element::Fill, {}, true, 8},
        {"fade", Element::Fade, {}, false, 0},
    };
    return kinds;
}

std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line.substr(0, line.find(';')));
    std::vector<std::string> result;
    std::string word;
    while (in >> word) {
        result.push_back(word);
    }
    return result;
}

bool parseInt(const std::string& text, int low, int high, int* value) {
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    const int v = std::atoi(text.c_str());
    if (v < low || v > high) {
        return false;
    }
    *value = v;
    return true;
}

bool parseNumber(const std::string& text, double* value) {
    if (text.empty() || text.size() > 32) {
        return false;
    }
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(text.c_str(), &end);
    if (*end != '\0' || errno != 0 || !std::isfinite(v)) {
        return false;
    }
    *value = v;
    return true;
}

std::string allowedElements() {
    std::string names;
    for (const ElementKind& kind : elementKinds()) {
        names += (names.empty() ? "" : ", ") + std::string(kind.name);
    }
    return names;
}

// "bass:dark", "riser:8", "fill": one element's use, or an error message.
bool parseElementUse(const std::string& word, ElementUse* use, std::string* message) {
    const size_t colon = word.find(':');
    const std::string name = word.substr(0, colon);
    const std::string variant = colon == std::string::npos ? std::string() : word.substr(colon + 1);
    const auto kind = std::find_if(elementKinds().begin(), elementKinds().end(),
                                   [&](const ElementKind& s) { return name == s.name; });
    if (kind == elementKinds().end()) {
        *message = "unknown element '" + name + "' (elements: " + allowedElements() + ")";
        return false;
    }
    use->element = kind->element;
    if (kind->counted) {
        use->bars = kind->defaultBars;
        if (colon != std::string::npos && !parseInt(variant, 1, kMaxBars, &use->bars)) {
            *message = "'" + word + "': " + name + " takes a number of bars, as in " + name + ":4";
            return false;
        }
        return true;
    }
    if (colon != std::string::npos &&
        std::find(kind->variants.begin(), kind->variants.end(), variant) == kind->variants.end()) {
        std::string known;
        for (const std::string& v : kind->variants) {
            known += (known.empty() ? "" : ", ") + v;
        }
        *message = "unknown variant '" + variant + "' of " + name +
                   (known.empty() ? " (it has none)" : " (variants: " + known + ")");
        return false;
    }
    use->variant = variant;
    return true;
}

} // namespace

const ElementUse* Section::find(Element element) const {
    const auto it = std::find_if(elements.begin(), elements.end(),
                                 [&](const ElementUse& use) { return use.element == element; });
    return it == elements.end() ? nullptr : &*it;
}

bool Section::plays(Element element, const std::string& variant) const {
    const ElementUse* use = find(element);
    return use != nullptr && use->variant == variant;
}

const Section* Arrangement::sectionAt(int bar) const {
    for (const Section& section : sections) {
        if (bar >= section.firstBar && bar <= section.lastBar) {
            return &section;
        }
    }
    return nullptr;
}

const Chord& Arrangement::chordAt(int bar) const {
    static const Chord kNone;
    const Section* section = sectionAt(bar);
    if (section == nullptr) {
        return kNone;
    }
    const auto it = progressions.find(section->progression);
    if (it == progressions.end() || it->second.empty()) {
        return kNone;
    }
    const int count = static_cast<int>(it->second.size());
    return it->second[static_cast<size_t>(((bar - 1) / 2) % count)];
}

const char* elementName(Element element) {
    for (const ElementKind& kind : elementKinds()) {
        if (kind.element == element) {
            return kind.name;
        }
    }
    return "?";
}

bool parseArrangement(const std::string& text, const std::string& fileName, Arrangement* arrangement,
                      std::vector<std::string>* errors) {
    const size_t errorsBefore = errors->size();
    Arrangement result;
    int tempoLine = 0;
    int lengthLine = 0;
    int keyLine = 0;
    auto fail = [&](int line, const std::string& message) {
        errors->push_back(fileName + ":" + std::to_string(line) + ": " + message);
    };

    std::istringstream in(text);
    std::string lineText;
    int line = 0;
    while (std::getline(in, lineText)) {
        ++line;
        const std::vector<std::string> w = words(lineText);
        if (w.empty()) {
            continue;
        }
        if (w[0] == "tempo") {
            if (w.size() != 2 || !parseNumber(w[1], &result.tempo) || result.tempo < 40.0 ||
                result.tempo > 300.0) {
                fail(line, "tempo takes one number of beats a minute, 40 to 300");
            }
            tempoLine = line;
        } else if (w[0] == "length") {
            if (w.size() != 2 || !parseNumber(w[1], &result.lengthSeconds) || result.lengthSeconds <= 0.0 ||
                result.lengthSeconds > kMaxSeconds) {
                fail(line, "length takes one number of seconds, up to 900");
            }
            lengthLine = line;
        } else if (w[0] == "key") {
            if (w.size() != 3 || !parseKey(w[1], w[2], &result.key)) {
                fail(line, "key takes a tonic and 'minor' or 'major', as in: key F minor");
            }
            keyLine = line;
        } else if (w[0] == "chords") {
            if (w.size() < 3) {
                fail(line, "chords takes a name and at least one chord, as in: chords main Fm Db Ab Eb");
                continue;
            }
            if (result.progressions.count(w[1]) != 0) {
                fail(line, "progression '" + w[1] + "' is defined twice");
                continue;
            }
            std::vector<Chord> chords;
            for (size_t i = 2; i < w.size(); ++i) {
                Chord chord;
                if (!parseChord(w[i], &chord)) {
                    fail(line, "'" + w[i] +
                                   "' is not a chord (a root such as F, Db or C#, then nothing, m, 7, "
                                   "m7, maj7, m9, add9, madd9, sus2, sus4 or dim)");
                    continue;
                }
                chords.push_back(chord);
            }
            result.progressions[w[1]] = chords;
        } else {
            Section section;
            section.line = line;
            const size_t dash = w[0].find('-');
            if (dash == std::string::npos ||
                !parseInt(w[0].substr(0, dash), 1, kMaxBars, &section.firstBar) ||
                !parseInt(w[0].substr(dash + 1), 1, kMaxBars, &section.lastBar)) {
                fail(line, "expected tempo, key, length, chords or a section 'FIRST-LAST NAME PROGRESSION "
                           "ELEMENTS...'"
                           ", not '" +
                               w[0] + "'");
                continue;
            }
            if (section.lastBar < section.firstBar) {
                fail(line, "bars " + w[0] + " end before they start");
                continue;
            }
            if (w.size() < 3) {
                fail(line, "a section needs a name and a progression after its bars");
                continue;
            }
            section.name = w[1];
            section.progression = w[2];
            std::set<Element> seen;
            for (size_t i = 3; i < w.size(); ++i) {
                ElementUse use;
                std::string message;
                if (!parseElementUse(w[i], &use, &message)) {
                    fail(line, message);
                    continue;
                }
                if (!seen.insert(use.element).second) {
                    fail(line, std::string("element '") + elementName(use.element) + "' appears twice");
                    continue;
                }
                if (use.element == Element::Riser && use.bars > section.bars()) {
                    fail(line, "riser:" + std::to_string(use.bars) + " is longer than the section's " +
                                   std::to_string(section.bars()) + " bars");
                    continue;
                }
                section.elements.push_back(use);
            }
            const int expectedFirst = result.sections.empty() ? 1 : result.sections.back().lastBar + 1;
            if (section.firstBar != expectedFirst) {
                fail(line, "section '" + section.name + "' starts at bar " +
                               std::to_string(section.firstBar) +
                               " but the bar after the previous section is " + std::to_string(expectedFirst));
            }
            result.sections.push_back(section);
        }
    }

    if (tempoLine == 0) {
        fail(line, "no tempo line");
    }
    if (keyLine == 0) {
        fail(line, "no key line");
    }
    if (result.sections.empty()) {
        fail(line, "no sections");
    }
    for (const Section& section : result.sections) {
        if (result.progressions.count(section.progression) == 0) {
            fail(section.line, "section '" + section.name + "' uses progression '" + section.progression +
                                   "', which no chords line defines");
        }
    }
    if (lengthLine == 0) {
        fail(line, "no length line");
    } else if (tempoLine != 0 && !result.sections.empty() && result.tempo > 0.0 &&
               result.lengthSeconds < result.bars() * result.barSeconds()) {
        char message[160];
        std::snprintf(message, sizeof(message), "length %.3f s ends before the last bar does (%.3f s)",
                      result.lengthSeconds, result.bars() * result.barSeconds());
        fail(lengthLine, message);
    }
    if (errors->size() != errorsBefore) {
        return false;
    }
    *arrangement = result;
    return true;
}

bool loadArrangement(const std::string& path, Arrangement* arrangement, std::vector<std::string>* errors) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        errors->push_back(path + ": cannot read the arrangement");
        return false;
    }
    std::ostringstream text;
    text << file.rdbuf();
    return parseArrangement(text.str(), path, arrangement, errors);
}
