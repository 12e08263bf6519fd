// Key search, interpolation and the node-matrix walk. Column-major matrices throughout; a node's
// world matrix is built by walking up its parents, each evaluated at the same time.
#include "mesh_files/sceneAnimation.h"

#include <algorithm>
#include <cmath>

KeyPair findKeys(const float* times, size_t count, float t) {
    KeyPair keys;
    if (count == 0) {
        return keys;
    }
    const size_t last = count - 1;
    size_t firstGreater = count;
    for (size_t k = 0; k < count; ++k) {
        if (times[k] > t) {
            firstGreater = k;
            break;
        }
    }
    keys.i = firstGreater == count ? last : (firstGreater == 0 ? 0 : firstGreater - 1);
    keys.j = std::min(keys.i + 1, last);
    const float span = times[keys.j] - times[keys.i];
    if (keys.i == keys.j || !(span > 0.0f)) {
        keys.f = 1.0f;
        return keys;
    }
    const float f = (t - times[keys.i]) / span;
    keys.f = std::isnan(f) ? 1.0f : std::clamp(f, 0.0f, 1.0f);
    return keys;
}

void slerp(const float* a, const float* b, float f, float* out) {
    if (f <= 0.0f) {
        std::copy(a, a + 4, out);
        return;
    }
    if (f >= 1.0f) {
        std::copy(b, b + 4, out);
        return;
    }
    float c = a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
    float sign = 1.0f;
    if (c < 0.0f) {
        sign = -1.0f;
        c = -c;
    }
    float wa = 1.0f - f;
    float wb = f;
    if (1.0f - c > 1e-6f) {
        const float theta = std::acos(std::min(c, 1.0f));
        const float s = std::sin(theta);
        wa = std::sin((1.0f - f) * theta) / s;
        wb = std::sin(f * theta) / s;
    }
    for (int k = 0; k < 4; ++k) {
        out[k] = wa * a[k] + wb * sign * b[k];
    }
}

Matrix4 identityTransform() {
    return Matrix4{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}

Matrix4 multiply(const Matrix4& a, const Matrix4& b) {
    Matrix4 m{};
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) {
                sum += a[k * 4 + r] * b[c * 4 + k];
            }
            m[c * 4 + r] = sum;
        }
    }
    return m;
}

Matrix4 composeTransform(const float* p, const float* s, const float* q) {
    const float x = q[0];
    const float y = q[1];
    const float z = q[2];
    const float w = q[3];
    const float rotation[3][3] = {
        {1.0f - 2.0f * (y * y + z * z), 2.0f * (x * y - w * z), 2.0f * (x * z + w * y)},
        {2.0f * (x * y + w * z), 1.0f - 2.0f * (x * x + z * z), 2.0f * (y * z - w * x)},
        {2.0f * (x * z - w * y), 2.0f * (y * z + w * x), 1.0f - 2.0f * (x * x + y * y)},
    };
    // scaling * rotation scales the rotation's rows; the translation fills the last column.
    Matrix4 m = identityTransform();
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            m[column * 4 + row] = s[row] * rotation[row][column];
        }
        m[12 + row] = p[row];
    }
    return m;
}

Matrix4 channelTransform(const SceneChannel& channel, float t, const Matrix4& rest) {
    if (!channel.isComplete()) {
        return rest;
    }
    const KeyPair k = findKeys(channel.times.data(), channel.times.size(), t);
    float p[3] = {0.0f, 0.0f, 0.0f};
    float s[3] = {1.0f, 1.0f, 1.0f};
    for (size_t c = 0; c < 3; ++c) {
        p[c] = channel.positions[3 * k.i + c] +
               k.f * (channel.positions[3 * k.j + c] - channel.positions[3 * k.i + c]);
        s[c] = channel.scalings[3 * k.i + c] +
               k.f * (channel.scalings[3 * k.j + c] - channel.scalings[3 * k.i + c]);
    }
    float q[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    slerp(&channel.rotations[4 * k.i], &channel.rotations[4 * k.j], k.f, q);
    return composeTransform(p, s, q);
}

Matrix4 localNodeMatrix(const cImportedScene& scene, size_t node, float t) {
    const Matrix4& rest = scene.nodeTransforms()[node];
    const int32_t link = scene.animationLinks()[node];
    if (link < 0 || static_cast<size_t>(link) >= scene.channels().size()) {
        return rest;
    }
    return channelTransform(scene.channels()[static_cast<size_t>(link)], t, rest);
}

void nodeMatrices(const cImportedScene& scene, const Matrix4& root, float t, std::vector<Matrix4>& out) {
    const size_t count = scene.nodes().size();
    out.assign(count, identityTransform());
    for (size_t node = 0; node < count; ++node) {
        Matrix4 world = localNodeMatrix(scene, node, t);
        // Parents always come before their children, so the walk ends.
        for (int32_t parent = scene.parents()[node]; parent >= 0;
             parent = scene.parents()[static_cast<size_t>(parent)]) {
            world = multiply(localNodeMatrix(scene, static_cast<size_t>(parent), t), world);
        }
        out[node] = multiply(root, world);
    }
}
