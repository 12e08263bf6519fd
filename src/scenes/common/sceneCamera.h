// The scenes' look-at camera: eye, centre and up with a perspective projection, and the view,
// projection and view-projection matrices cached behind three flags. Built on the stack each frame.
// Writing any input through the setters (or calling markStale after writing the fields) clears the
// three flags, so the next request computes afresh.
#pragma once

#include "scenes/common/sceneMath.h"

#include <cstdint>

struct SceneCamera {
    Matrix4 view;
    Matrix4 projection;
    Matrix4 viewProjection;
    Vector4 eye;
    Vector4 centre;
    Vector4 up; // need not be unit length or perpendicular to the view direction
    float fovy = unsetFloat(); // vertical field of view, degrees
    float aspect = unsetFloat();
    float zNear = unsetFloat();
    float zFar = unsetFloat();
    uint8_t viewValid = 0;
    uint8_t projectionValid = 0;
    uint8_t viewProjectionValid = 0;

    void markStale() { viewValid = projectionValid = viewProjectionValid = 0; }
    void setEye(const Vector4& value) { eye = value; markStale(); }
    void setCentre(const Vector4& value) { centre = value; markStale(); }
    void setUp(const Vector4& value) { up = value; markStale(); }
    void setProjection(float fovyDegrees, float aspectRatio, float nearClip, float farClip) {
        fovy = fovyDegrees;
        aspect = aspectRatio;
        zNear = nearClip;
        zFar = farClip;
        markStale();
    }
};

// The view matrix, computed when viewValid is clear. A NaN in eye, centre or up raises
// "(!vmx_isnan(&_eye[i])) ", "(!vmx_isnan(&_ctr[i])) " or "(!vmx_isnan(&_up[i])) "; eye equal to
// centre writes the warning "lookat: eye == ctr" (the matrix then holds NaN). Both go on.
const Matrix4& lookAt(SceneCamera& camera);

// projection * view, computing the projection (when projectionValid is clear) and the view as needed.
const Matrix4& viewProjection(SceneCamera& camera);
