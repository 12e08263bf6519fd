// The sixteen mirror matrices of the kaleidoscope and their parity flags (1 for an even number of
// reflections, so the copy keeps its winding; 0 for an odd one). Entries 8 to 15 are entries 0 to 7
// mirrored in z. Built on first use, once per loaded copy of a plug-in.
#pragma once

#include "scenes/common/sceneMath.h"

#include <cstdint>

// The mirror cell's three planes (a, b, c, d); the table is built from the normals of 0 and 2.
extern const Vector4 kKaleidoscopePlanes[3];

struct KaleidoscopeTable {
    Matrix4 mirrors[16];
    int32_t parity[16] = {};
};

const KaleidoscopeTable& kaleidoscopeTable();

// Refl(n) = I - 2 n n^T for a unit normal n: a reflection through the origin.
Matrix4 reflectionMatrix(float nx, float ny, float nz);
