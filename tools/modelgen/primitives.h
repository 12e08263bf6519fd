// Shapes with normals and texture coordinates: boxes, spheres (seen from outside or from inside),
// beams between two points (the bars of frames and the strokes of letters), tubes along a path and
// thick tiles cut from a sphere's surface.
#pragma once

#include "genMesh.h"

#include <vector>

// An axis-aligned box from lo to hi, flat faces, each face's texture running 0..1.
cGenMesh makeBox(Vec3 lo, Vec3 hi);
// A sphere of rings x segments quads (triangles at the poles), u around from 0 to 1 (the seam's
// vertices doubled), v from 0 at the south pole to 1 at the north. Inside-out: normals point to the
// centre and triangles face it.
cGenMesh makeSphere(float radius, int rings, int segments, bool insideOut);
// A bar of section `width` x `depth` from a to b, its ends reaching extendA and extendB past them;
// `up` orients the depth side. Flat faces; v runs along the bar.
cGenMesh makeBeam(Vec3 a, Vec3 b, float width, float depth, Vec3 up, float extendA = 0.0f, float extendB = 0.0f);
// A tube of `sides` around the path, smooth normals, u along the path, v around; open ends.
cGenMesh makeTube(const std::vector<Vec3>& path, float radius, int sides);
// A thick tile of a sphere: the quad of directions d0..d3 (counter-clockwise seen from outside) from
// radius inner to outer, shrunk towards its own centre by `shrink`. Flat faces.
cGenMesh makeSphereTile(Vec3 d0, Vec3 d1, Vec3 d2, Vec3 d3, float inner, float outer, float shrink);
