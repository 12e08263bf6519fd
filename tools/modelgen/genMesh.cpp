#include "genMesh.h"

#include <algorithm>
#include <cmath>

float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float length(Vec3 a) { return std::sqrt(dot(a, a)); }
Vec3 normalize(Vec3 a) {
    const float l = length(a);
    return l > 0.0f ? a * (1.0f / l) : Vec3{0, 1, 0};
}

Quat axisAngle(Vec3 axis, float radians) {
    const Vec3 n = normalize(axis);
    const float s = std::sin(radians * 0.5f);
    return {n.x * s, n.y * s, n.z * s, std::cos(radians * 0.5f)};
}

Quat operator*(Quat a, Quat b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

Vec3 rotate(Quat q, Vec3 v) {
    const Vec3 u{q.x, q.y, q.z};
    const Vec3 t = cross(u, v) * 2.0f;
    return v + t * q.w + cross(u, t);
}

uint32_t cGenMesh::addVertex(Vec3 position, Vec3 normal, Vec2 uv) {
    m_positions.push_back(position);
    m_normals.push_back(normal);
    m_uvs.push_back(uv);
    return static_cast<uint32_t>(m_positions.size() - 1);
}

void cGenMesh::addTriangle(uint32_t a, uint32_t b, uint32_t c) {
    m_triangles.push_back({a, b, c});
    m_groups.push_back(m_group);
}

void cGenMesh::addQuad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec2 uvScale) {
    const Vec3 n = normalize(cross(b - a, d - a));
    const uint32_t i0 = addVertex(a, n, {0, 0});
    const uint32_t i1 = addVertex(b, n, {uvScale.u, 0});
    const uint32_t i2 = addVertex(c, n, {uvScale.u, uvScale.v});
    const uint32_t i3 = addVertex(d, n, {0, uvScale.v});
    addTriangle(i0, i1, i2);
    addTriangle(i0, i2, i3);
}

void cGenMesh::append(const cGenMesh& other) {
    const auto base = static_cast<uint32_t>(m_positions.size());
    m_positions.insert(m_positions.end(), other.m_positions.begin(), other.m_positions.end());
    m_normals.insert(m_normals.end(), other.m_normals.begin(), other.m_normals.end());
    m_uvs.insert(m_uvs.end(), other.m_uvs.begin(), other.m_uvs.end());
    for (const auto& t : other.m_triangles) {
        m_triangles.push_back({t[0] + base, t[1] + base, t[2] + base});
    }
    m_groups.insert(m_groups.end(), other.m_triangles.size(), m_group);
}

void cGenMesh::translate(Vec3 offset) {
    for (Vec3& p : m_positions) {
        p = p + offset;
    }
}

void cGenMesh::rotateBy(Quat q) {
    for (size_t i = 0; i < m_positions.size(); ++i) {
        m_positions[i] = rotate(q, m_positions[i]);
        m_normals[i] = rotate(q, m_normals[i]);
    }
}

void cGenMesh::flip() {
    for (auto& t : m_triangles) {
        std::swap(t[1], t[2]);
    }
    for (Vec3& n : m_normals) {
        n = -n;
    }
}

Vec3 cGenMesh::centre() const {
    if (m_positions.empty()) {
        return {};
    }
    Vec3 lo = m_positions[0];
    Vec3 hi = m_positions[0];
    for (const Vec3& p : m_positions) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    return (lo + hi) * 0.5f;
}

float cGenRandom::uniform() {
    m_state ^= m_state << 13;
    m_state ^= m_state >> 17;
    m_state ^= m_state << 5;
    return static_cast<float>(m_state >> 8) / 16777216.0f;
}

Vec3 cGenRandom::unitVector() {
    const float z = range(-1.0f, 1.0f);
    const float a = range(0.0f, 6.2831853f);
    const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
    return {r * std::cos(a), r * std::sin(a), z};
}
