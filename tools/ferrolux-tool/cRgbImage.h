// A plain 8-bit RGB picture for the tool's plots, with a few drawing helpers and PNG output through
// FreeImage.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Rgb {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
};

class cRgbImage {
public:
    cRgbImage(int width, int height, Rgb background);

    int width() const { return m_width; }
    int height() const { return m_height; }
    Rgb at(int x, int y) const { return m_pixels[static_cast<size_t>(y) * m_width + x]; }

    // Drawing clips to the picture; y grows downwards.
    void set(int x, int y, Rgb colour);
    void blend(int x, int y, Rgb colour, float alpha);
    void fillRect(int x0, int y0, int x1, int y1, Rgb colour);
    void verticalLine(int x, int y0, int y1, Rgb colour, float alpha = 1.0f);
    void horizontalLine(int x0, int x1, int y, Rgb colour, float alpha = 1.0f);
    // Copies another picture in with its top left corner at (x, y).
    void paste(const cRgbImage& source, int x, int y);

    // Writes a PNG; on failure returns false with the reason.
    bool savePng(const std::string& path, std::string* error) const;

private:
    int m_width;
    int m_height;
    std::vector<Rgb> m_pixels;
};
