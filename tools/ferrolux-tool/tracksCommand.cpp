// The tracks subcommands. Every reading of a track goes through the show's own store and evaluator.
#include "tracksCommand.h"

#include "atomicFile.h"
#include "barGrid.h"
#include "cRgbImage.h"
#include "contract/showGrid.h"
#include "host/fileHelpers.h"
#include "musicDecoder.h"
#include "spectrogram.h"
#include "sync/cSyncRocket.h"
#include "syncSheet.h"
#include "toolArgs.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

const char* const kTracksUsage =
    "  tracks build SHEET... -o DIR [--prune] [--arrangement FILE]\n"
    "                                           compile sync sheets into DIR/_<name>.track\n"
    "                                           (--prune deletes other .track files in DIR;\n"
    "                                           --arrangement: the music's sections key times may name)\n"
    "  tracks dump FILE|DIR                     print track files as a sheet\n"
    "  tracks eval DIR NAME MS...               the value the show sees at each time\n"
    "  tracks plot DIR NAME... -o FILE.png [--from MS] [--to MS] [--width PIXELS]\n"
    "              [--music FILE.ogg] [--arrangement FILE]\n"
    "                                           draw tracks over the bar grid, under the music's\n"
    "                                           spectrogram and the arrangement's section names\n";

namespace {

std::string trackFileName(const std::string& name) { return "_" + name + ".track"; }

// The track name of a file name: "_raymarch#layer.track" is "raymarch#layer".
std::string trackNameOf(const std::string& fileName) {
    std::string name = fileName;
    if (name.size() > 6 && name.compare(name.size() - 6, 6, ".track") == 0) {
        name.resize(name.size() - 6);
    }
    if (!name.empty() && name[0] == '_') {
        name.erase(0, 1);
    }
    return name;
}

// A sync provider on DIR whose "reading from" line stays out of the tool's output.
bool openQuietly(cSyncRocket* rocket, const std::string& dir) {
    std::ostringstream discard;
    std::streambuf* previous = std::cout.rdbuf(discard.rdbuf());
    const bool opened = rocket->open(dir.empty() || dir.back() == '/' ? dir : dir + "/");
    std::cout.rdbuf(previous);
    return opened;
}

int build(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    ToolOptions options;
    if (!splitOptions(args, {"-o", "--arrangement"}, {"--prune"}, &options, err)) {
        return 2;
    }
    if (options.operands.empty() || options.values.count("-o") == 0) {
        err << "usage: ferrolux-tool tracks build SHEET... -o DIR [--prune] [--arrangement FILE]\n";
        return 2;
    }
    const std::string dir = options.values["-o"];
    SheetGrid grid;
    std::vector<SheetTrack> tracks;
    std::vector<std::string> errors;
    Arrangement arrangement;
    if (options.values.count("--arrangement") != 0) {
        const std::string& path = options.values["--arrangement"];
        if (loadArrangement(path, &arrangement, &errors)) {
            grid.arrangement = &arrangement;
            // Section times count bars of the show's grid; at another tempo they would miss the music.
            if (std::fabs(arrangement.tempo - grid.beatsPerMinute) > 1e-9) {
                char message[160];
                std::snprintf(message, sizeof(message),
                              ": the tempo %g is not the show's %g beats a minute: its bars are not the sheets' bars",
                              arrangement.tempo, grid.beatsPerMinute);
                errors.push_back(path + message);
            }
        }
    }
    // Without its arrangement every section time would be an error of its own: report the file's alone.
    const size_t sheetsToRead = errors.empty() ? options.operands.size() : 0;
    for (size_t i = 0; i < sheetsToRead; ++i) {
        const std::string& sheet = options.operands[i];
        std::string text;
        std::string unused;
        if (!readInputFile(sheet, &text, &unused)) {
            errors.push_back(sheet + ": cannot read the sheet");
            continue;
        }
        parseSyncSheet(text, sheet, grid, &tracks, &errors);
    }
    std::map<std::string, const SheetTrack*> byName;
    for (const SheetTrack& t : tracks) {
        const auto [it, inserted] = byName.emplace(t.track.name, &t);
        if (!inserted) {
            errors.push_back(t.file + ":" + std::to_string(t.line) + ": track '" + t.track.name +
                             "' is already defined at " + it->second->file + ":" + std::to_string(it->second->line));
        }
    }
    if (!errors.empty()) {
        for (const std::string& e : errors) {
            err << e << "\n";
        }
        err << "ferrolux-tool: " << errors.size() << (errors.size() == 1 ? " error" : " errors")
            << ", nothing written\n";
        return 1;
    }

    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) {
        err << "ferrolux-tool: cannot create " << dir << ": " << ec.message() << "\n";
        return 1;
    }
    std::set<std::string> written;
    for (const auto& [name, sheetTrack] : byName) {
        const std::string path = dir + "/" + trackFileName(name);
        const std::vector<uint8_t> bytes = serializeTrack(sheetTrack->track.keys);
        std::string existing;
        std::string error;
        // Leave identical files alone so that their times (and what depends on them) stay.
        if (!(readInputFile(path, &existing, &error) && existing == std::string(bytes.begin(), bytes.end())) &&
            !writeFileAtomically(path, bytes, &error)) {
            err << "ferrolux-tool: " << error << "\n";
            return 1;
        }
        written.insert(trackFileName(name));
    }
    int pruned = 0;
    if (options.flags.count("--prune") != 0) {
        std::vector<std::string> present;
        findFiles(dir + "/_*.track", present);
        for (const std::string& name : present) {
            if (written.count(name) == 0 && deleteFile(dir + "/" + name)) {
                ++pruned;
            }
        }
    }
    out << "ferrolux-tool: " << written.size() << " tracks written to " << dir;
    if (pruned > 0) {
        out << ", " << pruned << " stale removed";
    }
    out << "\n";
    return 0;
}

