// Attack-decay-sustain-release envelope: a linear attack (a clean, fast rise), then exponential
// decay and release, which is how plucked and struck sounds die away and what the ear hears as even.
// A restart rises from the current level, so retriggering a sounding voice does not click.
#pragma once

struct AdsrShape {
    float attack = 0.005f; // seconds from the current level to full
    float decay = 0.1f;    // time constant of the fall to the sustain level, seconds
    float sustain = 1.0f;  // level held while the note is down, 0 ... 1
    float release = 0.1f;  // time constant of the fall after the note ends, seconds
};

class cEnvelope {
public:
    void setShape(const AdsrShape& shape, float rate);
    void start();
    void release();
    // The next level, then advances one sample.
    float next();
    // False once the release has fallen below -60 dB (or before the first start).
    bool active() const { return m_stage != Stage::Idle; }
    float level() const { return m_level; }

private:
    enum class Stage { Idle, Attack, Decay, Release };

    Stage m_stage = Stage::Idle;
    float m_level = 0.0f;
    float m_attackStep = 1.0f;
    float m_decayCoefficient = 0.0f;
    float m_releaseCoefficient = 0.0f;
    float m_sustain = 1.0f;
};
