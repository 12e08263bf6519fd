// The two pictures the post effects sample: a soft vignette for the wide 2.35:1 frame (white centre,
// dark edges, a trace of noise against banding) and a tileable RGB grain. Both are 24-bit PNGs, the
// depth the texture cache accepts, made from a fixed seed so every build writes the same bytes.
// Header-only for the same reason as defaultTextures.h: the generator's source list stays as it is.
#pragma once

#include "defaultTextures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace effecttextures {

// 1024 / 2.35, rounded: the picture has the frame's shape, so it stretches without distortion.
constexpr int kVignetteWidth = 1024;
constexpr int kVignetteHeight = 436;
constexpr int kNoiseSide = 256;

// An 8-bit RGB picture, top row first.
struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;

    uint8_t at(int x, int y, int channel) const {
        return rgb[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3 +
                   static_cast<size_t>(channel)];
    }
};

// splitmix64: small, fast and the same on every platform.
class cRandom {
public:
    explicit cRandom(uint64_t seed) : m_state(seed) {}
    uint64_t next() {
        uint64_t z = (m_state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // In [0, 1), from the top 53 bits.
    double uniform() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }

private:
    uint64_t m_state;
};

inline uint8_t toByte(double value) {
    return static_cast<uint8_t>(std::clamp(std::lround(value * 255.0), 0L, 255L));
}

// Brightness falls with a radius measured half-way between the picture's own ellipse and a circle on
// the wide frame: the sides darken more than the top and bottom, as the eye expects on a wide frame,
// but not as much as a circle would make them. The flat centre stays pure white; the noise grows
// with the darkening, where 8-bit steps would otherwise show as rings.
inline RgbImage makeVignette() {
    RgbImage image;
    image.width = kVignetteWidth;
    image.height = kVignetteHeight;
    image.rgb.resize(static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 3, 0);
    const double stretch = std::sqrt(static_cast<double>(kVignetteWidth) / kVignetteHeight);
    const double cornerRadius = std::hypot(stretch, 1.0);
    constexpr double kFlatRadius = 0.4;
    constexpr double kDepth = 0.9;
    constexpr double kNoise = 2.5 / 255.0;
    cRandom random(0x5649474E45545445ULL);
    size_t i = 0;
    for (int y = 0; y < image.height; ++y) {
        const double ny = (y + 0.5) / image.height * 2.0 - 1.0;
        for (int x = 0; x < image.width; ++x) {
            const double nx = (x + 0.5) / image.width * 2.0 - 1.0;
            const double radius = std::hypot(nx * stretch, ny) / cornerRadius;
            const double t = std::clamp((radius - kFlatRadius) / (1.0 - kFlatRadius), 0.0, 1.0);
            const double falloff = t * t * (3.0 - 2.0 * t);
            const double triangular = random.uniform() + random.uniform() - 1.0;
            const double value = 1.0 - kDepth * falloff + triangular * kNoise * std::min(1.0, 4.0 * falloff);
            const uint8_t byte = toByte(value);
            image.rgb[i++] = byte;
            image.rgb[i++] = byte;
            image.rgb[i++] = byte;
        }
    }
    return image;
}

// Independent grain per channel: white noise softened by a [1 2 1] filter in each direction (grain a
// little larger than a pixel, like film), then set to mean 0.5 and a spread that uses most of the
// range. The filter wraps around the edges, so the tile repeats without a seam.
inline RgbImage makeNoise() {
    constexpr int kSide = kNoiseSide;
    constexpr size_t kCount = static_cast<size_t>(kSide) * kSide;
    constexpr double kSpread = 0.18;
    RgbImage image;
    image.width = kSide;
    image.height = kSide;
    image.rgb.resize(kCount * 3, 0);
    cRandom random(0x475241494E4E4F49ULL);
    auto wrap = [](int i) { return (i + kSide) % kSide; };
    for (int channel = 0; channel < 3; ++channel) {
        std::vector<double> white(kCount, 0.0);
        for (double& v : white) {
            v = random.uniform();
        }
        std::vector<double> across(kCount, 0.0);
        for (int y = 0; y < kSide; ++y) {
            for (int x = 0; x < kSide; ++x) {
                const size_t row = static_cast<size_t>(y) * kSide;
                across[row + x] = white[row + wrap(x - 1)] + 2.0 * white[row + x] + white[row + wrap(x + 1)];
            }
        }
        std::vector<double> soft(kCount, 0.0);
        for (int y = 0; y < kSide; ++y) {
            for (int x = 0; x < kSide; ++x) {
                soft[static_cast<size_t>(y) * kSide + x] =
                    across[static_cast<size_t>(wrap(y - 1)) * kSide + x] +
                    2.0 * across[static_cast<size_t>(y) * kSide + x] +
                    across[static_cast<size_t>(wrap(y + 1)) * kSide + x];
            }
        }
        double mean = 0.0;
        for (const double v : soft) {
            mean += v;
        }
        mean /= static_cast<double>(kCount);
        double variance = 0.0;
        for (const double v : soft) {
            variance += (v - mean) * (v - mean);
        }
        const double deviation = std::sqrt(variance / static_cast<double>(kCount));
        for (size_t i = 0; i < kCount; ++i) {
            image.rgb[i * 3 + static_cast<size_t>(channel)] =
                toByte(0.5 + (soft[i] - mean) / deviation * kSpread);
        }
    }
    return image;
}

// An 8-bit RGB PNG (colour type 2) in stored deflate blocks.
inline std::vector<uint8_t> rgbPng(const RgbImage& image) {
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    defaulttextures::appendBigEndian(header, static_cast<uint32_t>(image.width));
    defaulttextures::appendBigEndian(header, static_cast<uint32_t>(image.height));
    header.insert(header.end(), {8, 2, 0, 0, 0}); // 8 bits, RGB, deflate, no filter, no interlace
    defaulttextures::appendChunk(png, "IHDR", header);
    const size_t rowBytes = static_cast<size_t>(image.width) * 3;
    std::vector<uint8_t> scanlines;
    scanlines.reserve((rowBytes + 1) * static_cast<size_t>(image.height));
    for (int y = 0; y < image.height; ++y) {
        scanlines.push_back(0); // row filter: none
        const auto row = image.rgb.begin() + static_cast<std::ptrdiff_t>(rowBytes * static_cast<size_t>(y));
        scanlines.insert(scanlines.end(), row, row + static_cast<std::ptrdiff_t>(rowBytes));
    }
    defaulttextures::appendChunk(png, "IDAT", defaulttextures::storedZlib(scanlines));
    defaulttextures::appendChunk(png, "IEND", {});
    return png;
}

// DIR/vignette02.png and DIR/noise.png, creating DIR when needed.
inline bool writeEffectTextures(const std::filesystem::path& folder, std::string* error) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        *error = "cannot create " + folder.string() + ": " + ec.message();
        return false;
    }
    return writeFileAtomically((folder / "vignette02.png").string(), rgbPng(makeVignette()), error) &&
           writeFileAtomically((folder / "noise.png").string(), rgbPng(makeNoise()), error);
}

} // namespace effecttextures
