// Sheet parsing and formatting.
#include "syncSheet.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <sstream>

namespace {

std::vector<std::string> tokens(const std::string& line) {
    std::vector<std::string> out;
    std::istringstream in(line.substr(0, line.find(';')));
    std::string token;
    while (in >> token) {
        out.push_back(token);
    }
    return out;
}

bool parseInteger(const std::string& text, long long low, long long high, long long* value) {
    if (text.empty()) {
        return false;
    }
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || v < low || v > high) {
        return false;
    }
    *value = v;
    return true;
}

// The row of BEAT and ROW in `bar` (from 1), from `tail`: ":BEAT[:ROW]", or "" for beat 1, row 0.
// On failure returns the message about `text`, the whole time.
std::string parseBeatAndRow(const std::string& text, const std::string& tail, long long bar, const SheetGrid& grid,
                            int32_t* row) {
    long long beat = 1;
    long long sub = 0;
    if (!tail.empty()) {
        const size_t second = tail.find(':', 1);
        const std::string beatText = tail.substr(1, second == std::string::npos ? std::string::npos : second - 1);
        const std::string rowText = second == std::string::npos ? "0" : tail.substr(second + 1);
        if (!parseInteger(beatText, 1, grid.beatsPerBar, &beat)) {
            return "bad time '" + text + "': the beat must be 1 to " + std::to_string(grid.beatsPerBar);
        }
        if (!parseInteger(rowText, 0, grid.rowsPerBeat - 1, &sub)) {
            return "bad time '" + text + "': the row must be 0 to " + std::to_string(grid.rowsPerBeat - 1);
        }
    }
    const long long rows = (bar - 1) * grid.beatsPerBar * grid.rowsPerBeat + (beat - 1) * grid.rowsPerBeat + sub;
    if (rows > std::numeric_limits<int32_t>::max()) {
        return "time '" + text + "' lies beyond the last row";
    }
    *row = static_cast<int32_t>(rows);
    return {};
}

std::string barRange(const Section& section) {
    return std::to_string(section.firstBar) + "-" + std::to_string(section.lastBar);
}

// NAME[+BARS][:BEAT[:ROW]]: a time counted from the first bar of a section of the arrangement.
std::string parseSectionTime(const std::string& text, const SheetGrid& grid, int32_t* row) {
    const size_t colon = text.find(':');
    const std::string head = text.substr(0, colon);
    const std::string tail = colon == std::string::npos ? std::string() : text.substr(colon);
    const size_t plus = head.find('+');
    const std::string name = head.substr(0, plus);
    if (grid.arrangement == nullptr) {
        return "section time '" + text + "' needs the music's arrangement: pass --arrangement FILE";
    }
    const Section* section = nullptr;
    for (const Section& s : grid.arrangement->sections) {
        if (s.name != name) {
            continue;
        }
        if (section != nullptr) {
            return "time '" + text + "' is ambiguous: the arrangement has section '" + name + "' twice (bars " +
                   barRange(*section) + " and " + barRange(s) + ")";
        }
        section = &s;
    }
    if (section == nullptr) {
        std::string names;
        for (const Section& s : grid.arrangement->sections) {
            names += (names.empty() ? "" : ", ") + s.name;
        }
        return "unknown section '" + name + "' in time '" + text + "' (sections: " + names + ")";
    }
    long long bars = 0;
    if (plus != std::string::npos) {
        const std::string barsText = head.substr(plus + 1);
        if (barsText.find_first_not_of("0123456789") != std::string::npos ||
            !parseInteger(barsText, 0, std::numeric_limits<int32_t>::max(), &bars)) {
            return "bad time '" + text + "': the bars after '+' must be a whole number from 0";
        }
        if (bars > section->bars()) {
            return "time '" + text + "' lies past the end of section '" + name + "' (bars " + barRange(*section) +
                   "; " + name + "+" + std::to_string(section->bars()) + " is the bar after it, the last it can name)";
        }
    }
    return parseBeatAndRow(text, tail, section->firstBar + bars, grid, row);
}

// Parses a key time into a row; on failure returns the message.
std::string parseTime(const std::string& text, const SheetGrid& grid, int32_t* row) {
    const long long int32Min = std::numeric_limits<int32_t>::min();
    const long long int32Max = std::numeric_limits<int32_t>::max();
    long long value = 0;
    if (text.size() > 1 && text[0] == 'r' && (std::isdigit(static_cast<unsigned char>(text[1])) || text[1] == '-')) {
        if (!parseInteger(text.substr(1), int32Min, int32Max, &value)) {
            return "bad time '" + text + "': a raw row is r followed by a whole number";
        }
        *row = static_cast<int32_t>(value);
        return {};
    }
    if (std::isalpha(static_cast<unsigned char>(text[0]))) {
        return parseSectionTime(text, grid, row);
    }
    if (text.size() > 2 && text.compare(text.size() - 2, 2, "ms") == 0) {
        if (!parseInteger(text.substr(0, text.size() - 2), 0, 1000LL * 3600 * 24 * 365, &value)) {
            return "bad time '" + text + "': milliseconds must be a whole number from 0";
        }
        const double rowsPerSecond = grid.beatsPerMinute / 60.0 * grid.rowsPerBeat;
        const double exact = std::round(static_cast<double>(value) * rowsPerSecond / 1000.0);
        if (exact > static_cast<double>(int32Max)) {
            return "time '" + text + "' lies beyond the last row";
        }
        *row = static_cast<int32_t>(exact);
        return {};
    }
    const size_t first = text.find(':');
    if (first == std::string::npos) {
        return "bad time '" + text + "': expected BAR:BEAT[:ROW], <n>ms, r<n> or SECTION[+BARS][:BEAT[:ROW]]";
    }
    long long bar = 0;
    if (!parseInteger(text.substr(0, first), 1, int32Max, &bar)) {
        return "bad time '" + text + "': the bar must be a whole number from 1";
    }
    return parseBeatAndRow(text, text.substr(first), bar, grid, row);
}

