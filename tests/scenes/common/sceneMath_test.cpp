// The scene helpers' matrix math and the kaleidoscope table, on tables of cases.
#include "scenes/common/kaleidoscopeTable.h"
#include "scenes/common/sceneCamera.h"
#include "scenes/common/sceneMath.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <random>

namespace {

// Elements are stored column-major, so index i is row i % 4 and column i / 4. For example, index
// 14 is reported as row 2, column 3.
void expectNear(const Matrix4& actual, const Matrix4& expected, float tolerance) {
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(actual.m[i], expected.m[i], tolerance) << "element " << i << " (row " << i % 4 << ", column "
                                                           << i / 4 << ")";
    }
}

// Compares raw bit patterns instead of float values, because a NaN never compares equal to itself.
// This also checks the exact payload, not just any NaN.
void expectAllUnset(const float* values, int count) {
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(std::bit_cast<uint32_t>(values[i]), 0x7F800001u) << "element " << i;
    }
}

// Cofactor expansion along row 0 of the upper-left 3×3 block. The fourth row and column are
// ignored, so a reflection gives -1 and a rotation gives +1.
float determinant3(const Matrix4& a) {
    return a(0, 0) * (a(1, 1) * a(2, 2) - a(1, 2) * a(2, 1)) - a(0, 1) * (a(1, 0) * a(2, 2) - a(1, 2) * a(2, 0)) +
           a(0, 2) * (a(1, 0) * a(2, 1) - a(1, 1) * a(2, 0));
}

TEST(SceneMath, UnsetMatricesVectorsAndCamerasHoldTheNanPattern) {
    const Matrix4 matrix;
    expectAllUnset(matrix.m, 16);
    const Vector4 vector;
    expectAllUnset(vector.data(), 4);
    const SceneCamera camera;
    expectAllUnset(camera.view.m, 16);
    expectAllUnset(camera.projection.m, 16);
    expectAllUnset(camera.viewProjection.m, 16);
    expectAllUnset(camera.eye.data(), 4);
    expectAllUnset(camera.centre.data(), 4);
    expectAllUnset(camera.up.data(), 4);
    // Adding the three flags gives a nonzero total if any one of them is set.
    EXPECT_EQ(camera.viewValid + camera.projectionValid + camera.viewProjectionValid, 0);
    // Identity really overwrites every element.
    expectNear(identityMatrix(), translationMatrix(0, 0, 0), 0.0f);
}

TEST(SceneMath, AxisAngleRotationOfAPoint) {
    struct Case {
        const char* what;
        float axis[3];
        float degrees;
        Vector4 point;
        Vector4 expected;
    };
    // The unnormalised-axis cases check that the axis is normalised before use. A 120 degree turn
    // about (1, 1, 1) cycles x to y to z, so (1, 0, 0) lands on (0, 1, 0).
    const Case kCases[] = {
        {"90 about y", {0, 1, 0}, 90, {0, 0, 5, 1}, {5, 0, 0, 1}},
        {"90 about an unnormalised y", {0, 7.5f, 0}, 90, {0, 0, 5, 1}, {5, 0, 0, 1}},
        {"90 about z", {0, 0, 1}, 90, {1, 0, 0, 1}, {0, 1, 0, 1}},
        {"-90 about x", {2, 0, 0}, -90, {0, 1, 0, 1}, {0, 0, -1, 1}},
        {"120 about the diagonal", {1, 1, 1}, 120, {1, 0, 0, 1}, {0, 1, 0, 1}},
        {"0 degrees", {0.3f, 0.2f, 0.9f}, 0, {1, 2, 3, 1}, {1, 2, 3, 1}},
        {"w stays (a direction)", {0, 1, 0}, 180, {1, 2, 3, 0}, {-1, 2, -3, 0}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        // The matrix multiplies the point as a column vector. With w = 0, the 180 degree case
        // shows that a direction is turned but never translated.
        const Vector4 rotated = axisAngleRotation(c.axis[0], c.axis[1], c.axis[2], c.degrees) * c.point;
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(rotated[i], c.expected[i], 1e-5f) << "component " << i;
        }
    }
    // No translation, (3, 3) = 1.
    const Matrix4 r = axisAngleRotation(0.33f, 0.29f, 0.43f, 37.0f);
    // In column-major order, m[12..14] hold the translation column and m[15] is element (3, 3).
    EXPECT_EQ(r.m[12], 0.0f);
    EXPECT_EQ(r.m[13], 0.0f);
    EXPECT_EQ(r.m[14], 0.0f);
    EXPECT_EQ(r.m[15], 1.0f);
}

TEST(SceneMath, PerspectiveElements) {
    struct Case {
        float fovy, aspect, zNear, zFar;
        float f; // 1 / tan(fovy / 2)
    };
    // The last field is the f = 1 / tan(fovy / 2) of each case. For fovy 90, tan(45°) = 1, so f =
    // 1. For fovy 60, 1 / tan(30°) = 1.7320508.
    const Case kCases[] = {{90, 2, 1, 3, 1.0f}, {60, 1.5f, 0.1f, 150, 1.7320508f}, {125, 1280.0f / 544, 1, 256, 0.5205670f}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.fovy);
        Matrix4 expected;
        for (float& e : expected.m) {
            e = 0.0f;
        }
        expected(0, 0) = c.f / c.aspect;
        expected(1, 1) = c.f;
        expected(2, 2) = (c.zNear + c.zFar) / (c.zNear - c.zFar);
        expected(2, 3) = 2 * c.zFar * c.zNear / (c.zNear - c.zFar);
        expected(3, 2) = -1;
        expectNear(perspective(c.fovy, c.aspect, c.zNear, c.zFar), expected, 1e-5f);
    }
    // Element order is column-major: (2, 3) is index 14, (3, 2) index 11.
    const Matrix4 p = perspective(90, 2, 1, 3);
    // With near 1 and far 3, element (2, 3) = 2·3·1 / (1 − 3) = −3 and sits at index 14. Element
    // (3, 2) = −1 sits at index 11.
    EXPECT_FLOAT_EQ(p.m[14], -3.0f);
    EXPECT_FLOAT_EQ(p.m[11], -1.0f);
}

