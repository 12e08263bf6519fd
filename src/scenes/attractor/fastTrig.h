// Table sine and cosine for the attractor's inner loop: an angle is rounded to a whole number of
// 2^20 steps per turn, split into a coarse index (upper ten bits) and a fine one (lower ten), and
// sin(C + F) / cos(C + F) are put together from two small tables. Only the low 20 bits of the step
// count matter, so any angle (NaN and huge ones included) indexes inside the tables; the result is
// exact to within half a step (2 pi / 2^20) plus float rounding.
#pragma once

#include <cstdint>
#include <cstring>

struct SinCosPair {
    float s;
    float c;
};

constexpr int kTrigTableEntries = 1025;
// 2^20 / 2 pi: steps per radian.
constexpr double kTrigStepsPerRadian = 166886.05360752725;
// 1.5 * 2^52: added to a double, it pushes the rounded integer part into the low mantissa bits.
constexpr double kTrigRoundingShift = 6755399441055744.0;
// One step of the fine table, in radians.
constexpr double kTrigAngleQuantum = 6.283185307179586 / 1048576.0;

// (sin, cos) of k * 2 pi / 1024 and of k * 2 pi / 2^20, k = 0 .. 1024; built when the library loads.
const SinCosPair* coarseSinCosTable();
const SinCosPair* fineSinCosTable();

namespace fast_trig_detail {
extern const SinCosPair* const g_coarse;
extern const SinCosPair* const g_fine;

// The angle in steps, rounded to nearest, as the low 32 bits of the shifted double.
inline int32_t angleSteps(double angle) {
    const double shifted = angle * kTrigStepsPerRadian + kTrigRoundingShift;
    uint64_t bits = 0;
    std::memcpy(&bits, &shifted, sizeof(bits));
    return static_cast<int32_t>(static_cast<uint32_t>(bits));
}
} // namespace fast_trig_detail

inline float fastSin(double angle) {
    const int32_t n = fast_trig_detail::angleSteps(angle);
    const SinCosPair& fine = fast_trig_detail::g_fine[n & 0x3FF];
    const SinCosPair& coarse = fast_trig_detail::g_coarse[(n >> 10) & 0x3FF];
    return coarse.s * fine.c + coarse.c * fine.s;
}

inline float fastCos(double angle) {
    const int32_t n = fast_trig_detail::angleSteps(angle);
    const SinCosPair& fine = fast_trig_detail::g_fine[n & 0x3FF];
    const SinCosPair& coarse = fast_trig_detail::g_coarse[(n >> 10) & 0x3FF];
    return coarse.c * fine.c - coarse.s * fine.s;
}
