// Texture creation, update and the file-backed texture cache. Every GL call goes through the table,
// so tests can record the exact sequence; images come from cImage.
#include "gfx/textures.h"

#include "gfx/cImage.h"
#include "host/fileHelpers.h"

#include <iostream>

namespace {

struct FormatInfo {
    const char* name;
    GLenum glEnum;
    GLenum baseFormat; // what the enum amounts to as a client format
};

// Indexed by TextureFormat. Index 9 has no printed name, as in the render-target dump.
constexpr FormatInfo kFormats[] = {
    {"R8", GL_RED, GL_RED},
    {"RG8", GL_RG8, GL_RG},
    {"RGB8", GL_RGB8, GL_RGB},
    {"RGBA8", GL_RGBA8, GL_RGBA},
    {"BGR8", GL_BGR, GL_BGR},
    {"BGRA8", GL_BGRA, GL_BGRA},
    {"RGB8_COMPRESSED", GL_COMPRESSED_RGB, GL_RGB},
    {"RGBA8_COMPRESSED", GL_COMPRESSED_RGBA, GL_RGBA},
    {"R16", GL_R16, GL_RED},
    {"UNKNOWN", GL_RG16, GL_RG},
    {"RGB16", GL_RGB16, GL_RGB},
    {"RGBA16", GL_RGBA16, GL_RGBA},
    {"DEPTH", GL_DEPTH_COMPONENT, GL_DEPTH_COMPONENT},
    {"DEPTH16", GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT},
    {"DEPTH24", GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT},
    {"DEPTH24_STENCIL8", GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL},
};
constexpr int32_t kFormatCount = static_cast<int32_t>(sizeof(kFormats) / sizeof(kFormats[0]));
static_assert(kFormatCount == kFormatDepth24Stencil8 + 1, "one entry per TextureFormat");

const FormatInfo* formatInfo(int32_t format) {
    return format >= 0 && format < kFormatCount ? &kFormats[format] : nullptr;
}

GLenum targetOf(int32_t dimensions) {
    switch (dimensions) {
    case 1:
        return GL_TEXTURE_1D;
    case 2:
        return GL_TEXTURE_2D;
    case 3:
        return GL_TEXTURE_3D;
    default:
        return 0;
    }
}

bool isPowerOfTwo(int32_t value) {
    return value > 0 && (value & (value - 1)) == 0;
}

} // namespace

const char* textureFormatName(int32_t format) {
    const FormatInfo* info = formatInfo(format);
    return info != nullptr ? info->name : "UNKNOWN";
}

GLenum textureFormatGlEnum(int32_t format) {
    const FormatInfo* info = formatInfo(format);
    return info != nullptr ? info->glEnum : 0;
}

GLint textureWrapGlEnum(int32_t wrap) {
    switch (wrap) {
    case kWrapRepeat:
        return GL_REPEAT;
    case kWrapClampToEdge:
        return GL_CLAMP_TO_EDGE;
    default:
        return 0;
    }
}

GLenum textureClientFormat(int32_t pixelFormat, int32_t internalFormat) {
    if (internalFormat == kFormatDepth24Stencil8) {
        return GL_DEPTH_STENCIL;
    }
    if (isDepthFormat(internalFormat)) {
        return GL_DEPTH_COMPONENT;
    }
    const FormatInfo* info = formatInfo(pixelFormat);
    return info != nullptr ? info->baseFormat : 0;
}

GLenum textureClientType(int32_t internalFormat) {
    // GL_DEPTH_STENCIL data only comes packed; everything else is given as bytes.
    return internalFormat == kFormatDepth24Stencil8 ? GL_UNSIGNED_INT_24_8 : GL_UNSIGNED_BYTE;
}

