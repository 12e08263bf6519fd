// The show's lettering: capital letters, digits and a few signs drawn as straight strokes on a grid
// four units wide and six high, y up. The title card paints them; the model generator extrudes them.
#pragma once

#include <vector>

struct StrokeSegment {
    float x0, y0, x1, y1;
};

constexpr float kGlyphWidth = 4.0f;
constexpr float kGlyphHeight = 6.0f;
// From one letter's origin to the next.
constexpr float kGlyphAdvance = 6.2f;

// The strokes of a character; empty for a space or a character without a glyph.
std::vector<StrokeSegment> strokeGlyph(char c);
// The strokes of a line of text starting at x = 0, one advance per character.
std::vector<StrokeSegment> strokeText(const char* text);
// The width of a line of text from the first letter's left edge to the last letter's right edge.
float strokeTextWidth(const char* text);
// The distance from a point to a stroke, in the stroke's units.
float distanceToStroke(float px, float py, const StrokeSegment& s);
