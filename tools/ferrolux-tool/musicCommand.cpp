// The music subcommands. Files are read whole into memory and decoded with libvorbisfile from there;
// whatever the bytes, a file that does not decode ends in one error line and exit code 1. Levels are
// of the decoded float samples: 0 dBFS is a full-scale sample, and a full-scale sine has an RMS of
// -3 dBFS. The spectrogram's dB are per FFT bin, scaled so a full-scale sine reads 0 dB.
#include "musicCommand.h"

#include "barGrid.h"
#include "cRgbImage.h"
#include "contract/showGrid.h"
#include "sound/cSpectrumAnalyzer.h"
#include "sound/vorbisMemory.h"
#include "toolArgs.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iomanip>
#include <limits>
#include <numbers>
#include <ostream>
#include <sstream>

const char* const kMusicUsage =
    "  music info FILE                          length, rate, channels, and peak and RMS level\n"
    "                                           (dBFS) of every 8-bar phrase\n"
    "  music spectrogram FILE -o FILE.png [--width PIXELS] [--height PIXELS] [--from MS] [--to MS]\n"
    "                                           log-frequency spectrogram over the bar grid\n";

namespace {

constexpr int kBarsPerPhrase = 8;
// The spectrogram keeps the mono signal in memory: about 25 minutes at 44.1 kHz at most.
constexpr int64_t kMaxSpectrogramFrames = int64_t{1} << 26;
constexpr int kFftSize = 4096;
constexpr double kLowestHz = 30.0;
constexpr double kHighestHz = 20000.0;
constexpr double kFloorDb = -100.0;
constexpr double kTopDb = -5.0;
constexpr int kGridStrip = 12; // pixels of bar ticks along the top of the spectrogram

// ---- Decoding -------------------------------------------------------------------------------------

struct StreamFormat {
    int rate = 0;
    int channels = 0;
};

// Receives decoded frames: one pointer per channel, `frames` samples each.
using FrameSink = std::function<void(float* const* channels, int frames)>;

// Decodes a whole Ogg Vorbis file into `sink`. `onFormat` sees the format before any frames and
// may refuse it by returning false (its error is then the one reported).
bool decodeFile(const std::string& path,
                const std::function<bool(const StreamFormat&, std::string*)>& onFormat, const FrameSink& sink,
                std::string* error) {
    std::string bytes;
    if (!readInputFile(path, &bytes, error)) {
        return false;
    }
    VorbisMemoryFile file{reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), 0};
    OggVorbis_File decoder;
    if (openVorbisMemory(&file, &decoder) != 0) {
        *error = path + ": not an Ogg Vorbis file";
        return false;
    }
    const vorbis_info* info = ov_info(&decoder, -1);
    if (info == nullptr || info->channels < 1 || info->rate < 1 || info->rate > 1000000) {
        ov_clear(&decoder);
        *error = path + ": not an Ogg Vorbis file (no usable stream format)";
        return false;
    }
    const StreamFormat format{static_cast<int>(info->rate), info->channels};
    if (!onFormat(format, error)) {
        ov_clear(&decoder);
        return false;
    }
    bool ok = true;
    for (;;) {
        float** pcm = nullptr;
        int link = 0;
        const long frames = ov_read_float(&decoder, &pcm, 4096, &link);
        if (frames == 0) {
            break;
        }
        if (frames == OV_HOLE) {
            continue; // a gap in the data: decoding resumes after it
        }
        if (frames < 0) {
            *error = path + ": the audio data is damaged and cannot be decoded";
            ok = false;
            break;
        }
        const vorbis_info* linkInfo = ov_info(&decoder, link);
        if (linkInfo == nullptr || linkInfo->channels != format.channels || linkInfo->rate != format.rate) {
            *error = path + ": chained streams of different formats are not supported";
            ok = false;
            break;
        }
        sink(pcm, static_cast<int>(frames));
    }
    ov_clear(&decoder);
    return ok;
}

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

