// The parts of the cube-map faces the fisheye picture samples.
#include "scenes/destruction/fisheyeCoverage.h"

#include "scenes/common/sceneCamera.h"

#include <algorithm>
#include <cmath>

namespace {

// Grid of rays across the picture: fine enough that the widened rectangle holds everything between.
constexpr int kColumns = 96;
constexpr int kRows = 48;
// Texels added on every side for the cube map's bilinear lookup (and rounding).
constexpr int32_t kFilterTexels = 3;

} // namespace

void cFisheyeCoverage::setRays(const SceneCamera& camera, float viewWidth, int32_t width, int32_t height) {
    m_rays.clear();
    if (width <= 0 || height <= 0 || !std::isfinite(viewWidth)) {
        return;
    }
    m_eye = camera.eye;
    const Matrix4 view = lookAtMatrix(camera.eye, camera.centre, camera.up);
    // View-space directions go back to the world through the view's 3 x 3 part, inverted: the rows
    // of the look-at are not unit length, so the general inverse rather than a transpose.
    Matrix4 rotation = view;
    rotation(0, 3) = rotation(1, 3) = rotation(2, 3) = 0.0f;
    // A camera that cannot be inverted (eye at its centre) draws every face whole, as without rays.
    for (const float v : rotation.m) {
        if (!std::isfinite(v)) {
            return;
        }
    }
    const Matrix4 toWorld = inverse(rotation);
    if (!std::isfinite(toWorld.m[0])) {
        return;
    }
    const float aspect = static_cast<float>(height) / static_cast<float>(width);
    m_rays.reserve(static_cast<size_t>((kColumns + 1) * (kRows + 1)));
    for (int row = 0; row <= kRows; ++row) {
        for (int column = 0; column <= kColumns; ++column) {
            const float px = static_cast<float>(column) / kColumns * 2.0f - 1.0f;
            const float py = (static_cast<float>(row) / kRows * 2.0f - 1.0f) * aspect;
            const float r = std::sqrt(px * px + py * py);
            const float theta = r * viewWidth;
            const float ax = r > 0.0f ? px / r : 0.0f;
            const float ay = r > 0.0f ? py / r : 0.0f;
            const Vector4 ray(ax * std::sin(theta), ay * std::sin(theta), -std::cos(theta), 0.0f);
            m_rays.push_back(toWorld * ray);
        }
    }
    // Neighbouring rays are at most this far apart in angle; a face's NDC stretches an angle by at
    // most 2 (at its edges), and a little more for the diagonal.
    const float spacing = viewWidth * 2.0f / kColumns;
    m_margin = spacing * 2.0f * 1.5f;
}

FaceRect cFisheyeCoverage::rectFor(const Matrix4& faceViewProjection, int32_t faceSize) const {
    FaceRect rect;
    rect.width = faceSize;
    rect.height = faceSize;
    if (m_rays.empty()) {
        return rect;
    }
    float minX = 2.0f, minY = 2.0f, maxX = -2.0f, maxY = -2.0f;
    for (const Vector4& ray : m_rays) {
        const Vector4 point(m_eye.x + ray.x, m_eye.y + ray.y, m_eye.z + ray.z, 1.0f);
        const Vector4 clip = faceViewProjection * point;
        if (!(clip.w > 0.0f)) {
            continue;
        }
        const float x = clip.x / clip.w;
        const float y = clip.y / clip.w;
        // Rays just beyond the face's edge still widen it: the lookup filters across the edge.
        const float limit = 1.0f + m_margin;
        if (x < -limit || x > limit || y < -limit || y > limit) {
            continue;
        }
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    if (minX > maxX) {
        rect.any = false;
        rect.width = rect.height = 0;
        return rect;
    }
    const auto toPixel = [&](float ndc, float widen) {
        const float pixel = (ndc + widen + 1.0f) * 0.5f * static_cast<float>(faceSize);
        return static_cast<int32_t>(std::floor(pixel));
    };
    const int32_t x0 = std::clamp(toPixel(minX, -m_margin) - kFilterTexels, 0, faceSize);
    const int32_t y0 = std::clamp(toPixel(minY, -m_margin) - kFilterTexels, 0, faceSize);
    const int32_t x1 = std::clamp(toPixel(maxX, m_margin) + 1 + kFilterTexels, 0, faceSize);
    const int32_t y1 = std::clamp(toPixel(maxY, m_margin) + 1 + kFilterTexels, 0, faceSize);
    rect.x = x0;
    rect.y = y0;
    rect.width = x1 - x0;
    rect.height = y1 - y0;
    rect.any = rect.width > 0 && rect.height > 0;
    return rect;
}
