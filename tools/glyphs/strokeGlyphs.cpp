#include "strokeGlyphs.h"

#include <algorithm>
#include <cmath>
#include <cstring>

std::vector<StrokeSegment> strokeGlyph(char c) {
    switch (c) {
    case 'A':
        return {{0, 0, 0, 4}, {0, 4, 2, 6}, {2, 6, 4, 4}, {4, 4, 4, 0}, {0, 3, 4, 3}};
    case 'B':
        return {{0, 0, 0, 6}, {0, 6, 3, 6}, {3, 6, 4, 5}, {4, 5, 3, 3}, {0, 3, 3, 3}, {3, 3, 4, 2}, {4, 2, 4, 1},
                {4, 1, 3, 0}, {3, 0, 0, 0}};
    case 'C':
        return {{4, 6, 1, 6}, {1, 6, 0, 5}, {0, 5, 0, 1}, {0, 1, 1, 0}, {1, 0, 4, 0}};
    case 'D':
        return {{0, 0, 0, 6}, {0, 6, 3, 6}, {3, 6, 4, 5}, {4, 5, 4, 1}, {4, 1, 3, 0}, {3, 0, 0, 0}};
    case 'E':
        return {{0, 0, 0, 6}, {0, 6, 4, 6}, {0, 3, 3, 3}, {0, 0, 4, 0}};
    case 'F':
        return {{0, 0, 0, 6}, {0, 6, 4, 6}, {0, 3, 3, 3}};
    case 'G':
        return {{4, 6, 1, 6}, {1, 6, 0, 5}, {0, 5, 0, 1}, {0, 1, 1, 0}, {1, 0, 4, 0}, {4, 0, 4, 3}, {4, 3, 2, 3}};
    case 'H':
        return {{0, 0, 0, 6}, {4, 0, 4, 6}, {0, 3, 4, 3}};
    case 'I':
        return {{2, 0, 2, 6}, {1, 6, 3, 6}, {1, 0, 3, 0}};
    case 'J':
        return {{4, 6, 4, 1}, {4, 1, 3, 0}, {3, 0, 1, 0}, {1, 0, 0, 1}};
    case 'K':
        return {{0, 0, 0, 6}, {0, 2, 4, 6}, {1, 3, 4, 0}};
    case 'L':
        return {{0, 6, 0, 0}, {0, 0, 4, 0}};
    case 'M':
        return {{0, 0, 0, 6}, {0, 6, 2, 3}, {2, 3, 4, 6}, {4, 6, 4, 0}};
    case 'N':
        return {{0, 0, 0, 6}, {0, 6, 4, 0}, {4, 0, 4, 6}};
    case 'O':
        return {{1, 0, 3, 0}, {3, 0, 4, 1}, {4, 1, 4, 5}, {4, 5, 3, 6}, {3, 6, 1, 6}, {1, 6, 0, 5}, {0, 5, 0, 1},
                {0, 1, 1, 0}};
    case 'P':
        return {{0, 0, 0, 6}, {0, 6, 3, 6}, {3, 6, 4, 5}, {4, 5, 4, 4}, {4, 4, 3, 3}, {3, 3, 0, 3}};
    case 'Q':
        return {{1, 0, 3, 0}, {3, 0, 4, 1}, {4, 1, 4, 5}, {4, 5, 3, 6}, {3, 6, 1, 6}, {1, 6, 0, 5}, {0, 5, 0, 1},
                {0, 1, 1, 0}, {2, 2, 4, -1}};
    case 'R':
        return {{0, 0, 0, 6}, {0, 6, 3, 6}, {3, 6, 4, 5}, {4, 5, 4, 4}, {4, 4, 3, 3}, {3, 3, 0, 3}, {2, 3, 4, 0}};
    case 'S':
        return {{4, 6, 1, 6}, {1, 6, 0, 5}, {0, 5, 0, 4}, {0, 4, 1, 3}, {1, 3, 3, 3}, {3, 3, 4, 2}, {4, 2, 4, 1},
                {4, 1, 3, 0}, {3, 0, 0, 0}};
    case 'T':
        return {{0, 6, 4, 6}, {2, 6, 2, 0}};
    case 'U':
        return {{0, 6, 0, 1}, {0, 1, 1, 0}, {1, 0, 3, 0}, {3, 0, 4, 1}, {4, 1, 4, 6}};
    case 'V':
        return {{0, 6, 2, 0}, {2, 0, 4, 6}};
    case 'W':
        return {{0, 6, 1, 0}, {1, 0, 2, 4}, {2, 4, 3, 0}, {3, 0, 4, 6}};
    case 'X':
        return {{0, 0, 4, 6}, {0, 6, 4, 0}};
    case 'Y':
        return {{0, 6, 2, 3}, {4, 6, 2, 3}, {2, 3, 2, 0}};
    case 'Z':
        return {{0, 6, 4, 6}, {4, 6, 0, 0}, {0, 0, 4, 0}};
    case '0':
        return {{0, 0, 4, 0}, {4, 0, 4, 6}, {4, 6, 0, 6}, {0, 6, 0, 0}, {0, 0, 4, 6}};
    case '1':
        return {{1, 5, 2, 6}, {2, 6, 2, 0}, {1, 0, 3, 0}};
    case '2':
        return {{0, 5, 1, 6}, {1, 6, 3, 6}, {3, 6, 4, 5}, {4, 5, 4, 4}, {4, 4, 0, 0}, {0, 0, 4, 0}};
    case '4':
        return {{3, 0, 3, 6}, {3, 6, 0, 2}, {0, 2, 4, 2}};
    case '-':
        return {{0.5f, 3, 3.5f, 3}};
    default:
        return {};
    }
}

std::vector<StrokeSegment> strokeText(const char* text) {
    std::vector<StrokeSegment> strokes;
    for (size_t i = 0; text[i] != '\0'; ++i) {
        const float x = static_cast<float>(i) * kGlyphAdvance;
        for (const StrokeSegment& s : strokeGlyph(text[i])) {
            strokes.push_back({s.x0 + x, s.y0, s.x1 + x, s.y1});
        }
    }
    return strokes;
}

float strokeTextWidth(const char* text) {
    const size_t n = std::strlen(text);
    return n == 0 ? 0.0f : static_cast<float>(n - 1) * kGlyphAdvance + kGlyphWidth;
}

float distanceToStroke(float px, float py, const StrokeSegment& s) {
    const float dx = s.x1 - s.x0;
    const float dy = s.y1 - s.y0;
    const float lengthSquared = dx * dx + dy * dy;
    float t = lengthSquared > 0.0f ? ((px - s.x0) * dx + (py - s.y0) * dy) / lengthSquared : 0.0f;
    t = std::clamp(t, 0.0f, 1.0f);
    const float ex = px - (s.x0 + t * dx);
    const float ey = py - (s.y0 + t * dy);
    return std::sqrt(ex * ex + ey * ey);
}
