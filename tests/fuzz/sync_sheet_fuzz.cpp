// Fuzz target: any bytes as a sync sheet whose times may name the sections of a small arrangement;
// what parses must format and parse back the same.
#include "syncSheet.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// Sections as the show names them, among them one that starts like a raw row.
const Arrangement& fuzzArrangement() {
    static const Arrangement arrangement = [] {
        Arrangement a;
        std::vector<std::string> errors;
        if (!parseArrangement("tempo 140\nkey F minor\nlength 120\nchords main Fm Db Ab Eb\n"
                              "1-8 intro main pad\n9-16 drop main kick\n17-24 break-build main pad\n"
                              "25-28 ring main pad\n29-60 outro-fade main pad fade\n",
                              "fuzz.txt", &a, &errors)) {
            std::abort();
        }
        return a;
    }();
    return arrangement;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<SheetTrack> tracks;
    std::vector<std::string> errors;
    SheetGrid withSections;
    withSections.arrangement = &fuzzArrangement();
    if (!parseSyncSheet(text, "fuzz.sheet", withSections, &tracks, &errors)) {
        return 0;
    }
    for (const SheetTrack& t : tracks) {
        std::vector<SheetTrack> again;
        std::vector<std::string> againErrors;
        if (!parseSyncSheet(formatSyncSheet(t.track, SheetGrid{}), "again", SheetGrid{}, &again, &againErrors) ||
            again.size() != 1 || again[0].track.keys.size() != t.track.keys.size()) {
            std::abort();
        }
        for (size_t i = 0; i < t.track.keys.size(); ++i) {
            const SyncKey& a = t.track.keys[i];
            const SyncKey& b = again[0].track.keys[i];
            // NaN payloads need not survive the text form; every other value must, bit for bit.
            const bool bothNan = std::isnan(a.value) && std::isnan(b.value);
            if (a.row != b.row || a.type != b.type || (!bothNan && std::memcmp(&a.value, &b.value, 4) != 0)) {
                std::abort();
            }
        }
    }
    return 0;
}
