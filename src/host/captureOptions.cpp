// Command-line parsing and frame arithmetic of the capture modes.
#include "host/captureOptions.h"

#include "contract/showGrid.h"
#include "host/showFrames.h"

#include <charconv>
#include <cstdio>

namespace {

constexpr const char* kUsage =
    "usage: ferrolux                                          play the show\n"
    "       ferrolux --capture FILE.mp4 [--from MS] [--to MS] [--fps N]\n"
    "                      the show (or a range of it) as H.264 video with its music (AAC, MP4)\n"
    "       ferrolux --frames DIR --at MS[,MS...]          chosen moments as DIR/<ms, 6 digits>.png\n"
    "       ferrolux --frames DIR [--from MS] [--to MS] [--fps N]\n"
    "                      every frame of a range as PNG\n"
    "       ferrolux --contact-sheet FILE.png [--every MS] [--from MS] [--to MS]\n"
    "                      one frame every MS (default 2000) in a grid with its time, one PNG\n"
    "       ferrolux --help\n"
    "\n"
    "Ranges run from --from (default 0) up to, not including, --to (default the end mark, 171000 ms);\n"
    "frame n shows music time FROM + floor(n * 1000 / FPS), FPS 1 to 240 (default 30). Before a range\n"
    "or a chosen moment the show is drawn, unkept, for --warmup MS (default 200, at most 10000) at the\n"
    "capture's rate, so scenes that carry state from frame to frame look as in the show. Nothing plays\n"
    "on the sound device and no display is needed. Bad options end with exit code 2.\n";

// from_chars accepts a leading minus but no plus sign or spaces. The whole text must be consumed,
// so "12ms" and "" fail, and so does a value that overflows int64_t.
bool parseMs(const std::string& text, int64_t* value) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    const auto [rest, error] = std::from_chars(begin, end, *value);
    return !text.empty() && error == std::errc() && rest == end;
}

// Holds the result under construction and one flag per option that may be given only once.
struct Parser {
    ParsedCommandLine result;
    bool haveFrom = false;
    bool haveTo = false;
    bool haveFps = false;
    bool haveAt = false;
    bool haveEvery = false;
    bool haveWarmUp = false;

    bool fail(const std::string& message) {
        // Only the first failure's message is kept.
        if (result.error.empty()) {
            result.error = message;
        }
        return false;
    }

    bool number(const std::string& option, const std::string& text, int64_t* value) {
        if (!parseMs(text, value)) {
            return fail(option + " needs a whole number, not \"" + text + "\"");
        }
        return true;
    }

    bool once(bool* seen, const std::string& option) {
        if (*seen) {
            return fail(option + " is given twice");
        }
        *seen = true;
        return true;
    }

    // Splits on commas and keeps the items in the given order, duplicates included. An empty item,
    // as in "1000,,2000" or a trailing comma, fails because parseMs rejects empty text.
    bool atList(const std::string& text) {
        size_t start = 0;
        for (;;) {
            const size_t comma = text.find(',', start);
            const std::string item = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
            int64_t ms = 0;
            if (!number("--at", item, &ms)) {
                return false;
            }
            result.options.atMs.push_back(ms);
            if (comma == std::string::npos) {
                return true;
            }
            start = comma + 1;
        }
    }
};

} // namespace

const char* captureUsage() { return kUsage; }

