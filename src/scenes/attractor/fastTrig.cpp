// The two sine/cosine tables of the fast trigonometry, filled once when the library loads.
#include "scenes/attractor/fastTrig.h"

#include <cmath>

namespace {

constexpr double kTwoPi = 6.283185307179586;

struct SinCosTables {
    SinCosPair coarse[kTrigTableEntries];
    SinCosPair fine[kTrigTableEntries];

    SinCosTables() {
        for (int k = 0; k < kTrigTableEntries; ++k) {
            const double coarseAngle = k * kTwoPi / 1024.0;
            const double fineAngle = k * kTwoPi / 1048576.0;
            coarse[k] = {static_cast<float>(std::sin(coarseAngle)), static_cast<float>(std::cos(coarseAngle))};
            fine[k] = {static_cast<float>(std::sin(fineAngle)), static_cast<float>(std::cos(fineAngle))};
        }
    }
};

// Constant-initialised storage filled by a dynamic initialiser: the pointers below are constants, so
// nothing that runs before this initialiser can see a null table (at worst a zero one).
SinCosTables g_tables;

} // namespace

namespace fast_trig_detail {
const SinCosPair* const g_coarse = g_tables.coarse;
const SinCosPair* const g_fine = g_tables.fine;
} // namespace fast_trig_detail

const SinCosPair* coarseSinCosTable() { return g_tables.coarse; }
const SinCosPair* fineSinCosTable() { return g_tables.fine; }
