// Texture creation and update through the GL table, the texture-format names and GL enums, and the
// cache of textures loaded from image files, keyed by path and reloaded when a file's time changes.
// Texture records are allocated here and handed out as plain pointers that stay valid for the run.
#pragma once

#include "contract/renderRecords.h"
#include "contract/textureFormat.h"
#include "gfx/gl/glTable.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

// "R8", "RGBA8_COMPRESSED" and the like; "UNKNOWN" for indices without a name.
const char* textureFormatName(int32_t format);
// The GL enum of a format index; 0 for indices outside the enumeration.
GLenum textureFormatGlEnum(int32_t format);
// GL_REPEAT, GL_CLAMP_TO_EDGE, or 0 for any other wrap value.
GLint textureWrapGlEnum(int32_t wrap);

// The client (pixel data) format and type GL is given for data in pixelFormat going into a texture
// of internalFormat. GL takes only base formats here, so sized and compressed enums become their
// base format; a depth texture takes GL_DEPTH_COMPONENT bytes, or GL_DEPTH_STENCIL as packed 24/8
// words for the combined format, whatever the pixel format says.
GLenum textureClientFormat(int32_t pixelFormat, int32_t internalFormat);
GLenum textureClientType(int32_t internalFormat);

// Creates a texture of 1, 2 or 3 dimensions (null, with no GL call, for any other count) and uploads
// data in pixelFormat, or only allocates storage when data is null. Mipmaps are generated when
// mipmap is 1. The caller owns the returned record.
Texture* createTexture(int32_t width, int32_t height, int32_t depth, int32_t dimensions, int32_t wrap,
                       int32_t pixelFormat, int32_t internalFormat, int32_t mipmap, const void* data);
Texture* createTexture1D(int32_t width, int32_t pixelFormat, int32_t internalFormat, const void* data);
Texture* createTexture2D(int32_t width, int32_t height, int32_t pixelFormat, int32_t internalFormat,
                         int32_t wrap, const void* data);
Texture* createTexture3D(int32_t width, int32_t height, int32_t depth, int32_t pixelFormat,
                         int32_t internalFormat, const void* data);
// Replaces a region of level 0 with data in pixelFormat; does nothing for a null texture.
void updateTexture2D(Texture* texture, int32_t x, int32_t y, int32_t width, int32_t height,
                     int32_t pixelFormat, const void* data);

// Textures loaded from 24- and 32-bit images, by path. A request for a file whose modification time
// is what it was at the last load returns the same record without touching GL; a changed file is
// loaded into a new texture and the older record stays valid. The cache owns every record it made,
// replaced ones included, until it is destroyed at shutdown.
class cTextureCache {
public:
    cTextureCache() = default;
    // Deletes the GL texture of every record it made, replaced ones included.
    ~cTextureCache();
    cTextureCache(const cTextureCache&) = delete;
    cTextureCache& operator=(const cTextureCache&) = delete;

    // dimensions 0 picks 1 for an image one row high and 2 otherwise, and then drops mipmaps for
    // sides that are not powers of two. Null, with a message, for images that are not 24 or 32 bits
    // per pixel or could not be loaded; nothing is cached then, so a later request tries again.
    Texture* loadTexture(const std::string& path, int32_t mipmap, int32_t wrap, int32_t compressed,
                         int32_t dimensions);
    // The white and black default textures of the data folder.
    void loadDefaults();

private:
    struct Entry {
        Texture* texture = nullptr;
        int64_t time = 0;
    };
    std::unordered_map<std::string, Entry> m_entries;
    std::vector<std::unique_ptr<Texture>> m_records;
};
