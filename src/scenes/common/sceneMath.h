// Vectors and 4x4 matrices of the scenes: column-major float matrices as the GL programs take them
// (element (row r, column c) at index 4*c + r, translation at 12, 13, 14). A matrix or vector that
// was never set holds the NaN bit pattern 0x7F800001 in every element, so using it shows as NaN.
// Angles are degrees, as the sync tracks give them.
#pragma once

#include <bit>
#include <cstdint>

// The float every unset element holds.
constexpr uint32_t kUnsetFloatBits = 0x7F800001u;
inline float unsetFloat() { return std::bit_cast<float>(kUnsetFloatBits); }

struct Vector4 {
    float x;
    float y;
    float z;
    float w;

    Vector4() : x(unsetFloat()), y(unsetFloat()), z(unsetFloat()), w(unsetFloat()) {}
    Vector4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    float& operator[](int i) { return (&x)[i]; }
    float operator[](int i) const { return (&x)[i]; }
    const float* data() const { return &x; }
};

static_assert(sizeof(Vector4) == 16);

struct Matrix4 {
    float m[16];

    Matrix4(); // unset: every element the NaN pattern

    float& operator()(int row, int column) { return m[4 * column + row]; }
    float operator()(int row, int column) const { return m[4 * column + row]; }
    const float* data() const { return m; }
};

static_assert(sizeof(Matrix4) == 64);

// Degrees to radians with the factor the show has always used.
constexpr double kDegreesToRadians = 0.017453292519943278;

Matrix4 identityMatrix();
Matrix4 translationMatrix(float x, float y, float z);
Matrix4 scaleMatrix(float x, float y, float z);

// A * B: applied to a column vector, B acts first.
Matrix4 operator*(const Matrix4& a, const Matrix4& b);
Vector4 operator*(const Matrix4& a, const Vector4& v);

// Right-handed rotation by `degrees` about the axis (x, y, z), which need not be unit length.
// (0, 0, 5) rotated by 90 degrees about (0, 1, 0) is (5, 0, 0).
Matrix4 axisAngleRotation(float x, float y, float z, float degrees);

// The perspective projection (vertical field of view in degrees). near not below far raises the
// assertion "(in_far > in_near) " and the matrix is computed anyway (infinite or NaN elements).
Matrix4 perspective(float fovyDegrees, float aspect, float zNear, float zFar);

// The look-at view matrix without checks: rows (S, -S.eye), (V, -V.eye), (-F, F.eye), (0, 0, 0, 1)
// with F = normalise(centre - eye), U = up / |up|, S = F x U (not normalised), V = S x F. Only x, y, z
// of the three vectors are read.
Matrix4 lookAtMatrix(const Vector4& eye, const Vector4& centre, const Vector4& up);

// The general inverse. A singular matrix (or one holding NaN) writes the warning
// "inverse: singular matrix" and gives the unset matrix.
Matrix4 inverse(const Matrix4& a);
// The transpose of the inverse (the normal matrix of a model matrix).
Matrix4 inverseTranspose(const Matrix4& a);
Matrix4 transpose(const Matrix4& a);
