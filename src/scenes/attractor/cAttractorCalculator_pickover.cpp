// The Pickover attractor's orbit with table trigonometry and a precomputed noise table.
#include "scenes/attractor/cAttractorCalculator_pickover.h"

#include "post/post_common.h"
#include "scenes/attractor/pickoverOrbit.h"

cAttractorCalculator_pickover::cAttractorCalculator_pickover() : m_noise(kNoiseEntries) {
    uint32_t index = (rnd_cursor + 1) & (kRndTableSize - 1);
    for (double& value : m_noise) {
        index = (index + 1) & (kRndTableSize - 1);
        value = static_cast<double>(rnd_table[index]) - 0.5;
    }
    rnd_cursor = index;
}

void cAttractorCalculator_pickover::restart(float* out, int32_t count, float a, float b, float c, float d) {
    m_orbit.point[0] = m_orbit.point[1] = m_orbit.point[2] = 0.0;
    compute(out, count, a, b, c, d);
}

void cAttractorCalculator_pickover::compute(float* out, int32_t count, float a, float b, float c, float d) {
    // The cursor as an index into the table, wrapped as it advances: the same as taking every read
    // modulo the table size, without a division per read.
    constexpr uint32_t kEntries = kNoiseEntries;
    uint32_t k = static_cast<uint32_t>(m_cursor) % kEntries;
    pickoverOrbit<TableTrig>(m_orbit, m_noise.data(), kEntries, &k, m_jitter, out, count, a, b, c, d);
    m_cursor = static_cast<int32_t>(k);
}
