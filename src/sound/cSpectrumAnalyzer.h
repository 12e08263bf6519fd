// FFT magnitudes of a block of mono samples, over FFTW (single precision).
// Scale: |X[k]| * 2 / N, so a full-scale sine centred on a bin reads 1.0 without a window and about
// 0.5 with the Hann window (its coherent gain); bin 0 is scaled by 1 / N so a constant reads its level.
#pragma once

#include <map>

// The line an unsupported spectrum size is reported with.
constexpr const char* kFftWindowError = "## ERRR: fft-window must be 2^n";

class cSpectrumAnalyzer {
public:
    cSpectrumAnalyzer() = default;
    ~cSpectrumAnalyzer();
    cSpectrumAnalyzer(const cSpectrumAnalyzer&) = delete;
    cSpectrumAnalyzer& operator=(const cSpectrumAnalyzer&) = delete;

    // Writes fftLength / 2 magnitudes of the fftLength samples into out. fftLength must be a power
    // of two between 2 and 65536; returns false otherwise. Not thread-safe (FFTW planning is not).
    bool magnitudes(const float* samples, int fftLength, bool hannWindow, float* out);

private:
    struct Plan;
    Plan* planFor(int fftLength);
    std::map<int, Plan*> m_plans;
};
