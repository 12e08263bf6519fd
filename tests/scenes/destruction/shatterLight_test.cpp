// The destruction scene's spot light: the far plane's minimum, matrices that are finite only for a
// light that can be looked through, the frustum box that is exactly the light's clip volume with
// outward faces, and the box matrix that undoes the light's view.
#include "scenes/destruction/shatterLight.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

Vector4 point(float x, float y, float z) {
    return Vector4(x, y, z, 1.0f);
}

TEST(ShatterLight, TheFarPlaneIsTheDistanceToTheTargetButNeverCloserThanItsMinimum) {
    struct Case {
        Vector4 position;
        float far;
    };
    const Case cases[] = {
        {point(3, 4, 5), 30.000002f},  // at its target
        {point(3, 14, 5), 30.000002f}, // 10 away
        {point(3, 4, 45), 40.0f},      // 40 away
        {point(3, 4 + 60, 5 + 80), 100.0f},
    };
    for (const Case& c : cases) {
        const LightRecord light = makeLightRecord(35.0f, point(3, 4, 5), c.position);
        EXPECT_FLOAT_EQ(light.zFar, c.far);
        EXPECT_FLOAT_EQ(light.zNear, 30.0f);
        EXPECT_EQ(light.up.y, 1.0f);
    }
}

TEST(ShatterLight, MatricesAreFiniteOnlyForALightThatCanBeLookedThrough) {
    struct Case {
        const char* what;
        float fov;
        Vector4 position;
        bool finite;
    };
    const Case cases[] = {
        {"aimed across", 40.0f, point(90, 30, 0), true},
        {"at its target", 40.0f, point(0, 0, 0), false},
        {"straight above", 40.0f, point(0, 50, 0), false},
        {"field of view 0", 0.0f, point(90, 30, 0), false},
        {"field of view 180", 180.0f, point(90, 30, 0), false},
        {"field of view below 0", -40.0f, point(90, 30, 0), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(lightMatrices(makeLightRecord(c.fov, point(0, 0, 0), c.position)).finite, c.finite);
    }
}

TEST(ShatterLight, TheBoxIsTheLightsClipVolumeWithOutwardFacesAndItsMatrixUndoesTheView) {
    const LightRecord light = makeLightRecord(38.0f, point(-12, 0, 3), point(80, 30, -20));
    const LightMatrices m = lightMatrices(light);
    ASSERT_TRUE(m.finite);
    float corners[8][4];
    lightFrustumCorners(light, corners);
    // The light's projection sends the corners to the corners of its clip volume: near square at
    // z = -1, far square at z = +1.
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        const Vector4 clip =
            m.projection * Vector4(corners[i][0], corners[i][1], corners[i][2], corners[i][3]);
        EXPECT_NEAR(clip.x / clip.w, (i % 4 == 1 || i % 4 == 2) ? 1.0f : -1.0f, 1e-4f);
        EXPECT_NEAR(clip.y / clip.w, (i % 4 >= 2) ? 1.0f : -1.0f, 1e-4f);
        EXPECT_NEAR(clip.z / clip.w, i < 4 ? -1.0f : 1.0f, 1e-4f);
    }
    // Counter-clockwise seen from outside: each triangle's normal points away from the box's middle.
    float middle[3] = {0, 0, 0};
    for (const auto& c : corners) {
        for (int k = 0; k < 3; ++k) {
            middle[k] += c[k] / 8.0f;
        }
    }
    const uint32_t* indices = lightFrustumIndices();
    for (int t = 0; t < kLightBoxIndexCount / 3; ++t) {
        SCOPED_TRACE(t);
        const float* a = corners[indices[3 * t]];
        const float* b = corners[indices[3 * t + 1]];
        const float* c = corners[indices[3 * t + 2]];
        const float u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
        const float v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
        const float n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
        const float out[3] = {a[0] - middle[0], a[1] - middle[1], a[2] - middle[2]};
        EXPECT_GT(n[0] * out[0] + n[1] * out[1] + n[2] * out[2], 0.0f);
    }
    // The box matrix takes light space back to the world: unit axes, the light's position, the view's
    // inverse.
    const Matrix4 round = m.view * m.box;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            EXPECT_NEAR(round(r, c), r == c ? 1.0f : 0.0f, 1e-5f) << r << ", " << c;
        }
    }
    for (int axis = 0; axis < 3; ++axis) {
        const float length = std::sqrt(m.box(0, axis) * m.box(0, axis) + m.box(1, axis) * m.box(1, axis) +
                                       m.box(2, axis) * m.box(2, axis));
        EXPECT_NEAR(length, 1.0f, 1e-5f);
    }
    EXPECT_FLOAT_EQ(m.box(0, 3), 80.0f);
    EXPECT_FLOAT_EQ(m.box(1, 3), 30.0f);
    EXPECT_FLOAT_EQ(m.box(2, 3), -20.0f);
    // And the far corners' middle lies on the way to the target.
    const Vector4 farMiddle = m.box * Vector4(0, 0, -light.zFar, 1);
    EXPECT_NEAR(farMiddle.x, -12.0f, 1e-3f);
    EXPECT_NEAR(farMiddle.z, 3.0f, 1e-3f);
}

} // namespace
