/*
 * Builds shapes either by adding vertices and triangles straight to a cGenMesh or by handing eight
 * corners to addHexahedron, which emits six flat quads through addQuad. Box, beam and sphere tile
 * differ only in how they place those corners. The sphere and tube lay out a grid of vertices row
 * by row, with the seam column doubled, then join neighbouring rows with two triangles per cell.
 */
#include "primitives.h"

#include <cmath>

namespace {

constexpr float kPi = 3.14159265358979f;

// The six faces of a hexahedron with corners c[0..3] at the bottom and c[4..7] above them, both
// counter-clockwise seen from above (from the c[4..7] side).
void addHexahedron(cGenMesh& mesh, const Vec3 c[8], Vec2 sideScale) {
    // The top ring in its own counter-clockwise order faces away from c[0..3], and the bottom ring
    // listed backwards faces away from c[4..7]; both caps also take sideScale.
    mesh.addQuad(c[4], c[5], c[6], c[7], sideScale);
    mesh.addQuad(c[3], c[2], c[1], c[0], sideScale);
    for (int i = 0; i < 4; ++i) {
        const int j = (i + 1) % 4;
        // Corners i, j and the two above them run counter-clockwise seen from outside, so each
        // side faces out; j wraps from 3 back to 0.
        mesh.addQuad(c[i], c[j], c[4 + j], c[4 + i], sideScale);
    }
}

} // namespace

cGenMesh makeBox(Vec3 lo, Vec3 hi) {
    cGenMesh mesh;
    const Vec3 c[8] = {{lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, lo.y, lo.z}, {lo.x, lo.y, lo.z},
                       {lo.x, hi.y, hi.z}, {hi.x, hi.y, hi.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z}};
    addHexahedron(mesh, c, {1, 1});
    return mesh;
}

cGenMesh makeSphere(float radius, int rings, int segments, bool insideOut) {
    cGenMesh mesh;
    for (int r = 0; r <= rings; ++r) {
        const float v = static_cast<float>(r) / static_cast<float>(rings);
        const float polar = kPi * (1.0f - v); // from the south pole up
        // segments + 1 columns, the last repeating the first at u = 1: 32 rings by 64 segments
        // make 33 x 65 = 2145 vertices.
        for (int s = 0; s <= segments; ++s) {
            const float u = static_cast<float>(s) / static_cast<float>(segments);
            const float azimuth = 2.0f * kPi * u;
            const Vec3 n{std::sin(polar) * std::cos(azimuth), std::cos(polar), -std::sin(polar) * std::sin(azimuth)};
            mesh.addVertex(n * radius, n, {u, v});
        }
    }
    const auto at = [segments](int r, int s) { return static_cast<uint32_t>(r * (segments + 1) + s); };
    for (int r = 0; r < rings; ++r) {
        for (int s = 0; s < segments; ++s) {
            // Counter-clockwise seen from outside; the pole rows keep one triangle.
            if (r > 0) {
                mesh.addTriangle(at(r, s), at(r, s + 1), at(r + 1, s + 1));
            }
            if (r < rings - 1) {
                mesh.addTriangle(at(r, s), at(r + 1, s + 1), at(r + 1, s));
            }
        }
    }
    if (insideOut) {
        mesh.flip();
    }
    return mesh;
}

cGenMesh makeBeam(Vec3 a, Vec3 b, float width, float depth, Vec3 up, float extendA, float extendB) {
    const Vec3 along = normalize(b - a);
    Vec3 side = cross(along, up);
    if (length(side) < 1e-4f) {
        side = cross(along, Vec3{1, 0, 0});
    }
    side = normalize(side) * (width * 0.5f);
    // side x over points along the bar, which is what makes the corner order below
    // counter-clockwise seen from p1.
    const Vec3 over = normalize(cross(along, side)) * (depth * 0.5f);
    const Vec3 p0 = a - along * extendA;
    const Vec3 p1 = b + along * extendB;
    // Bottom ring at p0, top ring at p1, counter-clockwise seen from p1.
    const Vec3 c[8] = {p0 - side - over, p0 + side - over, p0 + side + over, p0 - side + over,
                       p1 - side - over, p1 + side - over, p1 + side + over, p1 - side + over};
    cGenMesh mesh;
    // v reaches length / width, so a bar 4 long and 0.8 wide repeats its texture 5 times; the max
    // guards a zero width.
    addHexahedron(mesh, c, {1, length(p1 - p0) / std::max(width, 1e-3f)});
    return mesh;
}

cGenMesh makeTube(const std::vector<Vec3>& path, float radius, int sides) {
    cGenMesh mesh;
    if (path.size() < 2) {
        return mesh;
    }
    // Frames carried along the path (parallel transport), so the tube does not twist.
    Vec3 tangent = normalize(path[1] - path[0]);
    Vec3 normal = normalize(cross(tangent, std::abs(tangent.y) < 0.9f ? Vec3{0, 1, 0} : Vec3{1, 0, 0}));
    float travelled = 0.0f;
    for (size_t i = 0; i < path.size(); ++i) {
        const Vec3 next = i + 1 < path.size() ? path[i + 1] - path[i] : path[i] - path[i - 1];
        // Inner points use the mean of the incoming and outgoing directions; the last point reuses
        // its incoming segment.
        const Vec3 t = normalize(i == 0 ? next : (normalize(next) + normalize(path[i] - path[i - 1])));
        // Removing the new tangent's share from the previous normal carries the frame along with
        // the least turn.
        normal = normalize(normal - t * dot(normal, t));
        tangent = t;
        const Vec3 binormal = cross(tangent, normal);
        if (i > 0) {
            travelled += length(path[i] - path[i - 1]);
        }
        for (int s = 0; s <= sides; ++s) {
            const float a = 2.0f * kPi * static_cast<float>(s) / static_cast<float>(sides);
            const Vec3 n = normal * std::cos(a) + binormal * std::sin(a);
            // u advances by 1 per circumference travelled, keeping the texture's aspect: at radius
            // 0.12 that is about every 0.75 units.
            mesh.addVertex(path[i] + n * radius, n, {travelled / (2.0f * kPi * radius), static_cast<float>(s) / sides});
        }
    }
    const auto at = [sides](size_t i, int s) { return static_cast<uint32_t>(i * (sides + 1) + s); };
    for (size_t i = 0; i + 1 < path.size(); ++i) {
        for (int s = 0; s < sides; ++s) {
            // Counter-clockwise seen from outside: around the tube first, then along it.
            mesh.addTriangle(at(i, s), at(i + 1, s + 1), at(i + 1, s));
            mesh.addTriangle(at(i, s), at(i, s + 1), at(i + 1, s + 1));
        }
    }
    return mesh;
}

cGenMesh makeSphereTile(Vec3 d0, Vec3 d1, Vec3 d2, Vec3 d3, float inner, float outer, float shrink) {
    const Vec3 mid = normalize(d0 + d1 + d2 + d3);
    const Vec3 d[4] = {d0, d1, d2, d3};
    Vec3 c[8];
    for (int i = 0; i < 4; ++i) {
        // shrink 1 keeps the full quad; 0.88 pulls each corner 12 percent of the way towards the
        // centre direction, leaving gaps between neighbouring tiles.
        const Vec3 direction = normalize(mid + (normalize(d[i]) - mid) * shrink);
        c[i] = direction * inner;
        c[4 + i] = direction * outer;
    }
    cGenMesh mesh;
    addHexahedron(mesh, c, {1, 1});
    return mesh;
}