std::string parseInterpolation(const std::string& text, int* type) {
    for (int t = kSyncStep; t <= kSyncRamp; ++t) {
        if (text == syncInterpolationName(t)) {
            *type = t;
            return {};
        }
    }
    long long number = 0;
    if (parseInteger(text, -128, 127, &number)) {
        *type = static_cast<int>(number);
        return {};
    }
    return "unknown interpolation '" + text + "' (step, linear, smooth, ramp or a number from -128 to 127)";
}

std::string parseValue(const std::string& text, float* value) {
    errno = 0;
    char* end = nullptr;
    const float v = std::strtof(text.c_str(), &end);
    if (text.empty() || *end != '\0' || errno == ERANGE) {
        return "bad value '" + text + "': expected a number";
    }
    *value = v;
    return {};
}

} // namespace

bool parseSyncSheet(const std::string& text, const std::string& fileName, const SheetGrid& grid,
                    std::vector<SheetTrack>* tracks, std::vector<std::string>* errors) {
    const size_t errorsBefore = errors->size();
    std::istringstream in(text);
    std::string line;
    int lineNumber = 0;
    SheetTrack* current = nullptr;
    std::vector<int> keyLines; // the line of each key of the current track
    auto error = [&](const std::string& message) {
        errors->push_back(fileName + ":" + std::to_string(lineNumber) + ": " + message);
    };

    while (std::getline(in, line)) {
        ++lineNumber;
        const std::vector<std::string> words = tokens(line);
        if (words.empty()) {
            continue;
        }
        if (words[0] == "track") {
            if (words.size() != 2) {
                error("expected 'track NAME'");
                current = nullptr;
                continue;
            }
            if (words[1].find_first_of("/\\") != std::string::npos) {
                error("track name '" + words[1] + "' contains a path separator");
                current = nullptr;
                continue;
            }
            tracks->push_back(SheetTrack{SyncTrack{words[1], {}}, fileName, lineNumber});
            current = &tracks->back();
            keyLines.clear();
            continue;
        }
        if (current == nullptr) {
            error("key before any 'track NAME' line");
            continue;
        }
        if (words.size() < 2 || words.size() > 3) {
            error("expected 'TIME VALUE [INTERPOLATION]'");
            continue;
        }
        SyncKey key;
        std::string problem = parseTime(words[0], grid, &key.row);
        if (problem.empty()) {
            problem = parseValue(words[1], &key.value);
        }
        if (problem.empty() && words.size() == 3) {
            problem = parseInterpolation(words[2], &key.type);
        }
        if (!problem.empty()) {
            error(problem);
            continue;
        }
        std::vector<SyncKey>& keys = current->track.keys;
        if (!keys.empty() && key.row == keys.back().row) {
            error("two keys on row " + formatSheetTime(key.row, grid) + " (the other on line " +
                  std::to_string(keyLines.back()) + ")");
            continue;
        }
        if (!keys.empty() && key.row < keys.back().row) {
            error("key at " + formatSheetTime(key.row, grid) + " comes before the key at " +
                  formatSheetTime(keys.back().row, grid) + " on line " + std::to_string(keyLines.back()) +
                  ": keys must be in time order");
            continue;
        }
        keys.push_back(key);
        keyLines.push_back(lineNumber);
    }
    return errors->size() == errorsBefore;
}

std::string formatSheetTime(int32_t row, const SheetGrid& grid) {
    if (row < 0) {
        return "r" + std::to_string(row);
    }
    const int rowsPerBar = grid.beatsPerBar * grid.rowsPerBeat;
    const int32_t bar = row / rowsPerBar + 1;
    const int32_t beat = row % rowsPerBar / grid.rowsPerBeat + 1;
    const int32_t sub = row % grid.rowsPerBeat;
    return std::to_string(bar) + ":" + std::to_string(beat) + ":" + std::to_string(sub);
}

std::string formatSyncSheet(const SyncTrack& track, const SheetGrid& grid) {
    std::string out = "track " + track.name + "\n";
    for (const SyncKey& key : track.keys) {
        char value[32];
        // Nine significant digits give every float back exactly.
        std::snprintf(value, sizeof(value), "%.9g", static_cast<double>(key.value));
        const char* name = syncInterpolationName(key.type);
        const std::string type = name != nullptr ? name : std::to_string(key.type);
        char line[128];
        std::snprintf(line, sizeof(line), "    %-12s %-16s %s\n", formatSheetTime(key.row, grid).c_str(), value,
                      type.c_str());
        out += line;
    }
    return out;
}
