// The state-variable filter's coefficients: two integrators solved implicitly each sample (the bilinear
// transform with the cutoff prewarped by tan), giving low, band and high outputs from one state.
#include "filter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

void cSvfFilter::setCutoff(float hz, float q, float rate) {
    const float cutoff = std::clamp(hz, 10.0f, 0.45f * rate);
    const float g = std::tan(std::numbers::pi_v<float> * cutoff / rate);
    m_k = 1.0f / std::max(q, 0.05f);
    m_a1 = 1.0f / (1.0f + g * (g + m_k));
    m_a2 = g * m_a1;
    m_a3 = g * m_a2;
}

void cSvfFilter::reset() {
    m_ic1 = 0.0f;
    m_ic2 = 0.0f;
}
