// Image loading through FreeImage: the message handler installed on the first load, the file-type
// detection from contents, the formats it is trusted to decode, a header-only look at the size
// before the pixels are decoded, and the checks that keep an unusable bitmap from the texture code.
#include "gfx/cImage.h"

#include <FreeImage.h>

#include <iostream>
#include <utility>

namespace {

void printFreeImageMessage(FREE_IMAGE_FORMAT format, const char* message) {
    std::cerr << "\n*** ";
    if (format != FIF_UNKNOWN) {
        const char* name = FreeImage_GetFormatFromFIF(format);
        std::cerr << (name != nullptr ? name : "") << " Format\n";
    }
    std::cerr << (message != nullptr ? message : "") << " ***\n";
    std::cerr.flush();
}

void installMessageHandlerOnce() {
    static const bool installed = [] {
        FreeImage_SetOutputMessage(&printFreeImageMessage);
        return true;
    }();
    (void)installed;
}

bool acceptableSize(const std::string& path, int64_t width, int64_t height) {
    if (width >= 1 && height >= 1 && width <= kMaxImageSide && height <= kMaxImageSide &&
        width * height <= kMaxImagePixels) {
        return true;
    }
    std::cerr << "## ERRR: image \"" << path << "\" claims " << width << "x" << height
              << " pixels; not loading it" << std::endl;
    return false;
}

// The formats handed to FreeImage for decoding: PNG and JPEG, which it decodes through libpng and
// libjpeg. Its own loaders for the other formats it recognises trust their headers (the TGA loader,
// given a file shorter than its header claims, reads past its buffer or returns a bitmap it has
// already freed), and any file can be sniffed as one of them, so they are refused by name.
bool decodedFormat(FREE_IMAGE_FORMAT format) {
    return format == FIF_PNG || format == FIF_JPEG;
}

// The size FreeImage reads from the header alone, so that a short file claiming an enormous picture
// is turned away before the decoder allocates and clears it; the decoded size is checked again.
bool headerSizeAcceptable(FREE_IMAGE_FORMAT format, const std::string& path) {
    if (!FreeImage_FIFSupportsNoPixels(format)) {
        return true;
    }
    FIBITMAP* header = FreeImage_Load(format, path.c_str(), FIF_LOAD_NOPIXELS);
    if (header == nullptr) {
        return false;
    }
    const int64_t width = FreeImage_GetWidth(header);
    const int64_t height = FreeImage_GetHeight(header);
    FreeImage_Unload(header);
    return acceptableSize(path, width, height);
}

// A decoded bitmap is usable when it has its pixels, a sane size and rows exactly as GL's default
// unpack alignment of 4 walks them; anything else would have GL read outside the bits.
bool usableBitmap(FIBITMAP* bitmap, const std::string& path) {
    if (!FreeImage_HasPixels(bitmap) || FreeImage_GetBits(bitmap) == nullptr) {
        return false;
    }
    const int64_t width = FreeImage_GetWidth(bitmap);
    const int64_t height = FreeImage_GetHeight(bitmap);
    if (!acceptableSize(path, width, height)) {
        return false;
    }
    const int64_t rowBytes = (width * FreeImage_GetBPP(bitmap) + 7) / 8;
    const int64_t alignedRow = (rowBytes + 3) / 4 * 4;
    return FreeImage_GetPitch(bitmap) == alignedRow;
}

} // namespace

cImage::cImage(std::string path) : m_path(std::move(path)) {
    installMessageHandlerOnce();
    const FREE_IMAGE_FORMAT format = FreeImage_GetFileType(m_path.c_str(), 0);
    if (format == FIF_UNKNOWN) {
        return;
    }
    if (!decodedFormat(format)) {
        const char* name = FreeImage_GetFormatFromFIF(format);
        std::cerr << "## ERRR: image \"" << m_path << "\" is "
                  << (name != nullptr ? name : "of another format") << "; only PNG and JPEG images are loaded"
                  << std::endl;
        return;
    }
    if (!headerSizeAcceptable(format, m_path)) {
        return;
    }
    m_bitmap = FreeImage_Load(format, m_path.c_str(), 0);
    if (m_bitmap != nullptr && !usableBitmap(m_bitmap, m_path)) {
        unload();
    }
}

cImage::~cImage() {
    unload();
}

void cImage::unload() {
    if (m_bitmap != nullptr) {
        FreeImage_Unload(m_bitmap);
        m_bitmap = nullptr;
    }
}

int32_t cImage::width() const {
    return m_bitmap != nullptr ? static_cast<int32_t>(FreeImage_GetWidth(m_bitmap)) : 0;
}

int32_t cImage::height() const {
    return m_bitmap != nullptr ? static_cast<int32_t>(FreeImage_GetHeight(m_bitmap)) : 0;
}

int32_t cImage::bitsPerPixel() const {
    return m_bitmap != nullptr ? static_cast<int32_t>(FreeImage_GetBPP(m_bitmap)) : 0;
}

int32_t cImage::pitch() const {
    return m_bitmap != nullptr ? static_cast<int32_t>(FreeImage_GetPitch(m_bitmap)) : 0;
}

const uint8_t* cImage::bits() const {
    return m_bitmap != nullptr ? FreeImage_GetBits(m_bitmap) : nullptr;
}
