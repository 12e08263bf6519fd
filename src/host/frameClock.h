// The frame's clock: the demo driver reads it once at the start of each frame and hands that one time
// to the layer decisions and every scene, so a frame is a function of its time alone. The show runs
// on the music's heard position; a capture sets each frame's time itself.
#pragma once

#include <cstdint>

class cSoundModule_bass;

class iClock {
public:
    virtual ~iClock() = default;
    // The time of the frame about to be drawn, in whole milliseconds.
    virtual int64_t nowMs() = 0;
};

// The music position of the player (negative when the player has no channel).
class cMusicClock final : public iClock {
public:
    explicit cMusicClock(const cSoundModule_bass* sound) : m_sound(sound) {}
    int64_t nowMs() override;

private:
    const cSoundModule_bass* m_sound = nullptr;
};

// A time set from outside, however long a frame takes to draw.
class cFixedClock final : public iClock {
public:
    void set(int64_t ms) { m_ms = ms; }
    int64_t nowMs() override { return m_ms; }

private:
    int64_t m_ms = 0;
};