TEST(SceneMath, LookAtTakesTheEyeToTheOriginAndTheCentreDownMinusZ) {
    const Vector4 eye(3, 4, 5, 1);
    const Vector4 centre(3, 4, -5, 1);
    // The up vector has length 2, so it must be normalised. The centre is 10 units down −z from
    // the eye, which is why it maps to (0, 0, −10).
    const Matrix4 view = lookAtMatrix(eye, centre, Vector4(0, 2, 0, 0));
    const Vector4 e = view * eye;
    const Vector4 c = view * centre;
    const float expectedE[4] = {0, 0, 0, 1};
    const float expectedC[4] = {0, 0, -10, 1};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(e[i], expectedE[i], 1e-5f);
        EXPECT_NEAR(c[i], expectedC[i], 1e-5f);
    }
}

TEST(SceneMath, InverseOfRandomAffineMatricesGivesIdentity) {
    // A fixed seed makes all 50 rounds repeat the same matrices on every run.
    std::mt19937 random(20140324);
    std::uniform_real_distribution<float> value(-10.0f, 10.0f);
    std::uniform_real_distribution<float> scale(0.1f, 4.0f);
    for (int round = 0; round < 50; ++round) {
        SCOPED_TRACE(round);
        // Angles span −360 to 360 degrees. Scales start at 0.1, so every matrix stays far from
        // singular.
        const Matrix4 m = translationMatrix(value(random), value(random), value(random)) *
                          axisAngleRotation(value(random), value(random), value(random), value(random) * 36) *
                          scaleMatrix(scale(random), scale(random), scale(random));
        // Both products are checked, so the inverse is shown to work on the left and on the right.
        expectNear(inverse(m) * m, identityMatrix(), 1e-5f);
        expectNear(m * inverse(m), identityMatrix(), 1e-5f);
    }
    // A general (projective) matrix too: the perspective.
    const Matrix4 p = perspective(75, 1.6f, 1, 1000);
    expectNear(inverse(p) * p, identityMatrix(), 1e-5f);
}

TEST(SceneMath, InverseTransposeOfAScaleAndASingularMatrix) {
    // The inverse scale is diag(0.5, 0.25, 2). The inverse translation is −0.5·1 = −0.5 in column
    // 3, and transposing moves it to element (3, 0).
    const Matrix4 it = inverseTranspose(translationMatrix(1, 2, 3) * scaleMatrix(2, 4, 0.5f));
    EXPECT_FLOAT_EQ(it(0, 0), 0.5f);
    EXPECT_FLOAT_EQ(it(1, 1), 0.25f);
    EXPECT_FLOAT_EQ(it(2, 2), 2.0f);
    EXPECT_FLOAT_EQ(it(3, 0), -0.5f); // the translation moves to the bottom row
    // Stderr is captured so the singular-matrix warning can be compared line for line. The result
    // should then hold the unset pattern everywhere.
    testing::internal::CaptureStderr();
    const Matrix4 singular = inverse(scaleMatrix(1, 0, 1));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "# warn: inverse: singular matrix\n");
    expectAllUnset(singular.m, 16);
}

TEST(KaleidoscopeTable, SixteenMirrorsWithTheirParity) {
    const KaleidoscopeTable& table = kaleidoscopeTable();
    // Both calls return the same address, which shows that a single shared table is kept.
    EXPECT_EQ(&table, &kaleidoscopeTable()); // built once
    // A parity of 1 means determinant +1, so the winding is kept. A parity of 0 means determinant
    // −1, so the winding flips.
    const int32_t kParity[16] = {1, 0, 0, 1, 0, 1, 0, 1, 0, 1, 1, 0, 1, 0, 1, 0};
    const Matrix4 zMirror = reflectionMatrix(0, 0, 1);
    expectNear(table.mirrors[0], identityMatrix(), 0.0f);
    expectNear(table.mirrors[1], reflectionMatrix(0, 1, 0), 1e-6f);
    for (int k = 0; k < 16; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(table.parity[k], kParity[k]);
        // An orthogonal matrix whose determinant says whether the winding flips.
        expectNear(table.mirrors[k] * transpose(table.mirrors[k]), identityMatrix(), 1e-6f);
        EXPECT_NEAR(determinant3(table.mirrors[k]), table.parity[k] ? 1.0f : -1.0f, 1e-6f);
        // Entries 8 to 15 repeat entries 0 to 7, each followed by a reflection through z.
        if (k >= 8) {
            expectNear(table.mirrors[k], zMirror * table.mirrors[k - 8], 1e-6f);
        }
    }
    // Sixteen different copies: the images of a point inside the cell are all distinct.
    const Vector4 point(0.9f, 0.2f, 0.4f, 1.0f);
    for (int a = 0; a < 16; ++a) {
        for (int b = a + 1; b < 16; ++b) {
            const Vector4 pa = table.mirrors[a] * point;
            const Vector4 pb = table.mirrors[b] * point;
            // The sum of absolute coordinate differences must exceed 1e-3 for every one of the 120
            // pairs.
            EXPECT_GT(std::fabs(pa.x - pb.x) + std::fabs(pa.y - pb.y) + std::fabs(pa.z - pb.z), 1e-3f)
                << a << " and " << b;
        }
    }
}

} // namespace
