// FFT magnitudes with cached FFTW plans, one per length.
#include "sound/cSpectrumAnalyzer.h"

#include <fftw3.h>

#include <cmath>
#include <numbers>

struct cSpectrumAnalyzer::Plan {
    int length = 0;
    float* input = nullptr;
    fftwf_complex* output = nullptr;
    fftwf_plan plan = nullptr;
};

cSpectrumAnalyzer::~cSpectrumAnalyzer() {
    for (auto& [length, plan] : m_plans) {
        fftwf_destroy_plan(plan->plan);
        fftwf_free(plan->input);
        fftwf_free(plan->output);
        delete plan;
    }
}

cSpectrumAnalyzer::Plan* cSpectrumAnalyzer::planFor(int fftLength) {
    auto found = m_plans.find(fftLength);
    if (found != m_plans.end()) {
        return found->second;
    }
    auto* plan = new Plan;
    plan->length = fftLength;
    plan->input = static_cast<float*>(fftwf_malloc(sizeof(float) * fftLength));
    plan->output = static_cast<fftwf_complex*>(fftwf_malloc(sizeof(fftwf_complex) * (fftLength / 2 + 1)));
    // Estimated plans are made in microseconds; measured ones would stall the first frame.
    plan->plan = fftwf_plan_dft_r2c_1d(fftLength, plan->input, plan->output, FFTW_ESTIMATE);
    m_plans[fftLength] = plan;
    return plan;
}

bool cSpectrumAnalyzer::magnitudes(const float* samples, int fftLength, bool hannWindow, float* out) {
    if (fftLength < 2 || fftLength > 65536 || (fftLength & (fftLength - 1)) != 0) {
        return false;
    }
    Plan* plan = planFor(fftLength);
    const double step = 2.0 * std::numbers::pi / fftLength;
    for (int i = 0; i < fftLength; ++i) {
        const double w = hannWindow ? 0.5 * (1.0 - std::cos(step * i)) : 1.0;
        plan->input[i] = static_cast<float>(samples[i] * w);
    }
    fftwf_execute(plan->plan);
    const int bins = fftLength / 2;
    for (int k = 0; k < bins; ++k) {
        const double re = plan->output[k][0];
        const double im = plan->output[k][1];
        const double scale = (k == 0 ? 1.0 : 2.0) / fftLength;
        out[k] = static_cast<float>(std::sqrt(re * re + im * im) * scale);
    }
    return true;
}
