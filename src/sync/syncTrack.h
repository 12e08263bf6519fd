// Sync tracks: keys on the row grid, their file layout and their evaluation at a fractional row.
// The file is a signed 32-bit key count followed by 9-byte keys (row int32, value float32,
// interpolation type int8), little-endian, rows strictly ascending.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum SyncInterpolation : int { kSyncStep = 0, kSyncLinear = 1, kSyncSmooth = 2, kSyncRamp = 3 };

struct SyncKey {
    int32_t row = 0;
    float value = 0.0f;
    int type = kSyncStep;
};

struct SyncTrack {
    std::string name;
    std::vector<SyncKey> keys;
};

constexpr size_t kSyncKeyBytes = 9;
constexpr size_t kSyncHeaderBytes = 4;
// Larger files are not track files; refusing them keeps a stray file from filling memory.
constexpr size_t kSyncMaxFileBytes = 64u << 20;

// Parses the bytes of a track file into keys. On a file that does not hold what its key count
// promises, a negative count or rows out of order, returns false with the reason and no keys.
// Bytes after the promised keys are ignored. Safe on any input.
bool parseTrackBytes(const uint8_t* data, size_t size, std::vector<SyncKey>* keys, std::string* reason);

// The bytes of a track file holding these keys.
std::vector<uint8_t> serializeTrack(const std::vector<SyncKey>& keys);

// The value of the keys at a fractional row: 0 without keys, the first value before the first
// key, the last value at or after the last key, and in between the interpolation of the earlier
// key (step, linear, smooth, ramp; 0 for an unknown type).
double evaluateTrack(const std::vector<SyncKey>& keys, double row);

// Name of an interpolation type ("step", "linear", "smooth", "ramp"), or null for other numbers.
const char* syncInterpolationName(int type);
