/*
 * Lays out the text's stroke segments centred in x, cuts each into chunks no longer than
 * style.chunk, and makes every chunk a makeBeam bar in a group of its own.
 */
#include "textMesh.h"

#include "primitives.h"
#include "strokeGlyphs.h"

#include <algorithm>
#include <cmath>

cGenMesh makeStrokeTextMesh(const char* text, const TextStyle& style) {
    cGenMesh mesh;
    const float left = -strokeTextWidth(text) * style.unit * 0.5f;
    int32_t group = 0;
    for (const StrokeSegment& s : strokeText(text)) {
        const Vec3 a{left + s.x0 * style.unit, s.y0 * style.unit, 0.0f};
        const Vec3 b{left + s.x1 * style.unit, s.y1 * style.unit, 0.0f};
        const float strokeLength = length(b - a);
        // A stroke 1.68 long with chunk 0.672 gives ceil(2.5) = 3 chunks; the default chunk leaves
        // one.
        const int chunks = std::max(1, static_cast<int>(std::ceil(strokeLength / style.chunk)));
        for (int c = 0; c < chunks; ++c) {
            const Vec3 p0 = a + (b - a) * (static_cast<float>(c) / chunks);
            const Vec3 p1 = a + (b - a) * (static_cast<float>(c + 1) / chunks);
            // The stroke's ends reach half a width past its points, so joined strokes close their corners.
            const float extend = style.thickness * 0.5f;
            // Only a stroke's first and last chunks reach past its ends, so inner joints stay
            // flush; up = +z puts the depth along z.
            const cGenMesh bar = makeBeam(p0, p1, style.thickness, style.depth, Vec3{0, 0, 1},
                                         c == 0 ? extend : 0.0f, c == chunks - 1 ? extend : 0.0f);
            mesh.setGroup(group++);
            mesh.append(bar);
        }
    }
    return mesh;
}
