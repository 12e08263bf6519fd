// A polyphonic subtractive synthesiser: per note a stack of detuned oscillators spread across the
// stereo field, a sub oscillator, a resonant low-pass per side with its own envelope, drive and an
// amplitude envelope. One patch makes the pad, another the bass, the pluck, the lead.
#pragma once

#include "cEnvelope.h"
#include "filter.h"
#include "noteEvent.h"
#include "oscillator.h"

#include <array>
#include <vector>

struct Patch {
    Wave wave = Wave::Saw;
    int unison = 1;               // oscillators per note, 1 ... 8
    float detuneCents = 0.0f;     // the outermost oscillators' detune either way
    float spread = 0.0f;          // 0: all oscillators centred; 1: alternately hard left and right
    float squareLevel = 0.0f;     // a square at the note's pitch mixed in
    float subLevel = 0.0f;        // a sine an octave below, centred
    float cutoffDark = 300.0f;    // filter cutoff (Hz) at brightness 0 ...
    float cutoffBright = 6000.0f; // ... and at brightness 1, geometric in between
    float envOctaves = 0.0f;      // how far the filter envelope opens the cutoff at its peak
    float resonance = 0.707f;
    AdsrShape amp;
    AdsrShape filter;
    float vibratoCents = 0.0f;
    float vibratoHz = 5.0f;
    float vibratoDelay = 0.3f; // seconds before the vibrato fades in
    float drive = 0.0f;        // tanh saturation after the filter, 0 = clean
    float gain = 1.0f;
    int maxVoices = 16;
};

class cSynth {
public:
    cSynth(const Patch& patch, float rate);

    // Starts a note; when every voice sounds, the oldest is taken over.
    void trigger(const NoteEvent& event);

    // Adds `frames` frames (at most kMaxBlock) of every sounding voice into out.
    void render(StereoSpan out, int frames);

    static constexpr int kMaxBlock = 64;

private:
    struct Voice {
        bool active = false;
        uint64_t order = 0;
        int64_t age = 0;
        int64_t length = 0;
        float pitch = 60.0f;
        float velocity = 1.0f;
        float gainLeft = 1.0f;
        float gainRight = 1.0f;
        float brightFrom = 0.5f;
        float brightTo = 0.5f;
        std::array<cOscillator, 8> oscillators;
        cOscillator square;
        cOscillator sub;
        cSvfFilter filterLeft;
        cSvfFilter filterRight;
        cEnvelope amp;
        cEnvelope filter;
    };

    void renderVoice(Voice& voice, StereoSpan out, int frames);

    Patch m_patch;
    float m_rate;
    std::vector<Voice> m_voices;
    uint64_t m_nextOrder = 0;
    std::array<float, 8> m_detune{};  // per oscillator, as frequency ratios
    std::array<float, 8> m_panLeft{}; // per oscillator
    std::array<float, 8> m_panRight{};
};