int dump(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.size() != 1) {
        err << "usage: ferrolux-tool tracks dump FILE|DIR\n";
        return 2;
    }
    std::vector<std::string> files;
    std::error_code ec;
    if (fs::is_directory(args[0], ec)) {
        std::vector<std::string> names;
        findFiles(args[0] + "/_*.track", names);
        for (const std::string& name : names) {
            files.push_back(args[0] + "/" + name);
        }
    } else {
        files.push_back(args[0]);
    }
    const SheetGrid grid;
    int failures = 0;
    bool first = true;
    for (const std::string& file : files) {
        std::string bytes;
        std::string unused;
        if (!readInputFile(file, &bytes, &unused)) {
            err << file << ": cannot read\n";
            ++failures;
            continue;
        }
        SyncTrack track;
        track.name = trackNameOf(fileNameOf(file));
        std::string reason;
        if (!parseTrackBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &track.keys, &reason)) {
            err << file << ": corrupt track file: " << reason << "\n";
            ++failures;
            continue;
        }
        out << (first ? "" : "\n") << formatSyncSheet(track, grid);
        first = false;
    }
    return failures == 0 ? 0 : 1;
}

int eval(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.size() < 3) {
        err << "usage: ferrolux-tool tracks eval DIR NAME MS...\n";
        return 2;
    }
    std::vector<int64_t> times;
    for (size_t i = 2; i < args.size(); ++i) {
        int64_t ms = 0;
        if (!parseInteger(args[i], &ms)) {
            err << "ferrolux-tool: '" << args[i] << "' is not a time in whole milliseconds\n";
            return 2;
        }
        times.push_back(ms);
    }
    cSyncRocket rocket(showGrid::kBeatsPerMinute, showGrid::kRowsPerBeat);
    if (!openQuietly(&rocket, args[0])) {
        return 1;
    }
    for (int64_t ms : times) {
        char value[32];
        std::snprintf(value, sizeof(value), "%.9g", static_cast<double>(rocket.getValue(args[1], ms)));
        out << value << "\n";
    }
    return 0;
}

// Lane colours: the show's violet first, then colours that stay apart on a dark background.
const Rgb kLaneColours[] = {{150, 110, 255}, {90, 220, 255}, {255, 170, 60}, {120, 235, 120},
                            {255, 110, 170}, {240, 230, 110}, {235, 235, 235}};

