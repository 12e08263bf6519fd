#include "sceneImages.h"

#include "atomicFile.h"
#include "strokeGlyphs.h"

#include <FreeImage.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <vector>

namespace sceneimages {
namespace {

constexpr float kVioletR = 121.0f / 255.0f;
constexpr float kVioletG = 85.0f / 255.0f;
constexpr float kVioletB = 1.0f;

struct Colour {
    float r = 0, g = 0, b = 0, a = 1;
};

// x to the right, y up, both in pixels; returns the colour of the pixel centred there.
using Shader = std::function<Colour(float x, float y)>;

// Grain of about one 8-bit step, from a fixed sequence.
class Grain {
public:
    float next() {
        m_state = m_state * 1664525u + 1013904223u;
        return (static_cast<float>(m_state >> 8) / 16777216.0f - 0.5f) * (2.0f / 255.0f);
    }

private:
    uint32_t m_state = 0x2545F491u;
};

uint8_t toByte(float value) { return static_cast<uint8_t>(std::clamp(value * 255.0f + 0.5f, 0.0f, 255.0f)); }

bool savePicture(const std::string& path, int width, int height, bool alpha, const Shader& shader,
                 std::string* error) {
    const int channels = alpha ? 4 : 3;
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * channels);
    Grain grain;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Colour c = shader(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
            const float g = grain.next();
            uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * channels];
            // FreeImage keeps blue, green, red (, alpha) in memory, rows bottom-up.
            p[0] = toByte(c.b + g);
            p[1] = toByte(c.g + g);
            p[2] = toByte(c.r + g);
            if (alpha) {
                p[3] = toByte(c.a);
            }
        }
    }
    FIBITMAP* bitmap = FreeImage_ConvertFromRawBits(pixels.data(), width, height, width * channels, 8 * channels,
                                                    FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK, FI_RGBA_BLUE_MASK, FALSE);
    if (bitmap == nullptr) {
        *error = "cannot make the picture " + path;
        return false;
    }
    const bool jpeg = path.size() > 4 && path.compare(path.size() - 4, 4, ".jpg") == 0;
    const bool saved = FreeImage_Save(jpeg ? FIF_JPEG : FIF_PNG, bitmap, temporaryPathFor(path).c_str(),
                                      jpeg ? JPEG_QUALITYSUPERB : PNG_Z_BEST_COMPRESSION) != 0;
    FreeImage_Unload(bitmap);
    if (!saved) {
        discardTemporaryFile(path);
        *error = "cannot write " + path;
        return false;
    }
    return commitTemporaryFile(path, error);
}

