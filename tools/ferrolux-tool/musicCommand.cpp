// The music subcommands. Whatever the bytes, a file that does not decode ends in one error line and
// exit code 1. Levels are of the decoded float samples: 0 dBFS is a full-scale sample, and a
// full-scale sine has an RMS of -3 dBFS.
#include "musicCommand.h"

#include "cRgbImage.h"
#include "contract/showGrid.h"
#include "musicDecoder.h"
#include "spectrogram.h"
#include "toolArgs.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ostream>

const char* const kMusicUsage =
    "  music info FILE                          length, rate, channels, and peak and RMS level\n"
    "                                           (dBFS) of every 8-bar phrase\n"
    "  music spectrogram FILE -o FILE.png [--width PIXELS] [--height PIXELS] [--from MS] [--to MS]\n"
    "                                           log-frequency spectrogram over the bar grid\n";

namespace {

constexpr int kBarsPerPhrase = 8;

// ---- Levels ---------------------------------------------------------------------------------------

struct Level {
    float peak = 0.0f;
    double sumOfSquares = 0.0;
    int64_t samples = 0;

    void add(float sample) {
        peak = std::max(peak, std::fabs(sample));
        sumOfSquares += static_cast<double>(sample) * sample;
        ++samples;
    }
    void add(const Level& other) {
        peak = std::max(peak, other.peak);
        sumOfSquares += other.sumOfSquares;
        samples += other.samples;
    }
};

std::string formatDb(double linear) {
    if (!(linear > 0.0)) {
        return "-inf";
    }
    char text[32];
    std::snprintf(text, sizeof(text), "%.2f", 20.0 * std::log10(linear));
    return text;
}

std::string formatSeconds(double seconds) {
    char text[32];
    std::snprintf(text, sizeof(text), "%.3f", seconds);
    return text;
}

int info(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.size() != 1) {
        err << "usage: ferrolux-tool music info FILE\n";
        return 2;
    }
    StreamFormat format;
    int64_t frames = 0;
    double framesPerPhrase = 1.0;
    std::vector<Level> phrases;
    const auto onFormat = [&](const StreamFormat& f, std::string*) {
        format = f;
        framesPerPhrase = kBarsPerPhrase * showGrid::kBarSeconds * f.rate;
        return true;
    };
    const auto sink = [&](float* const* pcm, int count) {
        for (int i = 0; i < count; ++i, ++frames) {
            const auto phrase = static_cast<size_t>(static_cast<double>(frames) / framesPerPhrase);
            if (phrase >= phrases.size()) {
                phrases.resize(phrase + 1);
            }
            for (int c = 0; c < format.channels; ++c) {
                phrases[phrase].add(pcm[c][i]);
            }
        }
    };
    std::string error;
    if (!decodeFile(args[0], onFormat, sink, &error)) {
        err << "ferrolux-tool: " << error << "\n";
        return 1;
    }

    const double seconds = static_cast<double>(frames) / format.rate;
    const auto wholeSeconds = static_cast<int64_t>(seconds);
    char clock[32];
    std::snprintf(clock, sizeof(clock), "%lld:%02lld", static_cast<long long>(wholeSeconds / 60),
                  static_cast<long long>(wholeSeconds % 60));
    out << "file      " << args[0] << "\n";
    out << "length    " << formatSeconds(seconds) << " s (" << clock << "), " << frames << " frames\n";
    out << "rate      " << format.rate << " Hz\n";
    out << "channels  " << format.channels << "\n";
    out << "phrase  bars      from (s)  to (s)    peak dBFS  RMS dBFS\n";
    Level all;
    for (size_t p = 0; p < phrases.size(); ++p) {
        const Level& level = phrases[p];
        all.add(level);
        const double from = p * framesPerPhrase / format.rate;
        const double to = std::min(seconds, (p + 1) * framesPerPhrase / format.rate);
        const int firstBar = static_cast<int>(p) * kBarsPerPhrase + 1;
        const int lastBar = static_cast<int>(std::ceil(to / showGrid::kBarSeconds - 1e-9));
        char line[160];
        std::snprintf(
            line, sizeof(line), "%6zu  %-8s  %8s  %8s  %9s  %8s\n", p + 1,
            (std::to_string(firstBar) + "-" + std::to_string(lastBar)).c_str(), formatSeconds(from).c_str(),
            formatSeconds(to).c_str(), formatDb(level.peak).c_str(),
            formatDb(level.samples > 0 ? std::sqrt(level.sumOfSquares / level.samples) : 0.0).c_str());
        out << line;
    }
    char line[160];
    std::snprintf(line, sizeof(line), "%-6s  %-8s  %8s  %8s  %9s  %8s\n", "all", "",
                  formatSeconds(0.0).c_str(), formatSeconds(seconds).c_str(), formatDb(all.peak).c_str(),
                  formatDb(all.samples > 0 ? std::sqrt(all.sumOfSquares / all.samples) : 0.0).c_str());
    out << line;
    return 0;
}