ParsedCommandLine parseCommandLine(const std::vector<std::string>& args) {
    Parser p;
    CaptureOptions& o = p.result.options;
    // The range ends at the end mark unless --to is given.
    o.toMs = showGrid::kEndOfShowMs;
    bool haveMode = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& option = args[i];
        // Ends parsing at once, so options after it are not checked; an error in an earlier option
        // has already returned.
        if (option == "--help" || option == "-h") {
            o.mode = CaptureMode::Help;
            p.result.ok = true;
            return p.result;
        }
        // Every option except help takes a value, so any other word is unknown.
        const bool takesValue = option == "--capture" || option == "--frames" || option == "--contact-sheet" ||
                                option == "--from" || option == "--to" || option == "--fps" || option == "--at" ||
                                option == "--every" || option == "--warmup";
        if (!takesValue) {
            p.fail("unknown option \"" + option + "\" (see --help)");
            return p.result;
        }
        if (i + 1 >= args.size()) {
            p.fail(option + " needs a value");
            return p.result;
        }
        // The value is simply the next argument, even when it starts with "--": "--from --to"
        // fails because "--to" is not a whole number.
        const std::string& value = args[++i];
        bool good = true;
        int64_t number = 0;
        if (option == "--capture" || option == "--frames" || option == "--contact-sheet") {
            if (haveMode) {
                p.fail("only one of --capture, --frames and --contact-sheet can be given");
                return p.result;
            }
            haveMode = true;
            o.mode = option == "--capture" ? CaptureMode::Video
                     : option == "--frames" ? CaptureMode::Frames
                                            : CaptureMode::ContactSheet;
            o.output = value;
            // The mode is set before this check, but the result is not ok, so the mode goes
            // unused.
            if (value.empty()) {
                good = p.fail(option + " needs a file or folder name");
            }
        } else if (option == "--from") {
            good = p.once(&p.haveFrom, option) && p.number(option, value, &o.fromMs);
        } else if (option == "--to") {
            good = p.once(&p.haveTo, option) && p.number(option, value, &o.toMs);
        } else if (option == "--fps") {
            good = p.once(&p.haveFps, option) && p.number(option, value, &number);
            if (good && (number < 1 || number > kLargestFps)) {
                good = p.fail("--fps must be 1 to " + std::to_string(kLargestFps) + ", not " + value);
            }
            o.fps = static_cast<int>(number);
        } else if (option == "--at") {
            good = p.once(&p.haveAt, option) && p.atList(value);
        } else if (option == "--every") {
            good = p.once(&p.haveEvery, option) && p.number(option, value, &o.everyMs);
            if (good && o.everyMs < 1) {
                good = p.fail("--every must be at least 1 ms, not " + value);
            }
        } else if (option == "--warmup") {
            good = p.once(&p.haveWarmUp, option) && p.number(option, value, &o.warmUpMs);
            if (good && (o.warmUpMs < 0 || o.warmUpMs > kLongestWarmUpMs)) {
                good = p.fail("--warmup must be 0 to " + std::to_string(kLongestWarmUpMs) + " ms, not " + value);
            }
        }
        if (!good) {
            return p.result;
        }
    }

    // With no arguments at all the result is ok, which plays the show. Value options without a
    // mode fail.
    if (!haveMode) {
        if (!args.empty()) {
            p.fail("these options need --capture, --frames or --contact-sheet (see --help)");
            return p.result;
        }
        p.result.ok = true;
        return p.result;
    }
    // These combination checks run after every option is read, so they do not depend on order.
    if (p.haveAt && o.mode != CaptureMode::Frames) {
        p.fail("--at goes with --frames");
        return p.result;
    }
    if (p.haveAt && (p.haveFrom || p.haveTo)) {
        p.fail("--at chooses the frames: it does not go with --from or --to");
        return p.result;
    }
    if (p.haveEvery && o.mode != CaptureMode::ContactSheet) {
        p.fail("--every goes with --contact-sheet");
        return p.result;
    }
    if (p.haveFps && o.mode == CaptureMode::ContactSheet) {
        p.fail("--fps does not go with --contact-sheet (use --every)");
        return p.result;
    }
    // --at bounds include the end mark itself, unlike a range, whose --to end is excluded.
    for (const int64_t ms : o.atMs) {
        if (ms < 0 || ms > showGrid::kEndOfShowMs) {
            p.fail("--at " + std::to_string(ms) + " is outside the show (0 to " + std::to_string(showGrid::kEndOfShowMs) + " ms)");
            return p.result;
        }
    }
    // Defaults are checked too, so --from 171000 alone fails because the start must lie below the
    // end mark.
    if (!p.haveAt) {
        if (o.fromMs < 0 || o.toMs < 0) {
            p.fail("a range cannot start or end before 0 ms");
            return p.result;
        }
        // For example, --from 170000 --to 172000 fails here because --to runs past 171000.
        if (o.toMs > showGrid::kEndOfShowMs || o.fromMs >= showGrid::kEndOfShowMs) {
            p.fail("the range " + std::to_string(o.fromMs) + " to " + std::to_string(o.toMs) +
                   " ms runs past the end mark (" + std::to_string(showGrid::kEndOfShowMs) + " ms)");
            return p.result;
        }
        if (o.fromMs >= o.toMs) {
            p.fail("the range " + std::to_string(o.fromMs) + " to " + std::to_string(o.toMs) +
                   " ms is empty or reversed: --from must be below --to");
            return p.result;
        }
    }
    p.result.ok = true;
    return p.result;
}

std::vector<int64_t> captureTimes(const CaptureOptions& options) {
    std::vector<int64_t> times;
    if (options.mode == CaptureMode::Frames && !options.atMs.empty()) {
        // --at times come back as given, unsorted and with repeats.
        return options.atMs;
    }
    if (options.mode == CaptureMode::ContactSheet) {
        // Times start at from and step by every while below to. From 0 to 171000 every 2000 gives
        // 0, 2000, …, 170000, which is 86 times.
        for (int64_t t = options.fromMs; t < options.toMs; t += options.everyMs) {
            times.push_back(t);
        }
        return times;
    }
    const int64_t count = captureFrameCount(options.fromMs, options.toMs, options.fps);
    times.reserve(static_cast<size_t>(count));
    for (int64_t n = 0; n < count; ++n) {
        times.push_back(captureFrameTimeMs(options.fromMs, options.fps, n));
    }
    return times;
}

std::string frameFileName(int64_t ms) {
    char name[32];
    // Zero-padded to six digits: 5000 becomes "005000.png". Times of 1,000,000 ms or more get
    // seven digits.
    std::snprintf(name, sizeof(name), "%06lld.png", static_cast<long long>(ms));
    return name;
}