float smoothstep(float edge0, float edge1, float x) {
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// Value noise on an integer lattice that repeats every `period` cells in x (0: never).
float latticeValue(int x, int y, int period) {
    if (period > 0) {
        x = ((x % period) + period) % period;
    }
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<float>((h ^ (h >> 16)) & 0xFFFFu) / 65535.0f;
}

float valueNoise(float x, float y, int period) {
    const int ix = static_cast<int>(std::floor(x));
    const int iy = static_cast<int>(std::floor(y));
    const float fx = smoothstep(0.0f, 1.0f, x - static_cast<float>(ix));
    const float fy = smoothstep(0.0f, 1.0f, y - static_cast<float>(iy));
    const float a = latticeValue(ix, iy, period) + (latticeValue(ix + 1, iy, period) - latticeValue(ix, iy, period)) * fx;
    const float b = latticeValue(ix, iy + 1, period) +
                    (latticeValue(ix + 1, iy + 1, period) - latticeValue(ix, iy + 1, period)) * fx;
    return a + (b - a) * fy;
}

// Five octaves; x in cells of the first octave, which repeats every `period` cells.
float fbm(float x, float y, int period) {
    float sum = 0.0f;
    float amplitude = 0.5f;
    for (int octave = 0; octave < 5; ++octave) {
        sum += amplitude * valueNoise(x, y, period);
        x *= 2.0f;
        y *= 2.0f;
        period *= 2;
        amplitude *= 0.5f;
    }
    return sum;
}

// Strokes laid out in pixels, drawn white-hot inside a violet halo over black.
struct Lettering {
    std::vector<StrokeSegment> strokes;
    float coreRadius = 4.0f;
    float glowScale = 1.0f;

    void addText(const char* text, float centreX, float baselineY, float unit) {
        const float left = centreX - strokeTextWidth(text) * unit * 0.5f;
        for (const StrokeSegment& s : strokeText(text)) {
            strokes.push_back({left + s.x0 * unit, baselineY + s.y0 * unit, left + s.x1 * unit, baselineY + s.y1 * unit});
        }
    }
    // A circle as a ring of short strokes.
    void addCircle(float cx, float cy, float radius) {
        constexpr int kSteps = 96;
        for (int i = 0; i < kSteps; ++i) {
            const float a0 = 6.2831853f * static_cast<float>(i) / kSteps;
            const float a1 = 6.2831853f * static_cast<float>(i + 1) / kSteps;
            strokes.push_back({cx + radius * std::cos(a0), cy + radius * std::sin(a0), cx + radius * std::cos(a1),
                               cy + radius * std::sin(a1)});
        }
    }
    Colour at(float x, float y) const {
        float d = 1e9f;
        for (const StrokeSegment& s : strokes) {
            d = std::min(d, distanceToStroke(x, y, s));
        }
        const float core = 1.0f - smoothstep(coreRadius - 1.0f, coreRadius + 1.0f, d);
        const float glow = (std::exp(-d / (18.0f * glowScale)) * 0.6f + std::exp(-d / (60.0f * glowScale)) * 0.25f);
        return {glow * kVioletR + core, glow * kVioletG + core, glow * kVioletB + core, 1.0f};
    }
};

constexpr int kWideWidth = 1920;
constexpr int kWideHeight = 817;

bool writeShowLogo(const std::string& path, std::string* error) {
    Lettering logo;
    logo.addText("FERROLUX", kWideWidth * 0.5f, kWideHeight * 0.42f, 24.0f);
    // A hairline under the title, fading towards its ends.
    logo.strokes.push_back({kWideWidth * 0.30f, kWideHeight * 0.36f, kWideWidth * 0.70f, kWideHeight * 0.36f});
    logo.coreRadius = 3.5f;
    return savePicture(path, kWideWidth, kWideHeight, false, [&](float x, float y) {
        Colour c = logo.at(x, y);
        const float fade = 1.0f - smoothstep(0.25f, 0.5f, std::abs(x / kWideWidth - 0.5f));
        return Colour{c.r * fade, c.g * fade, c.b * fade, 1.0f};
    }, error);
}

bool writeEventLogo(const std::string& path, std::string* error) {
    Lettering logo;
    const float cx = kWideWidth * 0.5f;
    const float cy = kWideHeight * 0.5f;
    logo.addText("ZORBLIT", cx, cy + 10.0f, 20.0f);
    logo.addText("2014", cx, cy - 90.0f, 11.0f);
    logo.addCircle(cx, cy + 20.0f, 330.0f);
    logo.addCircle(cx, cy + 20.0f, 350.0f);
    logo.coreRadius = 3.0f;
    return savePicture(path, kWideWidth, kWideHeight, false, [&](float x, float y) { return logo.at(x, y); }, error);
}

bool writeStripes(const std::string& path, std::string* error) {
    return savePicture(path, kWideWidth, kWideHeight, false, [](float x, float y) {
        // Diagonal bands of two widths, a slow noise breathing through them, darker towards the edges.
        const float u = (x + y * 0.6f) / 96.0f;
        const float band = std::pow(0.5f + 0.5f * std::sin(u * 6.2831853f), 6.0f);
        const float fine = std::pow(0.5f + 0.5f * std::sin(u * 6.2831853f * 5.0f), 12.0f) * 0.35f;
        const float cloud = fbm(x / 320.0f, y / 320.0f, 0);
        const float vx = x / kWideWidth - 0.5f;
        const float vy = y / kWideHeight - 0.5f;
        const float vignette = std::exp(-(vx * vx * 2.5f + vy * vy * 4.0f));
        const float light = (band * 0.22f + fine * 0.12f) * (0.4f + cloud) * vignette;
        return Colour{0.012f + light * kVioletR, 0.008f + light * kVioletG, 0.025f + light * kVioletB, 1.0f};
    }, error);
}

bool writeBoxLight(const std::string& path, std::string* error) {
    constexpr int kSide = 256;
    return savePicture(path, kSide, kSide, true, [](float x, float y) {
        const float u = x / kSide;
        const float v = y / kSide;
        // A bright frame along the face's border, a fine grid inside it.
        const float edge = std::min(std::min(u, 1.0f - u), std::min(v, 1.0f - v));
        const float frame = std::exp(-edge * 60.0f) + 0.35f * std::exp(-edge * 12.0f);
        const float gu = std::abs(u * 8.0f - std::round(u * 8.0f));
        const float gv = std::abs(v * 8.0f - std::round(v * 8.0f));
        const float grid = (1.0f - smoothstep(0.0f, 0.06f, std::min(gu, gv))) * 0.25f;
        const float light = std::min(1.0f, frame + grid);
        const float white = light * light;
        return Colour{light * kVioletR + white * 0.6f, light * kVioletG + white * 0.6f, light * kVioletB, light};
    }, error);
}

bool writeStairLight(const std::string& path, std::string* error) {
    constexpr int kSide = 256;
    return savePicture(path, kSide, kSide, false, [](float x, float y) {
        const float u = x / kSide;
        const float v = y / kSide; // 0 at the step's front edge, 1 at its back
        const float front = std::exp(-v * 14.0f) + 0.15f * std::exp(-v * 3.0f);
        const float back = std::exp(-(1.0f - v) * 14.0f) + 0.15f * std::exp(-(1.0f - v) * 3.0f);
        const float groove = 0.5f + 0.5f * std::cos(u * 6.2831853f * 16.0f);
        const float tread = 0.08f + 0.12f * std::pow(groove, 8.0f) + 0.05f * fbm(u * 8.0f, v * 8.0f, 8);
        return Colour{std::min(1.0f, front), std::min(1.0f, back), tread, 1.0f};
    }, error);
}

bool writeSky(const std::string& path, std::string* error) {
    constexpr int kWidth = 1024;
    constexpr int kHeight = 512;
    return savePicture(path, kWidth, kHeight, false, [](float x, float y) {
        const float u = x / kWidth;  // around the sphere: the noise repeats, so the seam is invisible
        const float v = y / kHeight; // pole to pole
        const float cloud = fbm(u * 8.0f, v * 4.0f, 8);
        const float wisps = fbm(u * 16.0f + 3.7f, v * 8.0f, 16);
        const float band = std::exp(-std::pow((v - 0.5f) * 3.2f, 2.0f));
        const float nebula = std::pow(std::clamp(cloud * 1.6f - 0.35f, 0.0f, 1.0f), 1.8f) * (0.35f + 0.65f * band);
        const float glow = nebula * (0.55f + 0.45f * wisps);
        // Stars: the brightest lattice cells of a fine noise, single white points.
        const int cx = static_cast<int>(x);
        const int cy = static_cast<int>(y);
        const float s = latticeValue(cx * 7 + 11, cy * 13 + 5, 0);
        const float star = s > 0.9975f ? (s - 0.9975f) / 0.0025f : 0.0f;
        return Colour{0.015f + glow * kVioletR * 0.8f + star, 0.01f + glow * kVioletG * 0.8f + star,
                      0.03f + glow * kVioletB * 0.8f + star, 1.0f};
    }, error);
}

} // namespace

bool writeSceneImages(const std::string& folder, std::string* error) {
    const std::string base = folder + "/";
    return writeShowLogo(base + "zet_logo_ana.jpg", error) && writeEventLogo(base + "zorblit_ana.jpg", error) &&
           writeStripes(base + "bg_stripes.jpg", error) && writeBoxLight(base + "box_light.png", error) &&
           writeStairLight(base + "stair_light.png", error) && writeSky(base + "bg_purple.png", error);
}

} // namespace sceneimages