int plot(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    ToolOptions options;
    if (!splitOptions(args, {"-o", "--from", "--to", "--width", "--music", "--arrangement"}, {}, &options, err)) {
        return 2;
    }
    if (options.operands.size() < 2 || options.values.count("-o") == 0) {
        err << "usage: ferrolux-tool tracks plot DIR NAME... -o FILE.png [--from MS] [--to MS] [--width PIXELS] "
               "[--music FILE.ogg] [--arrangement FILE]\n";
        return 2;
    }
    int64_t from = 0;
    int64_t to = showGrid::kEndOfShowMs;
    int64_t width = 1600;
    if ((options.values.count("--from") && !parseInteger(options.values["--from"], &from)) ||
        (options.values.count("--to") && !parseInteger(options.values["--to"], &to)) ||
        (options.values.count("--width") && !parseInteger(options.values["--width"], &width)) || to <= from ||
        width < 100 || width > 20000) {
        err << "ferrolux-tool: --from and --to must be milliseconds with from < to, --width 100 to 20000\n";
        return 2;
    }
    const std::string dir = options.operands[0];
    const std::vector<std::string> names(options.operands.begin() + 1, options.operands.end());
    cSyncRocket rocket(showGrid::kBeatsPerMinute, showGrid::kRowsPerBeat);
    if (!openQuietly(&rocket, dir)) {
        return 1;
    }
    // Everything that can fail is read before anything is drawn: a bad input leaves no picture.
    Arrangement arrangement;
    const bool withSections = options.values.count("--arrangement") != 0;
    if (withSections) {
        std::vector<std::string> errors;
        if (!loadArrangement(options.values["--arrangement"], &arrangement, &errors)) {
            for (const std::string& e : errors) {
                err << e << "\n";
            }
            return 1;
        }
    }
    const bool withMusic = options.values.count("--music") != 0;
    MonoSignal music;
    if (withMusic) {
        std::string error;
        if (!decodeMono(options.values["--music"], &music, &error)) {
            err << "ferrolux-tool: " << error << "\n";
            return 1;
        }
    }

    constexpr int kLaneHeight = 110;
    constexpr int kGap = 14;
    constexpr int kMusicHeight = 220;
    const int w = static_cast<int>(width);
    const int sectionsTop = 0;
    const int musicTop = sectionsTop + (withSections ? kSectionStripHeight : 0);
    const int lanesTop = musicTop + (withMusic ? kSpectrogramGridStrip + kMusicHeight : 0);
    const int h = lanesTop + static_cast<int>(names.size()) * (kLaneHeight + kGap) + kGap;
    cRgbImage image(w, h, Rgb{12, 10, 20});
    const double msPerPixel = static_cast<double>(to - from) / w;

    // Bar grid: beats faint where there is room, bars dim, 8-bar phrases bright.
    BarGridStyle grid;
    grid.phrase = Rgb{120, 100, 170};
    grid.phraseAlpha = 0.9f;
    grid.bar = Rgb{70, 60, 100};
    grid.barAlpha = 0.6f;
    grid.beat = Rgb{40, 36, 60};
    grid.beatAlpha = 0.5f;
    drawBarGrid(image, static_cast<double>(from), static_cast<double>(to), grid);
    if (withMusic) {
        // The spectrogram brings its own, lighter grid and a strip of bar ticks above it.
        SpectrogramScale scale;
        image.paste(drawSpectrogram(music, static_cast<double>(from), static_cast<double>(to), w, kMusicHeight,
                                    &scale),
                    0, musicTop);
        out << "music: " << options.values["--music"] << "  " << std::llround(music.lengthMs()) << " ms, "
            << scale.lowestHz << " to " << scale.highestHz << " Hz, " << scale.floorDb << " to " << scale.topDb
            << " dB  rows " << musicTop << " to " << lanesTop - 1 << "\n";
    }
    if (withSections) {
        drawSectionNames(image, static_cast<double>(from), static_cast<double>(to), arrangement, sectionsTop);
    }

    for (size_t lane = 0; lane < names.size(); ++lane) {
        const Rgb colour = kLaneColours[lane % std::size(kLaneColours)];
        const int top = lanesTop + kGap + static_cast<int>(lane) * (kLaneHeight + kGap);
        const int bottom = top + kLaneHeight - 1;
        std::vector<float> values(static_cast<size_t>(w));
        for (int x = 0; x < w; ++x) {
            values[static_cast<size_t>(x)] = rocket.getValue(names[lane], static_cast<int64_t>(from + x * msPerPixel));
        }
        float low = *std::min_element(values.begin(), values.end());
        float high = *std::max_element(values.begin(), values.end());
        out << "lane " << lane + 1 << ": " << names[lane] << "  colour rgb(" << int(colour.r) << "," << int(colour.g)
            << "," << int(colour.b) << ")  range " << low << " .. " << high << "\n";
        if (!(high > low)) {
            low -= 1.0f;
            high += 1.0f;
        }
        auto yOf = [&](float v) {
            const double t = (static_cast<double>(v) - low) / (static_cast<double>(high) - low);
            return bottom - static_cast<int>(std::lround(t * (kLaneHeight - 1)));
        };
        image.horizontalLine(0, w - 1, top - 1, Rgb{60, 55, 80});
        image.horizontalLine(0, w - 1, bottom + 1, Rgb{60, 55, 80});
        if (low < 0.0f && high > 0.0f) {
            image.horizontalLine(0, w - 1, yOf(0.0f), Rgb{110, 110, 110}, 0.5f);
        }
        int previousY = yOf(values[0]);
        for (int x = 0; x < w; ++x) {
            const int y = yOf(values[static_cast<size_t>(x)]);
            // Fill under the curve faintly, then the curve itself joined column to column.
            image.verticalLine(x, y, bottom, colour, 0.18f);
            image.verticalLine(x, previousY, y, colour);
            previousY = y;
        }
    }
    std::string error;
    if (!image.savePng(options.values["-o"], &error)) {
        err << "ferrolux-tool: " << error << "\n";
        return 1;
    }
    out << "ferrolux-tool: wrote " << options.values["-o"] << " (" << w << "x" << h << ")\n";
    return 0;
}

} // namespace

int runTracksCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    const std::string verb = args.empty() ? std::string() : args[0];
    const std::vector<std::string> rest(args.begin() + (args.empty() ? 0 : 1), args.end());
    if (verb == "build") {
        return build(rest, out, err);
    }
    if (verb == "dump") {
        return dump(rest, out, err);
    }
    if (verb == "eval") {
        return eval(rest, out, err);
    }
    if (verb == "plot") {
        return plot(rest, out, err);
    }
    err << "usage: ferrolux-tool tracks build|dump|eval|plot ...\n" << kTracksUsage;
    return 2;
}
