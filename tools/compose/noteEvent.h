// What the sequencer hands to the instruments: one event per note or hit, timed in frames, and the
// stereo buffers the instruments play into.
#pragma once

#include <cstdint>

enum class Instrument {
    // The drum machine.
    Kick,
    SoftKick, // the kick behind a low-pass, as it sounds through a wall before a drop
    Snare,
    Clap,
    ClosedHat,
    OpenHat,
    Shaker,
    Tom,
    Crash,
    Impact, // a sub-bass boom under the crash on a drop
    Riser,  // a noise sweep rising over its length into the next section
    // The synthesisers.
    Bass,
    DarkBass,
    Pad,
    Pulse,
    Arp,
    Lead,
};

constexpr bool isDrum(Instrument instrument) {
    return instrument <= Instrument::Riser;
}

struct NoteEvent {
    int64_t frame = 0;  // the first frame
    int64_t length = 0; // frames until the note is released; a riser's full length
    Instrument instrument = Instrument::Kick;
    float pitch = 60.0f; // MIDI note number; for drums a tuning offset in semitones
    float velocity = 1.0f;
    float pan = 0.0f;        // -1 left ... 1 right
    float brightFrom = 0.5f; // filter brightness, 0 ... 1, at the note's start
    float brightTo = 0.5f;   // ... and at its release, interpolated in between
};

struct StereoSpan {
    float* left = nullptr;
    float* right = nullptr;
};