// ---- Spectrogram ----------------------------------------------------------------------------------

int spectrogram(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    ToolOptions options;
    if (!splitOptions(args, {"-o", "--width", "--height", "--from", "--to"}, {}, &options, err)) {
        return 2;
    }
    if (options.operands.size() != 1 || options.values.count("-o") == 0) {
        err << "usage: ferrolux-tool music spectrogram FILE -o FILE.png [--width PIXELS] [--height PIXELS] "
               "[--from MS] [--to MS]\n";
        return 2;
    }
    const std::string file = options.operands[0];
    const std::string png = options.values["-o"];
    int64_t width = 1600;
    int64_t height = 600;
    int64_t fromMs = 0;
    int64_t toMs = -1;
    if (options.values.count("--width") != 0 && !parseInteger(options.values["--width"], 100, 20000, &width)) {
        err << "ferrolux-tool: --width takes 100 to 20000 pixels\n";
        return 2;
    }
    if (options.values.count("--height") != 0 && !parseInteger(options.values["--height"], 100, 4000, &height)) {
        err << "ferrolux-tool: --height takes 100 to 4000 pixels\n";
        return 2;
    }
    for (const char* option : {"--from", "--to"}) {
        if (options.values.count(option) != 0 &&
            !parseInteger(options.values[option], 0, int64_t{1} << 40, option[2] == 'f' ? &fromMs : &toMs)) {
            err << "ferrolux-tool: " << option << " takes a time in whole milliseconds\n";
            return 2;
        }
    }

    MonoSignal signal;
    std::string error;
    if (!decodeMono(file, &signal, &error)) {
        err << "ferrolux-tool: " << error << "\n";
        return 1;
    }
    const int64_t lengthMs = std::llround(signal.lengthMs());
    if (toMs < 0) {
        toMs = lengthMs;
    }
    if (toMs <= fromMs) {
        err << "ferrolux-tool: nothing to draw: the range is empty (the file is " << lengthMs
            << " ms long)\n";
        return 1;
    }
    SpectrogramScale scale;
    const cRgbImage image = drawSpectrogram(signal, static_cast<double>(fromMs), static_cast<double>(toMs),
                                            static_cast<int>(width), static_cast<int>(height), &scale);
    if (!image.savePng(png, &error)) {
        err << "ferrolux-tool: " << error << "\n";
        return 1;
    }
    out << "ferrolux-tool: wrote " << png << " (" << image.width() << "x" << image.height() << "): " << fromMs
        << " to " << toMs << " ms, " << scale.lowestHz << " to " << scale.highestHz << " Hz, " << scale.floorDb
        << " to " << scale.topDb << " dB\n";
    return 0;
}

} // namespace

int runMusicCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    const std::string verb = args.empty() ? std::string() : args[0];
    const std::vector<std::string> rest(args.begin() + (args.empty() ? 0 : 1), args.end());
    if (verb == "info") {
        return info(rest, out, err);
    }
    if (verb == "spectrogram") {
        return spectrogram(rest, out, err);
    }
    err << "usage: ferrolux-tool music info|spectrogram ...\n" << kMusicUsage;
    return 2;
}
