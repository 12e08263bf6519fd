// The heard position of a playing stream, in frames at the device rate.
// Device callbacks say how many frames were handed out and when; between callbacks the position is
// interpolated from a monotonic clock so the picture never steps by a whole callback buffer. It
// never runs ahead of the frames handed out and never goes backwards. Pure logic: times are given
// by the caller, so tests can drive it with exact clocks.
#pragma once

#include <cstdint>

class cPlaybackClock {
public:
    explicit cPlaybackClock(int rate) : m_rate(rate) {}

    // Forget everything heard and handed out (a restart); the paused state is kept.
    void reset();
    // A device callback at nowNs handed out `frames` more frames, which play from now on.
    void delivered(int64_t frames, int64_t nowNs);
    // Output stopped or resumed at nowNs: the position stands still in between.
    void pause(int64_t nowNs);
    void resume(int64_t nowNs);

    int64_t position(int64_t nowNs);
    int64_t deliveredFrames() const { return m_delivered; }
    bool paused() const { return m_paused; }

private:
    double interpolated(int64_t nowNs) const;

    int m_rate;
    bool m_paused = false;
    int64_t m_delivered = 0;
    int64_t m_anchorNs = 0;
    double m_anchorFrames = 0.0;
    double m_framesPerNs = 0.0;
    double m_last = 0.0;
};
