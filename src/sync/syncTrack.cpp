// Track file parsing and writing, and evaluation at a row.
#include "sync/syncTrack.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

int32_t readInt32(const uint8_t* p) {
    const uint32_t v = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                       (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
    return static_cast<int32_t>(v);
}

float readFloat(const uint8_t* p) {
    const uint32_t bits = static_cast<uint32_t>(readInt32(p));
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

void writeInt32(std::vector<uint8_t>* out, int32_t value) {
    const auto v = static_cast<uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8) {
        out->push_back(static_cast<uint8_t>(v >> shift));
    }
}

} // namespace

bool parseTrackBytes(const uint8_t* data, size_t size, std::vector<SyncKey>* keys, std::string* reason) {
    keys->clear();
    if (size < kSyncHeaderBytes) {
        *reason = "shorter than its key count (" + std::to_string(size) + " bytes)";
        return false;
    }
    const int32_t count = readInt32(data);
    if (count < 0) {
        *reason = "negative key count " + std::to_string(count);
        return false;
    }
    const size_t available = (size - kSyncHeaderBytes) / kSyncKeyBytes;
    if (static_cast<size_t>(count) > available) {
        *reason = "promises " + std::to_string(count) + " keys but holds " + std::to_string(available);
        return false;
    }
    keys->resize(static_cast<size_t>(count));
    const uint8_t* p = data + kSyncHeaderBytes;
    for (int32_t i = 0; i < count; ++i, p += kSyncKeyBytes) {
        SyncKey& key = (*keys)[static_cast<size_t>(i)];
        key.row = readInt32(p);
        key.value = readFloat(p + 4);
        key.type = static_cast<int8_t>(p[8]);
        // The evaluation searches the rows; out of order they would give arbitrary values.
        if (i > 0 && key.row <= (*keys)[static_cast<size_t>(i) - 1].row) {
            *reason = "key " + std::to_string(i) + " at row " + std::to_string(key.row) +
                      " is not after row " + std::to_string((*keys)[static_cast<size_t>(i) - 1].row);
            keys->clear();
            return false;
        }
    }
    return true;
}

std::vector<uint8_t> serializeTrack(const std::vector<SyncKey>& keys) {
    std::vector<uint8_t> out;
    out.reserve(kSyncHeaderBytes + keys.size() * kSyncKeyBytes);
    writeInt32(&out, static_cast<int32_t>(keys.size()));
    for (const SyncKey& key : keys) {
        writeInt32(&out, key.row);
        uint32_t bits = 0;
        std::memcpy(&bits, &key.value, sizeof(bits));
        writeInt32(&out, static_cast<int32_t>(bits));
        out.push_back(static_cast<uint8_t>(static_cast<int8_t>(key.type)));
    }
    return out;
}

double evaluateTrack(const std::vector<SyncKey>& keys, double row) {
    if (keys.empty()) {
        return 0.0;
    }
    if (std::isnan(row)) {
        return keys.front().value;
    }
    // The whole row decides which keys apply; times far outside the grid clamp to its ends.
    const double whole = std::floor(row);
    const int64_t i = whole < std::numeric_limits<int32_t>::min()   ? std::numeric_limits<int32_t>::min()
                      : whole > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max()
                                                                    : static_cast<int64_t>(whole);
    // Index of the last key at or before row i; -1 before the first key.
    const auto after = std::upper_bound(keys.begin(), keys.end(), i,
                                        [](int64_t r, const SyncKey& key) { return r < key.row; });
    const auto k = static_cast<int64_t>(after - keys.begin()) - 1;
    const auto n = static_cast<int64_t>(keys.size());
    if (k < 0) {
        return keys.front().value;
    }
    if (k > n - 2) {
        return keys.back().value;
    }
    const SyncKey& a = keys[static_cast<size_t>(k)];
    const SyncKey& b = keys[static_cast<size_t>(k) + 1];
    const double t = (row - a.row) / static_cast<double>(static_cast<int64_t>(b.row) - a.row);
    const float difference = b.value - a.value;
    switch (a.type) {
    case kSyncStep:
        return a.value;
    case kSyncLinear:
        return a.value + difference * t;
    case kSyncSmooth:
        return a.value + difference * (t * t * (3.0 - 2.0 * t));
    case kSyncRamp:
        return a.value + difference * (t * t);
    default:
        return 0.0;
    }
}

const char* syncInterpolationName(int type) {
    switch (type) {
    case kSyncStep:
        return "step";
    case kSyncLinear:
        return "linear";
    case kSyncSmooth:
        return "smooth";
    case kSyncRamp:
        return "ramp";
    default:
        return nullptr;
    }
}
