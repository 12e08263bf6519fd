// Scene matrix helpers.
#include "scenes/common/sceneMath.h"

#include "report/engineAssert.h"

#include <cmath>
#include <utility>

// Every element is filled with the unset NaN pattern. Functions that start from this matrix must
// write all 16 elements, or the leftovers show as NaN.
Matrix4::Matrix4() {
    for (float& element : m) {
        element = unsetFloat();
    }
}

// In a column-major 4x4 matrix the diagonal sits at indices 0, 5, 10 and 15, exactly those with i
// % 5 == 0; for example i = 5 is row 1, column 1.
Matrix4 identityMatrix() {
    Matrix4 result;
    for (int i = 0; i < 16; ++i) {
        result.m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
    }
    return result;
}

Matrix4 translationMatrix(float x, float y, float z) {
    Matrix4 result = identityMatrix();
    // Column 3 holds the translation, since index 4*3 + r gives 12, 13 and 14 for rows 0 to 2.
    result.m[12] = x;
    result.m[13] = y;
    result.m[14] = z;
    return result;
}

Matrix4 scaleMatrix(float x, float y, float z) {
    Matrix4 result = identityMatrix();
    result(0, 0) = x;
    result(1, 1) = y;
    result(2, 2) = z;
    return result;
}

// Each result element is row `row` of a dotted with column `column` of b. The result starts unset,
// but all 16 elements are written.
Matrix4 operator*(const Matrix4& a, const Matrix4& b) {
    Matrix4 result;
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) {
                sum += a(row, k) * b(k, column);
            }
            result(row, column) = sum;
        }
    }
    return result;
}

// w takes part in the product, so a point with w = 1 picks up the translation column and a
// direction with w = 0 does not.
Vector4 operator*(const Matrix4& a, const Vector4& v) {
    Vector4 result;
    for (int row = 0; row < 4; ++row) {
        result[row] = a(row, 0) * v.x + a(row, 1) * v.y + a(row, 2) * v.z + a(row, 3) * v.w;
    }
    return result;
}

Matrix4 axisAngleRotation(float x, float y, float z, float degrees) {
    // An axis of length 0 makes every normalised component 0/0, which is NaN, and the NaN spreads
    // into every rotated element.
    const float length = std::sqrt(x * x + y * y + z * z);
    x /= length;
    y /= length;
    z /= length;
    const float theta = static_cast<float>(degrees * kDegreesToRadians);
    const float c = std::cos(theta);
    const float s = std::sin(theta);
    const float t = 1.0f - c;
    Matrix4 r = identityMatrix();
    // On the header's example (axis (0,1,0), 90 degrees) c = 0, s = 1 and t = 1. That gives r(0,2)
    // = 1, r(2,0) = -1 and r(2,2) = 0, sending (0,0,5) to (5,0,0).
    r(0, 0) = t * x * x + c;
    r(0, 1) = t * x * y - s * z;
    r(0, 2) = t * x * z + s * y;
    r(1, 0) = t * x * y + s * z;
    r(1, 1) = t * y * y + c;
    r(1, 2) = t * y * z - s * x;
    r(2, 0) = t * x * z - s * y;
    r(2, 1) = t * y * z + s * x;
    r(2, 2) = t * z * z + c;
    return r;
}

Matrix4 perspective(float fovyDegrees, float aspect, float zNear, float zFar) {
    // The test is negated so that NaN planes also assert. The matrix is computed regardless.
    if (!(zFar > zNear)) {
        reportAssertion("(in_far > in_near) ");
    }
    // f is the cotangent of half the field of view. For example, fovy 90 gives tan 45° = 1, so f =
    // 1, and with aspect 2, p(0,0) = 0.5.
    const float f = static_cast<float>(1.0 / std::tan(fovyDegrees / 180.0 * 3.14159265358979 * 0.5));
    Matrix4 p;
    // The matrix starts unset, so every element is zeroed before the five nonzero ones are
    // written.
    for (float& element : p.m) {
        element = 0.0f;
    }
    p(0, 0) = f / aspect;
    p(1, 1) = f;
    // After division by w = -z, z = -zNear maps to depth -1 and z = -zFar maps to +1. For z = -n,
    // clip z = n(f-n)/(n-f) = -n with w = n.
    p(2, 2) = (zNear + zFar) / (zNear - zFar);
    p(2, 3) = 2.0f * zFar * zNear / (zNear - zFar);
    p(3, 2) = -1.0f;
    return p;
}

