// A PNG the tools wrote, read back through FreeImage as rows from the top, for tests that look at
// pixels of plots.
#pragma once

#include <FreeImage.h>

#include <string>
#include <vector>

struct PngPicture {
    int width = 0;
    int height = 0;
    std::vector<RGBQUAD> pixels;

    const RGBQUAD& at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    int brightness(int x, int y) const { return at(x, y).rgbRed + at(x, y).rgbGreen + at(x, y).rgbBlue; }

    // The picture, or an empty one (width 0) when the file does not load.
    static PngPicture load(const std::string& path) {
        PngPicture picture;
        FIBITMAP* bitmap = FreeImage_Load(FIF_PNG, path.c_str(), PNG_DEFAULT);
        if (bitmap == nullptr) {
            return picture;
        }
        picture.width = static_cast<int>(FreeImage_GetWidth(bitmap));
        picture.height = static_cast<int>(FreeImage_GetHeight(bitmap));
        picture.pixels.resize(static_cast<size_t>(picture.width) * picture.height);
        for (int y = 0; y < picture.height; ++y) {
            for (int x = 0; x < picture.width; ++x) {
                FreeImage_GetPixelColor(bitmap, x, picture.height - 1 - y,
                                        &picture.pixels[static_cast<size_t>(y) * picture.width + x]);
            }
        }
        FreeImage_Unload(bitmap);
        return picture;
    }
};
