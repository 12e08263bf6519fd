// Fuzz target: any bytes as a sync sheet; what parses must format and parse back the same.
#include "syncSheet.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<SheetTrack> tracks;
    std::vector<std::string> errors;
    if (!parseSyncSheet(text, "fuzz.sheet", SheetGrid{}, &tracks, &errors)) {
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