// The show's violet, from black through deep indigo and violet to white at the loudest.
Rgb paletteAt(double t) {
    struct Stop {
        double at = 0.0;
        Rgb colour;
    };
    static const Stop kStops[] = {{0.0, {5, 3, 12}},
                                  {0.3, {38, 18, 92}},
                                  {0.58, {121, 85, 255}},
                                  {0.82, {200, 175, 255}},
                                  {1.0, {255, 255, 255}}};
    t = std::clamp(t, 0.0, 1.0);
    for (size_t i = 1; i < std::size(kStops); ++i) {
        if (t <= kStops[i].at) {
            const double u = (t - kStops[i - 1].at) / (kStops[i].at - kStops[i - 1].at);
            auto mix = [u](uint8_t a, uint8_t b) {
                return static_cast<uint8_t>(std::lround(a + (b - a) * u));
            };
            const Rgb& a = kStops[i - 1].colour;
            const Rgb& b = kStops[i].colour;
            return Rgb{mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b)};
        }
    }
    return kStops[std::size(kStops) - 1].colour;
}

// Power per bin of Hann-windowed blocks, scaled so that a full-scale sine on a bin is 0 dB.
class PowerSpectrum {
public:
    PowerSpectrum() : m_block(kFftSize), m_magnitudes(kFftSize / 2) {}

