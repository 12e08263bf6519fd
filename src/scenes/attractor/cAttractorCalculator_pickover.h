// The Pickover attractor: x' = sin(a y) - z cos(b x), y' = z sin(c x) - cos(d y), z' = sin x, with a
// little noise added to each new point before it becomes the next one, so the orbit keeps spreading
// over the attractor instead of settling on a cycle. The noise comes from a table of one million
// values taken from this module's random table when the calculator is made (in the scene's init, after
// every static initialiser has run). Compiled with floating-point contraction off: the orbit is
// chaotic, so one fused multiply-add would give another cloud.
#pragma once

#include "scenes/attractor/pickoverOrbit.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class cAttractorCalculator_pickover final {
public:
    static constexpr int32_t kNoiseEntries = 1000000;
    static constexpr double kInitialJitter = 5e-4;

    // Fills the noise table from rnd_table, starting after rnd_cursor, and leaves rnd_cursor at the
    // last entry used.
    cAttractorCalculator_pickover();

    // Starts the orbit again at (0, 0, 0), then computes as compute does.
    virtual void restart(float* out, int32_t count, float a, float b, float c, float d);
    // Writes `count` points (three floats each) to out, continuing the orbit.
    virtual void compute(float* out, int32_t count, float a, float b, float c, float d);

    double jitter() const { return m_jitter; }
    void setJitter(double amplitude) { m_jitter = amplitude; }
    int32_t noiseCursor() const { return m_cursor; }
    // For tests: any cursor; the next compute reduces it modulo the table size first.
    void setNoiseCursor(int32_t cursor) { m_cursor = cursor; }
    double noise(int32_t index) const { return m_noise[static_cast<size_t>(index)]; }
    // The point the next compute starts from, and the last point computed (before its noise).
    const double* current() const { return m_orbit.point; }
    const double* last() const { return m_orbit.last; }

private:
    PickoverOrbit m_orbit;
    int32_t m_cursor = 0;
    std::vector<double> m_noise; // kNoiseEntries values in (-0.5, 0.5)
    double m_jitter = kInitialJitter;
};
