// Solid lettering: the show's stroke glyphs extruded into bars with flat normals, on the plane z = 0
// facing +z, baseline at y = 0, centred in x. Every stroke is cut into chunks no longer than
// `chunk`, each chunk its own group, so the text can later be broken into pieces.
#pragma once

#include "genMesh.h"

struct TextStyle {
    float unit = 1.0f;      // size of one glyph grid step (a letter is 4 x 6 steps)
    float thickness = 0.8f; // stroke width, in the same units as the result
    float depth = 0.8f;     // extrusion along z, centred on z = 0
    float chunk = 1e9f;     // longest piece of a stroke
};

cGenMesh makeStrokeTextMesh(const char* text, const TextStyle& style);