namespace {

struct Vec3 {
    float x, y, z;
};

Vec3 cross(const Vec3& a, const Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

Vec3 scaled(const Vec3& a, float s) { return {a.x * s, a.y * s, a.z * s}; }

} // namespace

Matrix4 lookAtMatrix(const Vector4& eye, const Vector4& centre, const Vector4& up) {
    const Vec3 e{eye.x, eye.y, eye.z};
    Vec3 f{centre.x - eye.x, centre.y - eye.y, centre.z - eye.z};
    // A zero-length direction divides by zero here. This is why eye equal to centre gives NaN, and
    // why lookAt warns about it.
    f = scaled(f, 1.0f / std::sqrt(dot(f, f)));
    Vec3 u{up.x, up.y, up.z};
    u = scaled(u, 1.0f / std::sqrt(dot(u, u)));
    // s keeps length sin(angle between f and u), and v = s × f has the same length because s is
    // perpendicular to f. Rows 0 and 1 therefore carry that factor.
    const Vec3 s = cross(f, u);
    const Vec3 v = cross(s, f);
    Matrix4 view = identityMatrix();
    const Vec3 rows[3] = {s, v, scaled(f, -1.0f)};
    for (int row = 0; row < 3; ++row) {
        view(row, 0) = rows[row].x;
        view(row, 1) = rows[row].y;
        view(row, 2) = rows[row].z;
        // The fourth column is -dot(row, eye), so the eye maps to the origin of view space.
        view(row, 3) = -dot(rows[row], e);
    }
    return view;
}

Matrix4 transpose(const Matrix4& a) {
    Matrix4 result;
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            result(row, column) = a(column, row);
        }
    }
    return result;
}

Matrix4 inverse(const Matrix4& a) {
    // Gauss-Jordan elimination with partial pivoting, in double precision.
    double work[4][8];
    // The matrix is augmented with the identity in columns 4 to 7. Once elimination turns the left
    // half into the identity, the right half holds the inverse.
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            work[row][column] = a(row, column);
            work[row][column + 4] = (row == column) ? 1.0 : 0.0;
        }
    }
    for (int column = 0; column < 4; ++column) {
        int pivot = column;
        // The pivot is the entry of largest magnitude at or below the diagonal in this column,
        // which keeps the divisions well conditioned.
        for (int row = column + 1; row < 4; ++row) {
            if (std::fabs(work[row][column]) > std::fabs(work[pivot][column])) {
                pivot = row;
            }
        }
        // Also catches NaN, which compares false everywhere.
        if (!(std::fabs(work[pivot][column]) > 1e-30)) {
            reportWarning("inverse: singular matrix");
            return Matrix4();
        }
        if (pivot != column) {
            // std::swap on the array rows exchanges all eight doubles of the two rows.
            std::swap(work[pivot], work[column]);
        }
        // The pivot row is scaled so its pivot becomes 1. Its multiples are then removed from
        // every other row, above as well as below, so no back substitution is needed.
        const double scale = 1.0 / work[column][column];
        for (double& element : work[column]) {
            element *= scale;
        }
        for (int row = 0; row < 4; ++row) {
            if (row == column) {
                continue;
            }
            const double factor = work[row][column];
            for (int k = 0; k < 8; ++k) {
                work[row][k] -= factor * work[column][k];
            }
        }
    }
    // Only the right half is read back, narrowed to float.
    Matrix4 result;
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            result(row, column) = static_cast<float>(work[row][column + 4]);
        }
    }
    return result;
}

// A singular input gives the unset matrix from inverse, and its transpose is unset as well.
Matrix4 inverseTranspose(const Matrix4& a) { return transpose(inverse(a)); }