    // Adds the power of the window centred on `centre` (zeros outside the signal) into power[0 ... N/2).
    void accumulate(const std::vector<float>& signal, int64_t centre, std::vector<double>* power) {
        const int64_t start = centre - kFftSize / 2;
        for (int i = 0; i < kFftSize; ++i) {
            const int64_t at = start + i;
            const bool inside = at >= 0 && at < static_cast<int64_t>(signal.size());
            m_block[static_cast<size_t>(i)] = inside ? signal[static_cast<size_t>(at)] : 0.0f;
        }
        m_analyzer.magnitudes(m_block.data(), kFftSize, true, m_magnitudes.data());
        // The analyzer reads a windowed full-scale sine as 0.5: twice its magnitude is 1, 0 dB.
        for (int b = 0; b < kFftSize / 2; ++b) {
            const double magnitude = 2.0 * m_magnitudes[static_cast<size_t>(b)];
            (*power)[static_cast<size_t>(b)] += magnitude * magnitude;
        }
    }

private:
    cSpectrumAnalyzer m_analyzer;
    std::vector<float> m_block;
    std::vector<float> m_magnitudes;
};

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

    StreamFormat format;
    std::vector<float> mono;
    const auto onFormat = [&](const StreamFormat& f, std::string*) {
        format = f;
        return true;
    };
    bool tooLong = false;
    const auto sink = [&](float* const* pcm, int count) {
        if (tooLong || static_cast<int64_t>(mono.size()) + count > kMaxSpectrogramFrames) {
            tooLong = true;
            return;
        }
        for (int i = 0; i < count; ++i) {
            float sum = 0.0f;
            for (int c = 0; c < format.channels; ++c) {
                sum += pcm[c][i];
            }
            mono.push_back(sum / static_cast<float>(format.channels));
        }
    };
    std::string error;
    if (!decodeFile(file, onFormat, sink, &error)) {
        err << "ferrolux-tool: " << error << "\n";
        return 1;
    }
    if (tooLong) {
        err << "ferrolux-tool: " << file << ": too long for a spectrogram (more than "
            << kMaxSpectrogramFrames << " frames)\n";
        return 1;
    }
    const double rate = format.rate;
    const int64_t lengthMs = static_cast<int64_t>(std::llround(mono.size() * 1000.0 / rate));
    if (toMs < 0) {
        toMs = lengthMs;
    }
    if (toMs <= fromMs) {
        err << "ferrolux-tool: nothing to draw: the range is empty (the file is " << lengthMs
            << " ms long)\n";
        return 1;
    }

    const int w = static_cast<int>(width);
    const int h = static_cast<int>(height);
    const double highest = std::min(kHighestHz, rate / 2.0);
    const double lowest = std::min(kLowestHz, highest / 2.0);
    const double octaves = std::log2(highest / lowest);
    const double firstFrame = fromMs * rate / 1000.0;
    const double framesPerColumn = (toMs - fromMs) * rate / 1000.0 / w;
    // Enough transforms per column to see every sample, up to eight.
    const int perColumn = static_cast<int>(std::clamp(std::ceil(framesPerColumn / (kFftSize / 2)), 1.0, 8.0));

    cRgbImage image(w, kGridStrip + h, paletteAt(0.0));
    PowerSpectrum spectrum;
    std::vector<double> power(kFftSize / 2 + 1);
    const double binHz = rate / kFftSize;
    for (int x = 0; x < w; ++x) {
        std::fill(power.begin(), power.end(), 0.0);
        for (int j = 0; j < perColumn; ++j) {
            const double centre = firstFrame + (x + (j + 0.5) / perColumn) * framesPerColumn;
            spectrum.accumulate(mono, static_cast<int64_t>(std::llround(centre)), &power);
        }
        for (int y = 0; y < h; ++y) {
            // Row y spans a slice of the log axis; the top row is the highest frequency.
            const double lowHz = lowest * std::exp2(octaves * (h - 1 - y) / h);
            const double highHz = lowest * std::exp2(octaves * (h - y) / h);
            const int firstBin = static_cast<int>(std::ceil(lowHz / binHz));
            const int lastBin = static_cast<int>(std::floor(highHz / binHz));
            double p = 0.0;
            if (firstBin <= lastBin) {
                for (int b = firstBin; b <= std::min(lastBin, kFftSize / 2); ++b) {
                    p = std::max(p, power[static_cast<size_t>(b)]);
                }
            } else {
                // Fewer than one bin per row (the low end): interpolate between the neighbours.
                const double bin = std::sqrt(lowHz * highHz) / binHz;
                const int below = std::min(static_cast<int>(bin), kFftSize / 2 - 1);
                const double u = bin - below;
                p = power[static_cast<size_t>(below)] * (1.0 - u) + power[static_cast<size_t>(below + 1)] * u;
            }
            const double db = 10.0 * std::log10(p / perColumn + 1e-30);
            image.set(x, kGridStrip + y, paletteAt((db - kFloorDb) / (kTopDb - kFloorDb)));
        }
    }

    // Frequency guides at 100 Hz, 1 kHz and 10 kHz, faint.
    for (double hz : {100.0, 1000.0, 10000.0}) {
        if (hz > lowest && hz < highest) {
            const int y =
                kGridStrip + h - 1 - static_cast<int>(std::floor(std::log2(hz / lowest) / octaves * h));
            for (int x = 0; x < w; x += 4) {
                image.blend(x, y, Rgb{150, 140, 190}, 0.35f);
                image.blend(x + 1, y, Rgb{150, 140, 190}, 0.35f);
            }
        }
    }
    // The bar grid, over the picture and as ticks in a dark strip above it: 8-bar phrases bright,
    // bars dim, beats as short ticks where there is room.
    BarGridStyle grid;
    grid.phraseAlpha = 0.6f;
    grid.barAlpha = 0.16f;
    grid.tickStrip = kGridStrip;
    grid.stripBackground = Rgb{10, 8, 20};
    grid.barTick = Rgb{200, 185, 255};
    grid.beatTick = Rgb{150, 130, 220};
    drawBarGrid(image, static_cast<double>(fromMs), static_cast<double>(toMs), grid);

    if (!image.savePng(png, &error)) {
        err << "ferrolux-tool: " << error << "\n";
        return 1;
    }
    out << "ferrolux-tool: wrote " << png << " (" << image.width() << "x" << image.height() << "): " << fromMs
        << " to " << toMs << " ms, " << lowest << " to " << highest << " Hz, " << kFloorDb << " to " << kTopDb
        << " dB\n";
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
