// The arrangement file (data/music/arrangement.txt): tempo, key, length, the chord progressions and,
// bar by bar, which section plays with which elements. The generator plays exactly what it says and the
// choreography is written against it, so the music and the pictures share one plan.
#pragma once

#include "chords.h"

#include <map>
#include <string>
#include <vector>

// The file, line by line:
//   ; comment to the end of the line
//   tempo 140                        beats a minute, four beats a bar
//   key F minor
//   length 171.6                     seconds of audio, at least to the end of the last bar
//   chords main Fm Db Ab Eb          a progression: one chord every two bars, repeating
//   17-24  drop  main  kick bass:dark fill:4 ...
//                                    bars FIRST-LAST, section name, progression, elements

enum class Element { Pad, Pulse, Kick, Bass, Hats, Snare, Clap, Perc, Arp, Lead, Riser, Crash, Fill, Fade };

struct ElementUse {
    Element element = Element::Pad;
    std::string variant; // "" for the plain element
    int bars = 0;        // riser: bars it rises over; fill: a fill every this many bars
};

struct Section {
    int firstBar = 1;
    int lastBar = 1;
    std::string name;
    std::string progression;
    std::vector<ElementUse> elements;
    int line = 0;

    int bars() const { return lastBar - firstBar + 1; }
    // The use of an element in this section, or nullptr when it does not play.
    const ElementUse* find(Element element) const;
    // True when the element plays with this variant ("" for the plain element).
    bool plays(Element element, const std::string& variant) const;
};

struct Arrangement {
    double tempo = 0.0;
    double lengthSeconds = 0.0;
    Key key;
    std::map<std::string, std::vector<Chord>> progressions;
    std::vector<Section> sections; // in bar order, with no gaps, from bar 1

    int bars() const { return sections.empty() ? 0 : sections.back().lastBar; }
    double barSeconds() const { return 4.0 * 60.0 / tempo; }
    // The section a bar (from 1) belongs to, or nullptr outside the song.
    const Section* sectionAt(int bar) const;
    // The chord sounding in a bar: the section's progression, one chord every two bars counted from bar 1.
    const Chord& chordAt(int bar) const;
};

// The name an element is written with in the file.
const char* elementName(Element element);

// Parses the file's text. On errors appends "file:line: message" lines and returns false.
bool parseArrangement(const std::string& text, const std::string& fileName, Arrangement* arrangement,
                      std::vector<std::string>* errors);

// Reads and parses a file; a file that cannot be read is one error line.
bool loadArrangement(const std::string& path, Arrangement* arrangement, std::vector<std::string>* errors);
