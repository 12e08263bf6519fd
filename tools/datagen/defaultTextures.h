// The default textures of the data folder: small opaque white and black 32-bit PNGs. The PNG is
// encoded here with stored (uncompressed) deflate blocks, so the bytes depend on nothing but the
// pixels and the generator needs no image library; files are replaced atomically.
// Header-only: the data generator is built from its listed sources, and this adds none.
#pragma once

#include "atomicFile.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

namespace defaulttextures {

constexpr int kSide = 4;

inline uint32_t crc32(const uint8_t* bytes, size_t size, uint32_t crc = 0) {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) {
                c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            }
            t[n] = c;
        }
        return t;
    }();
    crc = ~crc;
    for (size_t i = 0; i < size; ++i) {
        crc = table[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
    }
    return ~crc;
}

inline void appendBigEndian(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<uint8_t>(value >> shift));
    }
}

inline void appendChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    appendBigEndian(out, static_cast<uint32_t>(data.size()));
    const size_t typeStart = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    appendBigEndian(out, crc32(out.data() + typeStart, out.size() - typeStart));
}

// A zlib stream of stored blocks (no compression) around the bytes.
inline std::vector<uint8_t> storedZlib(const std::vector<uint8_t>& bytes) {
    std::vector<uint8_t> out = {0x78, 0x01};
    size_t offset = 0;
    do {
        const size_t length = std::min<size_t>(bytes.size() - offset, 0xFFFF);
        const bool last = offset + length == bytes.size();
        out.push_back(last ? 1 : 0);
        out.push_back(static_cast<uint8_t>(length & 0xFF));
        out.push_back(static_cast<uint8_t>(length >> 8));
        out.push_back(static_cast<uint8_t>(~length & 0xFF));
        out.push_back(static_cast<uint8_t>((~length >> 8) & 0xFF));
        out.insert(out.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                   bytes.begin() + static_cast<std::ptrdiff_t>(offset + length));
        offset += length;
    } while (offset < bytes.size());
    uint32_t a = 1;
    uint32_t b = 0;
    for (const uint8_t byte : bytes) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    appendBigEndian(out, (b << 16) | a);
    return out;
}

// An 8-bit RGBA PNG of one colour.
inline std::vector<uint8_t> solidRgbaPng(int width, int height, std::array<uint8_t, 4> rgba) {
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    appendBigEndian(header, static_cast<uint32_t>(width));
    appendBigEndian(header, static_cast<uint32_t>(height));
    header.insert(header.end(), {8, 6, 0, 0, 0}); // 8 bits, RGBA, deflate, no filter, no interlace
    appendChunk(png, "IHDR", header);

    std::vector<uint8_t> scanlines;
    for (int y = 0; y < height; ++y) {
        scanlines.push_back(0); // row filter: none
        for (int x = 0; x < width; ++x) {
            scanlines.insert(scanlines.end(), rgba.begin(), rgba.end());
        }
    }
    appendChunk(png, "IDAT", storedZlib(scanlines));
    appendChunk(png, "IEND", {});
    return png;
}

// DIR/default_white.png and DIR/default_black.png, creating DIR when needed.
inline bool writeDefaultTextures(const std::filesystem::path& folder, std::string* error) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        *error = "cannot create " + folder.string() + ": " + ec.message();
        return false;
    }
    return writeFileAtomically((folder / "default_white.png").string(), solidRgbaPng(kSide, kSide, {255, 255, 255, 255}),
                               error) &&
           writeFileAtomically((folder / "default_black.png").string(), solidRgbaPng(kSide, kSide, {0, 0, 0, 255}),
                               error);
}

} // namespace defaulttextures
