// Fuzz target: any bytes as a track file, read and evaluated as the show would.
#include "sync/syncTrack.h"

#include <cmath>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<SyncKey> keys;
    std::string reason;
    if (parseTrackBytes(data, size, &keys, &reason)) {
        for (double row : {-1e300, -1.0, 0.0, 0.5, 27.99, 1e6, 1e300, std::nan("")}) {
            volatile double value = evaluateTrack(keys, row);
            (void)value;
        }
        if (!keys.empty()) {
            volatile double value = evaluateTrack(keys, keys.back().row - 0.5);
            (void)value;
        }
    }
    return 0;
}
