// Fakes a scene is handed in tests: a sync provider that answers from a table and logs every key it
// was asked for (so "no look-up of the other variant's tracks" can be checked), and a module input
// holding a graphics context, that sync provider and a music time set by the test.
#pragma once

#include "contract/iModuleInput.h"
#include "contract/iSync.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

class cLoggingSync final : public iSync {
public:
    float getValue(const std::string& trackName, const int64_t& timeMs) override {
        asked.push_back(trackName);
        askedAt.push_back(timeMs);
        const auto found = values.find(trackName);
        return found != values.end() ? found->second : 0.0f;
    }

    bool wasAskedFor(const std::string& key) const {
        return std::find(asked.begin(), asked.end(), key) != asked.end();
    }
    void clearLog() {
        asked.clear();
        askedAt.clear();
    }

    std::map<std::string, float> values; // missing tracks are 0, as in the show
    std::vector<std::string> asked;      // every key, in the order asked
    std::vector<int64_t> askedAt;        // the time of each request
};

class cFakeModuleInput final : public iModuleInput {
public:
    cFakeModuleInput(igfxContext* gfx, iSync* sync) : m_gfx(gfx), m_sync(sync) {}

    igfxContext* getGfx() override { return m_gfx; }
    iSync* getSync() override { return m_sync; }
    int64_t getTimeMs() override { return timeMs; }
    float getTimeSeconds() override { return static_cast<float>(timeMs) / 1000.0f; }
    float getSpectrumBand(int32_t firstBin, int32_t lastBin, float, int32_t) override {
        bandQueries.push_back({firstBin, lastBin});
        return band;
    }
    void getSpectrum(float* destination, int32_t* spectrumSize, bool) override {
        for (int32_t i = 0; spectrumSize != nullptr && i < *spectrumSize; ++i) {
            destination[i] = band;
        }
    }

    int64_t timeMs = 0;
    float band = 0.0f; // every band and every bin of the spectrum
    std::vector<std::pair<int32_t, int32_t>> bandQueries;

private:
    igfxContext* m_gfx;
    iSync* m_sync;
};
