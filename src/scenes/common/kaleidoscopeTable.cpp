// The kaleidoscope table.
#include "scenes/common/kaleidoscopeTable.h"

#include <cmath>

namespace {

const float kInvSqrt2 = static_cast<float>(1.0 / std::sqrt(2.0));

// The table starts out missing; the first call to kaleidoscopeTable builds it, and later calls
// return it as it stands.
bool g_tableMissing = true;
KaleidoscopeTable g_table;

void buildTable(KaleidoscopeTable& table) {
    const Vector4& n0 = kKaleidoscopePlanes[0];
    const Vector4& n2 = kKaleidoscopePlanes[2];
    const Matrix4 a = reflectionMatrix(n0.x, n0.y, n0.z);
    const Matrix4 b = reflectionMatrix(n2.x, n2.y, n2.z);
    const Matrix4 c = reflectionMatrix(kInvSqrt2, kInvSqrt2, 0.0f);
    const Matrix4 d = reflectionMatrix(1.0f, 0.0f, 0.0f);
    const Matrix4 e = reflectionMatrix(0.0f, 0.0f, 1.0f);
    // Identity, four single reflections and three products of two. The parity is 1 for the
    // identity and for b*a, c*a and d*a, and 0 for a, b, c and d.
    const Matrix4 firstEight[8] = {identityMatrix(), a, b, b * a, c, c * a, d, d * a};
    const int32_t firstParity[8] = {1, 0, 0, 1, 0, 1, 0, 1};
    for (int k = 0; k < 8; ++k) {
        table.mirrors[k] = firstEight[k];
        table.parity[k] = firstParity[k];
        // One more reflection, in z, flips each parity: identity (1) becomes e (0), and a (0)
        // becomes e*a (1).
        table.mirrors[k + 8] = e * firstEight[k];
        table.parity[k + 8] = firstParity[k] ? 0 : 1;
    }
}

} // namespace

const Vector4 kKaleidoscopePlanes[3] = {
    Vector4(0.0f, 1.0f, 0.0f, 0.0f),
    Vector4(0.0f, 0.0f, 1.0f, 0.0f),
    Vector4(kInvSqrt2, -kInvSqrt2, 0.0f, 0.0f),
};

// The normal is not normalised here, so a non-unit normal does not give a reflection. For example,
// (1, 0, 0) gives diag(-1, 1, 1, 1).
Matrix4 reflectionMatrix(float nx, float ny, float nz) {
    const float n[3] = {nx, ny, nz};
    Matrix4 r = identityMatrix();
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            r(row, column) -= 2.0f * n[row] * n[column];
        }
    }
    return r;
}

const KaleidoscopeTable& kaleidoscopeTable() {
    if (g_tableMissing) {
        buildTable(g_table);
        g_tableMissing = false;
    }
    return g_table;
}
