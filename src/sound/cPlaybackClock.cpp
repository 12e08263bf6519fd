// Interpolation of the heard position between device callbacks.
#include "sound/cPlaybackClock.h"

#include <algorithm>
#include <cmath>

void cPlaybackClock::reset() {
    m_delivered = 0;
    m_anchorNs = 0;
    m_anchorFrames = 0.0;
    m_framesPerNs = 0.0;
    m_last = 0.0;
}

double cPlaybackClock::interpolated(int64_t nowNs) const {
    const double elapsed = static_cast<double>(std::max<int64_t>(nowNs - m_anchorNs, 0));
    const double at = std::min(m_anchorFrames + elapsed * m_framesPerNs, static_cast<double>(m_delivered));
    return std::max(at, m_last);
}

void cPlaybackClock::delivered(int64_t frames, int64_t nowNs) {
    const double heard = m_paused ? m_last : interpolated(nowNs);
    m_last = heard;
    m_delivered += frames;
    m_anchorNs = nowNs;
    m_anchorFrames = heard;
    // Aim to reach the end of what was handed out when this buffer has played at the nominal rate.
    // When the device runs a little fast, the position is behind at the callback and catches up
    // over one buffer instead of jumping; when it runs slow, the position waits at the end.
    const double nominalNs = frames > 0 ? static_cast<double>(frames) * 1e9 / m_rate : 0.0;
    const double ahead = static_cast<double>(m_delivered) - heard;
    m_framesPerNs = nominalNs > 0.0 ? ahead / nominalNs : static_cast<double>(m_rate) / 1e9;
}

void cPlaybackClock::pause(int64_t nowNs) {
    if (m_paused) {
        return;
    }
    m_last = interpolated(nowNs);
    m_paused = true;
}

void cPlaybackClock::resume(int64_t nowNs) {
    if (!m_paused) {
        return;
    }
    m_paused = false;
    m_anchorNs = nowNs;
    m_anchorFrames = m_last;
    m_framesPerNs = static_cast<double>(m_rate) / 1e9;
}

int64_t cPlaybackClock::position(int64_t nowNs) {
    if (!m_paused) {
        m_last = interpolated(nowNs);
    }
    return static_cast<int64_t>(std::floor(m_last));
}
