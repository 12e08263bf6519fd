// Seeded pseudo-random numbers for the synthesiser. White noise, detune spreads, start phases and the
// small velocity variations all come from these, so one score always renders the same samples, and
// every hit or note seeds its own generator so a range of bars renders alike on its own.
#pragma once

#include <cstdint>

// Xorshift generator: fast, and with no state but the one word.
class cNoise {
public:
    explicit cNoise(uint32_t seed = 0x9e3779b9u) : m_state(seed == 0 ? 0x9e3779b9u : seed) {}

    // Uniform in [-1, 1).
    float next() {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return static_cast<float>(static_cast<int32_t>(m_state)) * (1.0f / 2147483648.0f);
    }

    // Uniform in [0, 1).
    float unit() { return 0.5f * next() + 0.5f; }

private:
    uint32_t m_state;
};

// Combines two numbers into a well-mixed seed (a multiply-xorshift finaliser).
constexpr uint32_t mixSeed(uint32_t a, uint32_t b) {
    uint32_t h = a * 0x85ebca6bu ^ (b + 0x9e3779b9u + (a << 6) + (a >> 2));
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    h *= 0x846ca68bu;
    h ^= h >> 16;
    return h;
}
