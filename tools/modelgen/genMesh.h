// The generator's triangle mesh: one normal and one texture coordinate per vertex, triangles that
// each belong to a group (an OBJ `g`), and the small vector and quaternion helpers the shapes use.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

struct Vec3 {
    float x = 0, y = 0, z = 0;
};

inline Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline Vec3 operator-(Vec3 a) { return {-a.x, -a.y, -a.z}; }
float dot(Vec3 a, Vec3 b);
Vec3 cross(Vec3 a, Vec3 b);
float length(Vec3 a);
// a / |a|, or (0, 1, 0) for a zero vector.
Vec3 normalize(Vec3 a);

// A rotation as a unit quaternion (x, y, z, w).
struct Quat {
    float x = 0, y = 0, z = 0, w = 1;
};
Quat axisAngle(Vec3 axis, float radians);
Quat operator*(Quat a, Quat b);
Vec3 rotate(Quat q, Vec3 v);

struct Vec2 {
    float u = 0, v = 0;
};

class cGenMesh {
public:
    // Appends a vertex and returns its index.
    uint32_t addVertex(Vec3 position, Vec3 normal, Vec2 uv);
    void addTriangle(uint32_t a, uint32_t b, uint32_t c);
    // A flat quad a, b, c, d counter-clockwise seen from the side its normal points to; texture
    // coordinates (0,0), (1,0), (1,1), (0,1) scaled by uvScale.
    void addQuad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec2 uvScale = {1, 1});
    // Appends another mesh; its triangles join the current group.
    void append(const cGenMesh& other);
    // New triangles belong to this group from now on (starts at 0).
    void setGroup(int32_t group) { m_group = group; }
    // Moves every vertex (normals unchanged).
    void translate(Vec3 offset);
    // Turns every vertex and normal.
    void rotateBy(Quat q);
    // Turns every triangle over: reversed winding and negated normals.
    void flip();

    Vec3 centre() const; // of the bounding box
    bool empty() const { return m_triangles.empty(); }

    const std::vector<Vec3>& positions() const { return m_positions; }
    const std::vector<Vec3>& normals() const { return m_normals; }
    const std::vector<Vec2>& uvs() const { return m_uvs; }
    const std::vector<std::array<uint32_t, 3>>& triangles() const { return m_triangles; }
    const std::vector<int32_t>& groups() const { return m_groups; } // one per triangle

private:
    std::vector<Vec3> m_positions;
    std::vector<Vec3> m_normals;
    std::vector<Vec2> m_uvs;
    std::vector<std::array<uint32_t, 3>> m_triangles;
    std::vector<int32_t> m_groups;
    int32_t m_group = 0;
};

// A small deterministic random sequence, so the shapes come out the same on every run.
class cGenRandom {
public:
    explicit cGenRandom(uint32_t seed) : m_state((seed * 2654435761u) | 1u) {}
    float uniform(); // in [0, 1)
    float range(float low, float high) { return low + (high - low) * uniform(); }
    Vec3 unitVector();

private:
    uint32_t m_state;
};
