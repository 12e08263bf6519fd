// RGB picture drawing and PNG writing.
#include "cRgbImage.h"

#include "atomicFile.h"

#include <FreeImage.h>

#include <algorithm>

cRgbImage::cRgbImage(int width, int height, Rgb background)
    : m_width(std::max(width, 1)), m_height(std::max(height, 1)),
      m_pixels(static_cast<size_t>(m_width) * m_height, background) {}

void cRgbImage::set(int x, int y, Rgb colour) {
    if (x >= 0 && y >= 0 && x < m_width && y < m_height) {
        m_pixels[static_cast<size_t>(y) * m_width + x] = colour;
    }
}

void cRgbImage::blend(int x, int y, Rgb colour, float alpha) {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) {
        return;
    }
    Rgb& p = m_pixels[static_cast<size_t>(y) * m_width + x];
    auto mix = [alpha](uint8_t a, uint8_t b) { return static_cast<uint8_t>(a + (b - a) * alpha + 0.5f); };
    p = Rgb{mix(p.r, colour.r), mix(p.g, colour.g), mix(p.b, colour.b)};
}

void cRgbImage::fillRect(int x0, int y0, int x1, int y1, Rgb colour) {
    for (int y = std::max(y0, 0); y < std::min(y1, m_height); ++y) {
        for (int x = std::max(x0, 0); x < std::min(x1, m_width); ++x) {
            m_pixels[static_cast<size_t>(y) * m_width + x] = colour;
        }
    }
}

void cRgbImage::verticalLine(int x, int y0, int y1, Rgb colour, float alpha) {
    if (y0 > y1) {
        std::swap(y0, y1);
    }
    for (int y = y0; y <= y1; ++y) {
        blend(x, y, colour, alpha);
    }
}

void cRgbImage::horizontalLine(int x0, int x1, int y, Rgb colour, float alpha) {
    if (x0 > x1) {
        std::swap(x0, x1);
    }
    for (int x = x0; x <= x1; ++x) {
        blend(x, y, colour, alpha);
    }
}

void cRgbImage::paste(const cRgbImage& source, int x, int y) {
    for (int sy = 0; sy < source.height(); ++sy) {
        for (int sx = 0; sx < source.width(); ++sx) {
            set(x + sx, y + sy, source.at(sx, sy));
        }
    }
}

bool cRgbImage::savePng(const std::string& path, std::string* error) const {
    FIBITMAP* bitmap = FreeImage_Allocate(m_width, m_height, 24);
    if (bitmap == nullptr) {
        *error = "cannot allocate a " + std::to_string(m_width) + "x" + std::to_string(m_height) + " picture";
        return false;
    }
    for (int y = 0; y < m_height; ++y) {
        // FreeImage stores rows bottom-up.
        BYTE* row = FreeImage_GetScanLine(bitmap, m_height - 1 - y);
        for (int x = 0; x < m_width; ++x) {
            const Rgb p = m_pixels[static_cast<size_t>(y) * m_width + x];
            row[x * 3 + FI_RGBA_RED] = p.r;
            row[x * 3 + FI_RGBA_GREEN] = p.g;
            row[x * 3 + FI_RGBA_BLUE] = p.b;
        }
    }
    const bool saved = FreeImage_Save(FIF_PNG, bitmap, temporaryPathFor(path).c_str(), PNG_DEFAULT) != 0;
    FreeImage_Unload(bitmap);
    if (!saved) {
        discardTemporaryFile(path);
        *error = "cannot write " + path;
        return false;
    }
    return commitTemporaryFile(path, error);
}
