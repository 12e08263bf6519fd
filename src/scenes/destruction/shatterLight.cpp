// The destruction scene's spot light: record, matrices and frustum box.
#include "scenes/destruction/shatterLight.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

float length3(const Vector4& a, const Vector4& b) {
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    const float dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

bool allFinite(const Matrix4& m) {
    return std::all_of(std::begin(m.m), std::end(m.m), [](float v) { return std::isfinite(v); });
}

} // namespace

LightRecord makeLightRecord(float fovDegrees, const Vector4& target, const Vector4& position) {
    LightRecord light;
    light.position = Vector4(position.x, position.y, position.z, 1.0f);
    light.target = Vector4(target.x, target.y, target.z, 1.0f);
    light.up = Vector4(0.0f, 1.0f, 0.0f, 0.0f);
    light.fovDegrees = fovDegrees;
    light.zNear = kLightNear;
    // std::max keeps the minimum when the distance is NaN.
    light.zFar = std::max(kLightMinFar, length3(position, target));
    return light;
}

LightMatrices lightMatrices(const LightRecord& light) {
    LightMatrices out;
    // The look-at's side and up rows are as long as the sine of the angle between the light's direction
    // and its up vector; made unit length, the view is rigid, so the shadow map, the frustum box and
    // the fog's steps all measure the same space.
    out.view = lookAtMatrix(light.position, light.target, light.up);
    for (int row = 0; row < 2; ++row) {
        const float length =
            std::sqrt(out.view(row, 0) * out.view(row, 0) + out.view(row, 1) * out.view(row, 1) +
                      out.view(row, 2) * out.view(row, 2));
        for (int column = 0; column < 4; ++column) {
            out.view(row, column) /= length;
        }
    }
    out.projection = perspective(light.fovDegrees, 1.0f, light.zNear, light.zFar);
    out.viewProjection = out.projection * out.view;
    // The view's rows are the side, up and backward axes: as columns, with the light's position as
    // the translation, they take light space back to the world.
    out.box = identityMatrix();
    for (int axis = 0; axis < 3; ++axis) {
        for (int component = 0; component < 3; ++component) {
            out.box(component, axis) = out.view(axis, component);
        }
    }
    out.box(0, 3) = light.position.x;
    out.box(1, 3) = light.position.y;
    out.box(2, 3) = light.position.z;
    // A field of view of 180 or more (or none) has no frustum to draw, even where tan stays finite.
    const bool openable = light.fovDegrees > 0.0f && light.fovDegrees < 180.0f;
    out.finite = openable && allFinite(out.view) && allFinite(out.projection) && allFinite(out.box);
    return out;
}

void lightFrustumCorners(const LightRecord& light, float (&corners)[8][4]) {
    const float t = static_cast<float>(std::tan(light.fovDegrees / 2.0 * kDegreesToRadians));
    const float n = light.zNear;
    const float f = light.zFar;
    const float xy[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (int i = 0; i < 4; ++i) {
        corners[i][0] = xy[i][0] * n * t;
        corners[i][1] = xy[i][1] * n * t;
        corners[i][2] = -n;
        corners[i][3] = 1.0f;
        corners[4 + i][0] = xy[i][0] * f * t;
        corners[4 + i][1] = xy[i][1] * f * t;
        corners[4 + i][2] = -f;
        corners[4 + i][3] = 1.0f;
    }
}

const uint32_t* lightFrustumIndices() {
    static const uint32_t indices[kLightBoxIndexCount] = {0, 1, 2, 0, 2, 3, 1, 5, 6, 1, 6, 2,
                                                          3, 2, 6, 3, 6, 7, 4, 7, 6, 4, 6, 5,
                                                          1, 0, 4, 1, 4, 5, 0, 3, 7, 0, 7, 4};
    return indices;
}
