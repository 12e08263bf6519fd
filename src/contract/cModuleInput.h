// The host's module input: hands scenes the graphics context and the sync provider, reports the
// music time, serves the spectrum and computes band energies, keeping a log of the band queries
// asked in the current frame.
#pragma once

#include "contract/iModuleInput.h"

#include <cstdint>
#include <memory>

class cSoundModule_bass;
class cDecodedMusic;

// sqrt(sum over bins first..last of clamp(bin - floor, 0, 1)^2), bins outside [0, binCount) skipped.
float spectrumBandEnergy(const float* bins, int32_t binCount, int32_t firstBin, int32_t lastBin, float floor);

class cModuleInput final : public iModuleInput {
public:
    static constexpr int32_t kLogCapacity = 64;
    static constexpr int32_t kSpectrumCapacity = 16384;

    struct SpectrumQuery {
        int32_t firstBin = 0;
        int32_t lastBin = 0;
        float result = 0.0f;
        int32_t spectrumSize = 0;
    };

    cModuleInput() = default;
    ~cModuleInput() override = default;

    void setGfx(igfxContext* gfx) { m_gfx = gfx; }
    void setSync(iSync* sync) { m_sync = sync; }
    void setSound(cSoundModule_bass* sound) { m_sound = sound; }
    // Offline rendering: spectra come from the decoded track at the frame's time, not from the device.
    void setDecodedMusic(cDecodedMusic* music) { m_decoded = music; }

    // The one time of the frame about to be drawn: every getTimeMs and getTimeSeconds until the next
    // beginFrame returns it. Before the first frame (while scenes load) the time is the player's.
    void beginFrame(int64_t timeMs) {
        m_frameTimeMs = timeMs;
        m_inFrame = true;
    }

    igfxContext* getGfx() override { return m_gfx; }
    iSync* getSync() override { return m_sync; }
    int64_t getTimeMs() override;
    float getTimeSeconds() override;
    float getSpectrumBand(int32_t firstBin, int32_t lastBin, float floor, int32_t spectrumSize) override;
    void getSpectrum(float* destination, int32_t* spectrumSize, bool windowed) override;

    // The band queries of the frame the log belongs to (at most kLogCapacity are kept).
    int32_t logFrame() const { return m_logFrame; }
    int32_t logCount() const { return m_logCount; }
    const SpectrumQuery& logEntry(int32_t i) const { return m_log[i]; }

private:
    igfxContext* m_gfx = nullptr;
    iSync* m_sync = nullptr;
    cSoundModule_bass* m_sound = nullptr;
    cDecodedMusic* m_decoded = nullptr;
    int64_t m_frameTimeMs = 0;
    bool m_inFrame = false;
    int32_t m_logFrame = 0;
    int32_t m_logCount = 0;
    SpectrumQuery m_log[kLogCapacity] = {};
    std::unique_ptr<float[]> m_spectrum; // kSpectrumCapacity floats, made on first use
};
