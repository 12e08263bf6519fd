// The Pickover attractor's orbit with table trigonometry and a precomputed noise table.
#include "scenes/attractor/cAttractorCalculator_pickover.h"

#include "post/post_common.h"
#include "scenes/attractor/fastTrig.h"

cAttractorCalculator_pickover::cAttractorCalculator_pickover() : m_noise(kNoiseEntries) {
    uint32_t index = (rnd_cursor + 1) & (kRndTableSize - 1);
    for (double& value : m_noise) {
        index = (index + 1) & (kRndTableSize - 1);
        value = static_cast<double>(rnd_table[index]) - 0.5;
    }
    rnd_cursor = index;
}

void cAttractorCalculator_pickover::restart(float* out, int32_t count, float a, float b, float c, float d) {
    m_point[0] = m_point[1] = m_point[2] = 0.0;
    compute(out, count, a, b, c, d);
}

void cAttractorCalculator_pickover::compute(float* out, int32_t count, float a, float b, float c, float d) {
    const double pa = a;
    const double pb = b;
    const double pc = c;
    const double pd = d;
    const double jitter = m_jitter;
    const double* noise = m_noise.data();
    // The cursor as an index into the table, wrapped as it advances (the same as taking every read
    // modulo the table size, without a division per read).
    constexpr uint32_t kEntries = kNoiseEntries;
    uint32_t k = static_cast<uint32_t>(m_cursor) % kEntries;
    double x = m_point[0];
    double y = m_point[1];
    double z = m_point[2];
    double nx = m_last[0];
    double ny = m_last[1];
    double nz = m_last[2];
    for (int32_t i = 0; i < count; ++i) {
        nx = fastSin(pa * y) - z * fastCos(pb * x);
        ny = z * fastSin(pc * x) - fastCos(pd * y);
        nz = fastSin(x);
        out[0] = static_cast<float>(nx);
        out[1] = static_cast<float>(ny);
        out[2] = static_cast<float>(nz);
        out += 3;
        x = noise[k] * jitter + nx;
        k = k + 1 == kEntries ? 0 : k + 1;
        y = noise[k] * jitter + ny;
        k = k + 1 == kEntries ? 0 : k + 1;
        z = noise[k] * jitter + nz;
        k = k + 1 == kEntries ? 0 : k + 1;
    }
    m_point[0] = x;
    m_point[1] = y;
    m_point[2] = z;
    m_last[0] = nx;
    m_last[1] = ny;
    m_last[2] = nz;
    m_cursor = static_cast<int32_t>(k);
}
