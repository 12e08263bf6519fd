// The destruction scene's spot light: its record (position, target, up, field of view, near, far),
// the view and projection it casts its shadow map with, and the box of its frustum that the
// volumetric fog is drawn on.
#pragma once

#include "scenes/common/sceneMath.h"

#include <cstdint>

constexpr float kLightNear = 30.0f;
// The far plane never comes closer than this, even when light and target coincide.
constexpr float kLightMinFar = 30.000002f;

struct LightRecord {
    Vector4 position;
    Vector4 target;
    Vector4 up;
    float fovDegrees = 0.0f;
    float zNear = kLightNear;
    float zFar = kLightMinFar;
};

// position, target, up (0, 1, 0), the field of view, near 30 and far max(30.000002, |position - target|).
LightRecord makeLightRecord(float fovDegrees, const Vector4& target, const Vector4& position);

struct LightMatrices {
    Matrix4 view;
    Matrix4 projection;     // aspect 1
    Matrix4 viewProjection; // projection * view
    // Light space to world space (the inverse of view): the light's unit side, up and backward axes
    // as the first three columns, its position as the translation.
    Matrix4 box;
    // False when any element is not finite (a light at its target or straight above or below it) or
    // the field of view is not between 0 and 180 degrees:
    // nothing may be drawn with them.
    bool finite = false;
};

LightMatrices lightMatrices(const LightRecord& light);

// The eight corners of the frustum box in light space (x, y, z, w = 1 each): the near square at
// z = -near, the far one at z = -far, in front of the light as its projection expects. The 36
// indices give outward faces counter-clockwise seen from outside.
constexpr int kLightBoxIndexCount = 36;
void lightFrustumCorners(const LightRecord& light, float (&corners)[8][4]);
const uint32_t* lightFrustumIndices();