Texture* createTexture(int32_t width, int32_t height, int32_t depth, int32_t dimensions, int32_t wrap,
                       int32_t pixelFormat, int32_t internalFormat, int32_t mipmap, const void* data) {
    const GLenum target = targetOf(dimensions);
    if (target == 0) {
        return nullptr;
    }
    GLuint name = 0;
    gl.glGenTextures(1, &name);
    gl.glEnable(target);
    gl.glBindTexture(target, name);

    const GLint wrapMode = textureWrapGlEnum(wrap);
    gl.glTexParameteri(target, GL_TEXTURE_WRAP_S, wrapMode);
    gl.glTexParameteri(target, GL_TEXTURE_WRAP_T, wrapMode);
    gl.glTexParameteri(target, GL_TEXTURE_WRAP_R, wrapMode);
    gl.glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    if (isDepthFormat(internalFormat)) {
        gl.glTexParameteri(target, GL_DEPTH_TEXTURE_MODE, GL_LUMINANCE);
    }
    gl.glTexParameteri(target, GL_TEXTURE_MIN_FILTER, mipmap == 1 ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);

    const GLint internal = static_cast<GLint>(textureFormatGlEnum(internalFormat));
    const GLenum clientFormat = textureClientFormat(pixelFormat, internalFormat);
    const GLenum clientType = textureClientType(internalFormat);
    if (dimensions == 1) {
        gl.glTexImage1D(target, 0, internal, width, 0, clientFormat, clientType, data);
    } else if (dimensions == 2) {
        gl.glTexImage2D(target, 0, internal, width, height, 0, clientFormat, clientType, data);
    } else if (gl.glTexImage3D != nullptr) {
        // An extension entry point: the loader has already reported it when the driver lacks it.
        gl.glTexImage3D(target, 0, internal, width, height, depth, 0, clientFormat, clientType, data);
    }
    if (mipmap == 1 && gl.glGenerateMipmap != nullptr) {
        gl.glGenerateMipmap(target);
    }

    gl.glDisable(target);
    gl.glBindTexture(target, 0);
    return new Texture{target, name, width, height, internalFormat, 0, 0};
}

Texture* createTexture1D(int32_t width, int32_t pixelFormat, int32_t internalFormat, const void* data) {
    return createTexture(width, 0, 0, 1, kWrapClampToEdge, pixelFormat, internalFormat, 0, data);
}

Texture* createTexture2D(int32_t width, int32_t height, int32_t pixelFormat, int32_t internalFormat,
                         int32_t wrap, const void* data) {
    return createTexture(width, height, 0, 2, wrap, pixelFormat, internalFormat, 0, data);
}

Texture* createTexture3D(int32_t width, int32_t height, int32_t depth, int32_t pixelFormat,
                         int32_t internalFormat, const void* data) {
    return createTexture(width, height, depth, 3, kWrapClampToEdge, pixelFormat, internalFormat, 0, data);
}

void updateTexture2D(Texture* texture, int32_t x, int32_t y, int32_t width, int32_t height,
                     int32_t pixelFormat, const void* data) {
    if (texture == nullptr) {
        return;
    }
    gl.glBindTexture(texture->target, texture->name);
    gl.glTexSubImage2D(texture->target, 0, x, y, width, height,
                       textureClientFormat(pixelFormat, texture->format), textureClientType(texture->format),
                       data);
    gl.glBindTexture(texture->target, 0);
}

cTextureCache::~cTextureCache() {
    // Replaced records are still the cache's: their textures go too.
    for (const std::unique_ptr<Texture>& record : m_records) {
        gl.glDeleteTextures(1, &record->name);
    }
}

Texture* cTextureCache::loadTexture(const std::string& path, int32_t mipmap, int32_t wrap, int32_t compressed,
                                    int32_t dimensions) {
    const int64_t time = fileModificationTime(path);
    const auto cached = m_entries.find(path);
    if (cached != m_entries.end() && cached->second.time == time) {
        return cached->second.texture;
    }

    cImage image(path);
    const int32_t width = image.width();
    const int32_t height = image.height();
    if (dimensions == 0) {
        if (height == 1) {
            dimensions = 1;
        } else {
            dimensions = 2;
            if (!isPowerOfTwo(width) || !isPowerOfTwo(height)) {
                mipmap = 0;
            }
        }
    }

    int32_t pixelFormat = 0;
    int32_t internalFormat = 0;
    const int32_t bitsPerPixel = image.bitsPerPixel();
    if (bitsPerPixel == 32) {
        pixelFormat = kFormatBGRA8;
        internalFormat = compressed != 0 ? kFormatRGBA8Compressed : kFormatRGBA8;
    } else if (bitsPerPixel == 24) {
        pixelFormat = kFormatBGR8;
        internalFormat = compressed != 0 ? kFormatRGB8Compressed : kFormatRGB8;
    } else {
        std::cerr << "images must be 24 or 32 bpp... \"" << path << "\" is " << bitsPerPixel << std::endl;
        return nullptr;
    }

    // FreeImage's rows run bottom-up with 4-byte padding, which is how GL unpacks by default.
    Texture* texture =
        createTexture(width, height, 0, dimensions, wrap, pixelFormat, internalFormat, mipmap, image.bits());
    if (texture == nullptr) {
        return nullptr;
    }
    m_records.emplace_back(texture);
    m_entries[path] = Entry{texture, time};
    return texture;
}

void cTextureCache::loadDefaults() {
    loadTexture("data/textures/default_white.png", kNoMipmaps, kWrapClampToEdge, kCompressed, kDimensionsOfPicture);
    loadTexture("data/textures/default_black.png", kNoMipmaps, kWrapClampToEdge, kCompressed, kDimensionsOfPicture);
}
