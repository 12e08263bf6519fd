// Module input: music time, spectrum and band energies.
#include "contract/cModuleInput.h"

#include "contract/igfxContext.h"
#include "sound/cDecodedMusic.h"
#include "sound/cSoundModule_bass.h"

#include <algorithm>
#include <cmath>

float spectrumBandEnergy(const float* bins, int32_t binCount, int32_t firstBin, int32_t lastBin, float floor) {
    // Bins outside the spectrum are not there to read: they count as nothing.
    const int32_t first = std::max(firstBin, 0);
    const int32_t last = std::min(lastBin, binCount - 1);
    double sum = 0.0;
    for (int32_t b = first; b <= last; ++b) {
        const double d = std::clamp(static_cast<double>(bins[b]) - floor, 0.0, 1.0);
        sum += d * d;
    }
    return static_cast<float>(std::sqrt(sum));
}

int64_t cModuleInput::getTimeMs() {
    if (m_inFrame) {
        return m_frameTimeMs;
    }
    return m_sound != nullptr ? static_cast<int64_t>(m_sound->positionMs()) : 0;
}

float cModuleInput::getTimeSeconds() { return static_cast<float>(getTimeMs()) / 1000.0f; }

void cModuleInput::getSpectrum(float* destination, int32_t* spectrumSize, bool windowed) {
    if (m_decoded != nullptr) {
        m_decoded->spectrumAt(getTimeMs(), destination, spectrumSize, windowed);
    } else if (m_sound != nullptr) {
        m_sound->fetchSpectrum(destination, spectrumSize, windowed);
    }
}

float cModuleInput::getSpectrumBand(int32_t firstBin, int32_t lastBin, float floor, int32_t spectrumSize) {
    if (!m_spectrum) {
        m_spectrum = std::make_unique<float[]>(kSpectrumCapacity); // zero-filled
    }
    int32_t size = spectrumSize;
    getSpectrum(m_spectrum.get(), &size, false);
    // Only the fetched bins hold this frame's spectrum; never read past the buffer.
    const int32_t valid = spectrumSize > 0 ? std::min(spectrumSize, kSpectrumCapacity) : kSpectrumCapacity;
    const float result = spectrumBandEnergy(m_spectrum.get(), valid, firstBin, lastBin, floor);

    const int32_t frame = m_gfx != nullptr ? m_gfx->frameCounter : 0;
    if (m_logFrame != frame) {
        m_logCount = 0;
        m_logFrame = frame;
    }
    if (m_logCount < kLogCapacity) {
        m_log[m_logCount] = SpectrumQuery{firstBin, lastBin, result, spectrumSize};
        ++m_logCount;
    }
    return result;
}
