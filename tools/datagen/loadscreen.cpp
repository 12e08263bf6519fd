// Drawing of the title card: a radial violet gradient, the title as anti-aliased strokes with a soft
// glow, two hairlines framing the progress bar, and fine grain against banding. Deterministic.
#include "loadscreen.h"

#include "atomicFile.h"
#include "strokeGlyphs.h"

#include <FreeImage.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 817;

float smoothstep(float edge0, float edge1, float x) {
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

} // namespace

bool writeLoadscreen(const std::string& path, std::string* error) {
    // The title's strokes in pixels: the grid unit is chosen so the title fills about a third of the width.
    const char* title = "FERROLUX";
    const float unit = 26.0f;
    const float advance = 6.2f * unit;
    const float titleWidth = (8 - 1) * advance + 4.0f * unit;
    const float left = (kWidth - titleWidth) / 2.0f;
    const float baseline = kHeight * 0.57f; // from the bottom: the title sits above the middle line
    std::vector<StrokeSegment> strokes;
    for (int i = 0; title[i] != '\0'; ++i) {
        for (StrokeSegment s : strokeGlyph(title[i])) {
            const float ox = left + i * advance;
            strokes.push_back({ox + s.x0 * unit, baseline + s.y0 * unit, ox + s.x1 * unit, baseline + s.y1 * unit});
        }
    }

    std::vector<uint8_t> pixels(static_cast<size_t>(kWidth) * kHeight * 3);
    uint32_t noise = 0x9E3779B9u;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const float px = static_cast<float>(x) + 0.5f;
            const float py = static_cast<float>(y) + 0.5f;
            // Background: violet glow behind the title falling to near black at the edges.
            const float cx = (px - kWidth * 0.5f) / (kWidth * 0.5f);
            const float cy = (py - baseline - 3.0f * unit) / (kHeight * 0.5f);
            const float radial = std::exp(-(cx * cx * 1.6f + cy * cy * 2.4f));
            float r = 0.010f + 0.090f * radial;
            float g = 0.006f + 0.055f * radial;
            float b = 0.020f + 0.190f * radial;

            {
                float d = 1e9f;
                for (const StrokeSegment& s : strokes) {
                    d = std::min(d, distanceToStroke(px, py, s));
                }
                const float core = 1.0f - smoothstep(4.0f, 6.0f, d);
                const float glow = std::exp(-d / 22.0f) * 0.55f + std::exp(-d / 70.0f) * 0.25f;
                // White-hot strokes inside a violet (121, 85, 255) halo.
                r += glow * 121.0f / 255.0f + core;
                g += glow * 85.0f / 255.0f + core;
                b += glow * 1.0f + core;
            }
            // Hairlines framing the middle, where the progress bar grows.
            const float mid = kHeight * 0.5f;
            for (float line : {mid - 14.0f, mid + 14.0f}) {
                const float fade = 1.0f - std::abs(cx);
                const float hair = std::max(0.0f, 1.0f - std::abs(py - line)) * fade * 0.35f;
                r += hair * 0.6f;
                g += hair * 0.5f;
                b += hair;
            }
            // Grain of about one 8-bit step hides the gradient's banding.
            noise = noise * 1664525u + 1013904223u;
            const float grain = (static_cast<float>(noise >> 8) / 16777216.0f - 0.5f) / 255.0f * 2.0f;
            const size_t i = (static_cast<size_t>(y) * kWidth + x) * 3;
            pixels[i + 0] = static_cast<uint8_t>(std::clamp((b + grain) * 255.0f, 0.0f, 255.0f));
            pixels[i + 1] = static_cast<uint8_t>(std::clamp((g + grain) * 255.0f, 0.0f, 255.0f));
            pixels[i + 2] = static_cast<uint8_t>(std::clamp((r + grain) * 255.0f, 0.0f, 255.0f));
        }
    }

    // Rows go bottom-up (y counts up from the bottom) in BGR order, as FreeImage stores them.
    FIBITMAP* bitmap = FreeImage_ConvertFromRawBits(pixels.data(), kWidth, kHeight, kWidth * 3, 24, FI_RGBA_RED_MASK,
                                                    FI_RGBA_GREEN_MASK, FI_RGBA_BLUE_MASK, FALSE);
    if (bitmap == nullptr) {
        *error = "cannot make the picture";
        return false;
    }
    const bool saved = FreeImage_Save(FIF_JPEG, bitmap, temporaryPathFor(path).c_str(), JPEG_QUALITYSUPERB) != 0;
    FreeImage_Unload(bitmap);
    if (!saved) {
        discardTemporaryFile(path);
        *error = "cannot write " + path;
        return false;
    }
    return commitTemporaryFile(path, error);
}
