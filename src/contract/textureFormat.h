// The one index enumeration used for the pixel (client data) format and the internal format of
// textures. The names are what the render-target dump prints.
#pragma once

#include <cstdint>

enum TextureFormat : int32_t {
    kFormatR8 = 0,
    kFormatRG8 = 1,
    kFormatRGB8 = 2,
    kFormatRGBA8 = 3,
    kFormatBGR8 = 4,
    kFormatBGRA8 = 5,
    kFormatRGB8Compressed = 6,
    kFormatRGBA8Compressed = 7,
    kFormatR16 = 8,
    kFormatRG16 = 9,
    kFormatRGB16 = 10,
    kFormatRGBA16 = 11,
    kFormatDepth = 12,
    kFormatDepth16 = 13,
    kFormatDepth24 = 14,
    kFormatDepth24Stencil8 = 15,
};

// Wrap modes of the texture operations; other values pass 0 to GL.
enum TextureWrap : int32_t { kWrapRepeat = 1, kWrapClampToEdge = 2 };

// The other arguments of loadTexture: mipmaps (a picture whose sides are not powers of two gets
// none), compression, and the dimensions, which 0 leaves to the picture (one row makes a 1D texture).
enum TextureMipmaps : int32_t { kNoMipmaps = 0, kMipmaps = 1 };
enum TextureCompression : int32_t { kUncompressed = 0, kCompressed = 1 };
enum TextureDimensions : int32_t { kDimensionsOfPicture = 0, kTexture1D = 1, kTexture2D = 2 };

constexpr bool isDepthFormat(int32_t format) { return format >= kFormatDepth && format <= kFormatDepth24Stencil8; }
