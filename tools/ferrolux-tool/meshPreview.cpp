#include "meshPreview.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace {

using V3 = std::array<float, 3>;

V3 sub(V3 a, V3 b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
float dot3(V3 a, V3 b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
V3 cross3(V3 a, V3 b) { return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]}; }
V3 unit(V3 a) {
    const float l = std::sqrt(dot3(a, a));
    return l > 0.0f ? V3{a[0] / l, a[1] / l, a[2] / l} : V3{0, 0, 1};
}

} // namespace

void previewBounds(const PreviewMesh& mesh, float bounds[6]) {
    for (int k = 0; k < 3; ++k) {
        bounds[k] = std::numeric_limits<float>::max();
        bounds[3 + k] = std::numeric_limits<float>::lowest();
    }
    for (size_t i = 0; i + 2 < mesh.positions.size(); i += 3) {
        for (int k = 0; k < 3; ++k) {
            bounds[k] = std::min(bounds[k], mesh.positions[i + k]);
            bounds[3 + k] = std::max(bounds[3 + k], mesh.positions[i + k]);
        }
    }
    if (mesh.positions.size() < 3) {
        std::fill(bounds, bounds + 6, 0.0f);
    }
}

void drawPreview(const PreviewMesh& mesh, const float b[6], cRgbImage& picture, int x0, int width) {
    const int height = picture.height();
    const V3 centre{(b[0] + b[3]) * 0.5f, (b[1] + b[4]) * 0.5f, (b[2] + b[5]) * 0.5f};
    const float radius = std::max(1e-3f, 0.5f * std::sqrt((b[3] - b[0]) * (b[3] - b[0]) + (b[4] - b[1]) * (b[4] - b[1]) +
                                                            (b[5] - b[2]) * (b[5] - b[2])));
    // Camera: from the front, a little to the right and above, far enough to hold the bounding sphere.
    const V3 forward = unit({-0.45f, -0.35f, -1.0f});
    const V3 right = unit(cross3(forward, {0, 1, 0}));
    const V3 up = cross3(right, forward);
    const float focal = 1.6f; // about 64 degrees vertically
    const float distance = radius * 2.0f;
    const V3 eye{centre[0] - forward[0] * distance, centre[1] - forward[1] * distance, centre[2] - forward[2] * distance};
    const V3 light = unit({0.5f, 0.8f, 0.6f});
    const float scale = 0.5f * static_cast<float>(std::min(width, height));

    std::vector<float> depth(static_cast<size_t>(width) * height, std::numeric_limits<float>::max());
    struct Projected {
        float x, y, z;
    };
    const auto project = [&](size_t v) {
        const V3 p = sub({mesh.positions[3 * v], mesh.positions[3 * v + 1], mesh.positions[3 * v + 2]}, eye);
        const float z = std::max(1e-4f, dot3(p, forward));
        return Projected{width * 0.5f + dot3(p, right) / z * focal * scale,
                         height * 0.5f - dot3(p, up) / z * focal * scale, z};
    };
    const size_t vertices = mesh.positions.size() / 3;
    for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        const uint32_t i[3] = {mesh.indices[t], mesh.indices[t + 1], mesh.indices[t + 2]};
        if (i[0] >= vertices || i[1] >= vertices || i[2] >= vertices) {
            continue;
        }
        const Projected p[3] = {project(i[0]), project(i[1]), project(i[2])};
        // Shade by the mean vertex normal: lit violet with a white highlight, or dark red from behind.
        V3 n{0, 0, 0};
        if (mesh.normals.size() == mesh.positions.size()) {
            for (const uint32_t v : i) {
                n = {n[0] + mesh.normals[3 * v], n[1] + mesh.normals[3 * v + 1], n[2] + mesh.normals[3 * v + 2]};
            }
        }
        n = unit(n);
        const bool back = dot3(n, forward) > 0.0f;
        Rgb colour;
        if (back) {
            colour = Rgb{90, 12, 16};
        } else {
            const float diffuse = std::max(0.0f, dot3(n, light));
            const V3 half = unit({light[0] - forward[0], light[1] - forward[1], light[2] - forward[2]});
            const float highlight = std::pow(std::max(0.0f, dot3(n, half)), 24.0f);
            const auto channel = [&](float base) {
                return static_cast<uint8_t>(std::clamp((0.12f + 0.88f * diffuse) * base + highlight * 255.0f, 0.0f, 255.0f));
            };
            colour = Rgb{channel(121), channel(85), channel(255)};
        }
        const float area = (p[1].x - p[0].x) * (p[2].y - p[0].y) - (p[2].x - p[0].x) * (p[1].y - p[0].y);
        if (std::abs(area) < 1e-8f) {
            continue;
        }
        const int minX = std::max(0, static_cast<int>(std::floor(std::min({p[0].x, p[1].x, p[2].x}))));
        const int maxX = std::min(width - 1, static_cast<int>(std::ceil(std::max({p[0].x, p[1].x, p[2].x}))));
        const int minY = std::max(0, static_cast<int>(std::floor(std::min({p[0].y, p[1].y, p[2].y}))));
        const int maxY = std::min(height - 1, static_cast<int>(std::ceil(std::max({p[0].y, p[1].y, p[2].y}))));
        for (int y = minY; y <= maxY; ++y) {
            for (int x = minX; x <= maxX; ++x) {
                const float px = static_cast<float>(x) + 0.5f;
                const float py = static_cast<float>(y) + 0.5f;
                const float w0 = ((p[1].x - px) * (p[2].y - py) - (p[2].x - px) * (p[1].y - py)) / area;
                const float w1 = ((p[2].x - px) * (p[0].y - py) - (p[0].x - px) * (p[2].y - py)) / area;
                const float w2 = 1.0f - w0 - w1;
                if (w0 < 0.0f || w1 < 0.0f || w2 < 0.0f) {
                    continue;
                }
                // 1/z is what varies linearly across the screen.
                const float z = 1.0f / (w0 / p[0].z + w1 / p[1].z + w2 / p[2].z);
                float& d = depth[static_cast<size_t>(y) * width + x];
                if (z < d) {
                    d = z;
                    picture.set(x0 + x, y, colour);
                }
            }
        }
    }
}
