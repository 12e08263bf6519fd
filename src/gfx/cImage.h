// Images read from disk through FreeImage for the texture loader. The file type comes from the file's
// contents, and only PNG and JPEG files are decoded. Any other file, one FreeImage cannot read, or
// one it reads into a bitmap the engine cannot use (no pixels, absurd dimensions, rows laid out
// unlike GL unpacks them) leaves the image empty: zero size and bits per pixel, and no bits.
#pragma once

#include <cstdint>
#include <string>

struct FIBITMAP;

// The largest image the loader takes: no side above kMaxImageSide and no more than kMaxImagePixels in
// all. A few bytes of header can claim gigabytes of pixels; the claim is checked before the decoder
// allocates them wherever FreeImage can read the header alone.
constexpr int32_t kMaxImageSide = 16384;
constexpr int64_t kMaxImagePixels = int64_t{8192} * 8192;

class cImage {
public:
    // Loads the file at once; see loaded().
    explicit cImage(std::string path);
    ~cImage();
    cImage(const cImage&) = delete;
    cImage& operator=(const cImage&) = delete;

    bool loaded() const { return m_bitmap != nullptr; }
    const std::string& path() const { return m_path; }

    int32_t width() const;
    int32_t height() const;
    int32_t bitsPerPixel() const;
    // Bytes from one row to the next: the row's bytes rounded up to a multiple of 4.
    int32_t pitch() const;
    // The pixels, bottom row first, in FreeImage's byte order (blue, green, red, alpha on this
    // platform); null when nothing is loaded.
    const uint8_t* bits() const;

    // Frees the bitmap; the image is empty afterwards.
    void unload();

private:
    FIBITMAP* m_bitmap = nullptr;
    std::string m_path;
};
