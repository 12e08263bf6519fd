// ferrolux-compose: synthesises the show's music from its arrangement and writes it as Ogg Vorbis.
//   ferrolux-compose ARRANGEMENT.txt OUT.ogg [--bars FIRST-LAST]
// --bars renders only those bars (for listening to a passage while working on it). Prints a line as
// each section starts, then the limiter's and the encoder's work and the time taken.
#include "arrangement.h"
#include "atomicFile.h"
#include "song.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

int usage() {
    std::fprintf(stderr, "usage: ferrolux-compose ARRANGEMENT.txt OUT.ogg [--bars FIRST-LAST]\n");
    return 2;
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double decibels(float linear) {
    return linear > 0.0f ? 20.0 * std::log10(linear) : -999.0;
}

bool parseBars(const std::string& text, int* first, int* last) {
    const size_t dash = text.find('-');
    if (dash == std::string::npos || dash == 0 || dash > 6 || dash + 1 >= text.size() ||
        text.size() - dash > 7 || text.find_first_not_of("0123456789-") != std::string::npos ||
        text.find('-', dash + 1) != std::string::npos) {
        return false;
    }
    *first = std::atoi(text.substr(0, dash).c_str());
    *last = std::atoi(text.substr(dash + 1).c_str());
    return *first >= 1 && *last >= *first;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 5) {
        return usage();
    }
    const std::string arrangementPath = argv[1];
    const std::string outPath = argv[2];
    Arrangement arrangement;
    std::vector<std::string> errors;
    if (!loadArrangement(arrangementPath, &arrangement, &errors)) {
        for (const std::string& e : errors) {
            std::fprintf(stderr, "%s\n", e.c_str());
        }
        return 1;
    }
    int first = 1;
    int last = arrangement.bars();
    if (argc == 5) {
        if (std::string(argv[3]) != "--bars" || !parseBars(argv[4], &first, &last) ||
            last > arrangement.bars()) {
            std::fprintf(stderr, "ferrolux-compose: --bars takes FIRST-LAST within bars 1-%d\n",
                         arrangement.bars());
            return 2;
        }
    }

    std::printf("ferrolux-compose: %d bars at %g BPM, %zu sections, %.3f s; synthesising bars %d-%d\n",
                arrangement.bars(), arrangement.tempo, arrangement.sections.size(), arrangement.lengthSeconds,
                first, last);
    std::fflush(stdout);
    const auto start = std::chrono::steady_clock::now();
    const auto onBar = [&](int bar) {
        const Section* section = arrangement.sectionAt(bar);
        if (section != nullptr && (bar == section->firstBar || bar == first)) {
            std::printf("  bar %3d  %-12s %-6s %5.1f s  (%.1f s)\n", bar, section->name.c_str(),
                        section->progression.c_str(), (bar - 1) * arrangement.barSeconds(),
                        secondsSince(start));
            std::fflush(stdout);
        }
    };
    const SongAudio audio = renderSongBars(arrangement, first, last, onBar);
    const double synthesis = secondsSince(start);
    std::printf("ferrolux-compose: synthesised %.3f s of audio in %.1f s; limiter: input peak %.2f dBFS, "
                "deepest reduction %.2f dB\n",
                static_cast<double>(audio.interleaved.size() / kSongChannels) / kSongRate, synthesis,
                decibels(audio.limiter.inputPeak), decibels(audio.limiter.maxReduction));
    std::fflush(stdout);

    EncodedSong encoded;
    std::string error;
    if (!encodeSong(audio, &encoded, &error) || !writeFileAtomically(outPath, encoded.bytes, &error)) {
        std::fprintf(stderr, "ferrolux-compose: %s\n", error.c_str());
        return 1;
    }
    std::printf("ferrolux-compose: wrote %s: %zu bytes, decoded peak %.2f dBFS at gain %.2f dB after %d "
                "encoding%s (%.1f s); %.1f s in all\n",
                outPath.c_str(), encoded.bytes.size(), decibels(encoded.decodedPeak), decibels(encoded.gain),
                encoded.passes, encoded.passes == 1 ? "" : "s", secondsSince(start) - synthesis,
                secondsSince(start));
    return 0;
}
