// A small hall: parallel damped comb filters feeding a chain of all-pass diffusers, one set per
// side with slightly different lengths so the tail is wide and uncorrelated between the speakers.
// The input is high-passed first, so reverb never muddies the kick and the bass.
#pragma once

#include "filter.h"

#include <array>
#include <cstddef>
#include <vector>

class cReverb {
public:
    explicit cReverb(float rate);

    // feedback 0 ... 0.98 sets the tail length; damping 0 ... 1 how fast its treble dies.
    void setRoom(float feedback, float damping);

    // Writes the reverberated input (wet only) to out, replacing what was there.
    void process(const float* inLeft, const float* inRight, float* outLeft, float* outRight, int frames);

private:
    struct Comb {
        std::vector<float> buffer;
        size_t index = 0;
        float store = 0.0f;
    };
    struct Allpass {
        std::vector<float> buffer;
        size_t index = 0;
    };
    static constexpr int kCombs = 8;
    static constexpr int kAllpasses = 4;

    std::array<std::array<Comb, kCombs>, 2> m_combs;
    std::array<std::array<Allpass, kAllpasses>, 2> m_allpasses;
    std::vector<float> m_preDelay;
    size_t m_preDelayIndex = 0;
    cSvfFilter m_lowCut;
    float m_feedback = 0.84f;
    float m_damping = 0.3f;
};
