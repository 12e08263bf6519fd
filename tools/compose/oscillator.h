// Oscillators for the synthesiser: sine, and saw and square with polynomial band-limited steps so
// the bright waves do not fold back as aliasing into the audible band. The phase runs in double
// precision, so a note held for bars keeps its pitch to the last sample.
#pragma once

enum class Wave { Sine, Saw, Square, Triangle };

// Frequency of a MIDI note number (69 = A4 = 440 Hz); fractional notes are cents.
double midiToHz(double midi);

class cOscillator {
public:
    // Frequencies are clamped to just under half the rate.
    void setFrequency(double hz, double rate);
    // Phase in cycles, [0, 1).
    void setPhase(double phase);

    // The next sample in [-1, 1], then advances one sample.
    float next(Wave wave);

private:
    double m_phase = 0.0;
    double m_increment = 0.0;
};
