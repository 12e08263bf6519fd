// Which part of each cube-map face the fisheye picture samples. The fisheye of width v shows rays out
// to v radians from the view axis (more in the corners): the faces to the sides, above and below are
// often only partly seen, so the scene draws each face only inside the rectangle its rays land in
// (through a scissor), and not at all when none do. The picture is the same; the work is less.
#pragma once

#include "scenes/common/sceneMath.h"

#include <cstdint>
#include <vector>

struct SceneCamera;

struct FaceRect {
    bool any = true; // some ray lands in the face
    int32_t x = 0, y = 0, width = 0, height = 0;
};

class cFisheyeCoverage {
public:
    // The rays of a grid over the fisheye picture (width x height pixels of the viewport) for this
    // camera and view width, the way the fisheye program casts them.
    void setRays(const SceneCamera& camera, float viewWidth, int32_t width, int32_t height);
    bool hasRays() const { return !m_rays.empty(); }

    // The rectangle, in pixels of a face of faceSize, holding every ray that lands in the face drawn
    // with this view-projection, widened by the grid's spacing and the lookup's filter. The whole face
    // when no rays were set.
    FaceRect rectFor(const Matrix4& faceViewProjection, int32_t faceSize) const;

private:
    Vector4 m_eye;
    std::vector<Vector4> m_rays; // world-space directions
    float m_margin = 0.0f;       // in face NDC
};
