// The Pickover orbit's inner loop, written once for any sine/cosine: the calculator runs it with the
// table functions, the benchmark also with the C library's for comparison. Code that includes this
// must be compiled with floating-point contraction off (see cAttractorCalculator_pickover.h).
#pragma once

#include "scenes/attractor/fastTrig.h"

#include <cstdint>

// The table sine and cosine as a policy for pickoverOrbit.
struct TableTrig {
    static double sin(double angle) { return fastSin(angle); }
    static double cos(double angle) { return fastCos(angle); }
};

struct PickoverOrbit {
    double point[3] = {0.0, 0.0, 0.0}; // where the next step starts
    double last[3] = {0.0, 0.0, 0.0};  // the last point computed, before its noise
};

// count steps from orbit.point: each writes x' = sin(a y) - z cos(b x), y' = z sin(c x) - cos(d y),
// z' = sin x as three floats to out, then moves to (x', y', z') plus noise times jitter, reading three
// noise values from *cursor on (wrapping at noiseEntries). Products are formed in double precision
// from the float parameters.
template <typename Trig>
void pickoverOrbit(PickoverOrbit& orbit, const double* noise, uint32_t noiseEntries, uint32_t* cursor, double jitter,
                   float* out, int32_t count, float a, float b, float c, float d) {
    const double pa = a;
    const double pb = b;
    const double pc = c;
    const double pd = d;
    uint32_t k = *cursor;
    double x = orbit.point[0];
    double y = orbit.point[1];
    double z = orbit.point[2];
    double nx = orbit.last[0];
    double ny = orbit.last[1];
    double nz = orbit.last[2];
    for (int32_t i = 0; i < count; ++i) {
        nx = Trig::sin(pa * y) - z * Trig::cos(pb * x);
        ny = z * Trig::sin(pc * x) - Trig::cos(pd * y);
        nz = Trig::sin(x);
        out[0] = static_cast<float>(nx);
        out[1] = static_cast<float>(ny);
        out[2] = static_cast<float>(nz);
        out += 3;
        x = noise[k] * jitter + nx;
        k = k + 1 == noiseEntries ? 0 : k + 1;
        y = noise[k] * jitter + ny;
        k = k + 1 == noiseEntries ? 0 : k + 1;
        z = noise[k] * jitter + nz;
        k = k + 1 == noiseEntries ? 0 : k + 1;
    }
    orbit.point[0] = x;
    orbit.point[1] = y;
    orbit.point[2] = z;
    orbit.last[0] = nx;
    orbit.last[1] = ny;
    orbit.last[2] = nz;
    *cursor = k;
}
