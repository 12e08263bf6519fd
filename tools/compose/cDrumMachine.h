// The drum machine: every drum is synthesised per hit from sines, filtered noise and envelopes,
// with no samples. The kick and the sub boom go to a bus of their own (dry, and the side-chain's
// source); everything else shares the drum bus, with some of it sent to the reverb.
#pragma once

#include "filter.h"
#include "noise.h"
#include "noteEvent.h"

#include <vector>

class cDrumMachine {
public:
    explicit cDrumMachine(float rate);

    // Starts a hit; events of other instruments are ignored. A closed hat chokes ringing open hats.
    void trigger(const NoteEvent& event);

    // Adds `frames` frames of every sounding hit into the buses.
    void render(StereoSpan kickBus, StereoSpan drumBus, StereoSpan reverbSend, int frames);

private:
    struct Hit {
        Instrument drum = Instrument::Kick;
        float velocity = 1.0f;
        float gainLeft = 1.0f;
        float gainRight = 1.0f;
        float tune = 0.0f;
        int64_t age = 0;
        int64_t length = 0; // frames the hit lasts
        double phase = 0.0;
        double phase2 = 0.0;
        float choke = 1.0f;
        bool choking = false;
        cNoise noiseLeft;
        cNoise noiseRight;
        cSvfFilter filterLeft;
        cSvfFilter filterRight;
        cSvfFilter filter2Left;
        cSvfFilter filter2Right;
    };

    // One stereo sample of a hit; advances the hit by one frame.
    void tick(Hit& hit, float* left, float* right);

    float m_rate;
    std::vector<Hit> m_hits;
};
