// Textures on a real driver (Mesa under Xvfb): images loaded through the cache are drawn and read
// back, their bytes compared with the files, and the driver's view of targets, filters, mip levels
// and internal formats checked; every format the engine creates must be accepted without a GL error.
#include "gfx/cImage.h"
#include "gfx/textures.h"

#include "support/glContext.h"
#include "support/cTempDir.h"

#include <FreeImage.h>
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Side in pixels of the window the context is made with, and of the viewport TearDown restores;
// every picture drawn with drawTexelForPixel has to fit inside it, which holds for the widest case
// here (40) and the tallest (30).
constexpr int kWindow = 64;

using Rgba = std::array<uint8_t, 4>;

// The test pattern at (x, y), y counted from the top of the picture.
Rgba patternAt(int x, int y) {
    // Each channel is computed in int and cut to its low 8 bits by the cast, so values wrap:
    // patternAt(2, 1) is (25, 22, 87, 248), and x = 30 gives a red of 333, stored as 77.
    return Rgba{static_cast<uint8_t>(x * 11 + 3), static_cast<uint8_t>(y * 17 + 5),
                static_cast<uint8_t>((x ^ y) * 29), static_cast<uint8_t>(255 - x * 3 - y)};
}

// Saves the pattern; 24-bit files drop the alpha. FreeImage keeps rows bottom-up.
bool savePattern(const std::string& path, FREE_IMAGE_FORMAT format, int width, int height, int bitsPerPixel) {
    // FreeImage pads each scanline to a multiple of four bytes, so a 24-bit picture 21 pixels wide
    // has 63 bytes of pixels in a 64-byte row; the loop below writes only the pixel bytes.
    FIBITMAP* bitmap = FreeImage_Allocate(width, height, bitsPerPixel);
    if (bitmap == nullptr) {
        return false;
    }
    // 3 bytes a pixel for 24-bit, 4 for 32-bit; no other depth is passed here.
    const int bytes = bitsPerPixel / 8;
    for (int y = 0; y < height; ++y) {
        // FreeImage's scanline 0 is the bottom of the picture, so picture row y goes to scanline
        // height - 1 - y: with height 13, row 0 lands in scanline 12.
        BYTE* row = FreeImage_GetScanLine(bitmap, height - 1 - y);
        for (int x = 0; x < width; ++x) {
            const Rgba p = patternAt(x, y);
            // FI_RGBA_RED and its siblings give each channel's byte offset within a pixel in
            // FreeImage's memory order, so red lands where FreeImage reads red whatever that order
            // is.
            row[x * bytes + FI_RGBA_RED] = p[0];
            row[x * bytes + FI_RGBA_GREEN] = p[1];
            row[x * bytes + FI_RGBA_BLUE] = p[2];
            if (bytes == 4) {
                row[x * bytes + FI_RGBA_ALPHA] = p[3];
            }
        }
    }
    // Only JPEG gets a flag, the highest quality preset, which keeps its lossy coding as near the
    // pattern as it goes; other formats save with the default flags 0.
    const bool saved =
        FreeImage_Save(format, bitmap, path.c_str(), format == FIF_JPEG ? JPEG_QUALITYSUPERB : 0);
    // The bitmap is freed whether or not the save worked; the result only reports the save.
    FreeImage_Unload(bitmap);
    return saved;
}

GLint levelParameter(const Texture& texture, GLint level, GLenum name) {
    // Starts at -1 so a query GL rejects, which leaves the output untouched, shows up as -1 in the
    // failing expectation.
    GLint value = -1;
    // Binds the texture to its own target, 1D, 2D or 3D, for the query and unbinds afterwards, so
    // the helpers leave no texture bound for the next step.
    gl.glBindTexture(texture.target, texture.name);
    gl.glGetTexLevelParameteriv(texture.target, level, name, &value);
    gl.glBindTexture(texture.target, 0);
    return value;
}

// Same bind, query and unbind as levelParameter, for per-texture state such as filters and wrap
// modes rather than per-level size and format.
GLint textureParameter(const Texture& texture, GLenum name) {
    GLint value = -1;
    gl.glBindTexture(texture.target, texture.name);
    gl.glGetTexParameteriv(texture.target, name, &value);
    gl.glBindTexture(texture.target, 0);
    return value;
}

// Reads level 0 as unsigned bytes in the given client format into a zeroed buffer of size bytes;
// glGetTexImage writes the whole level, so the caller must size the buffer for every row including
// the padding set below.
std::vector<uint8_t> textureBytes(const Texture& texture, GLenum format, size_t size) {
    std::vector<uint8_t> bytes(size, 0);
    gl.glBindTexture(texture.target, texture.name);
    // Pack alignment 4 starts each returned row on a four-byte boundary, the row layout FreeImage
    // uses, so a 5-pixel 24-bit texture comes back as 16-byte rows, 15 of pixels and one left as
    // it was, matching cImage's pitch.
    gl.glPixelStorei(GL_PACK_ALIGNMENT, 4);
    gl.glGetTexImage(texture.target, 0, format, GL_UNSIGNED_BYTE, bytes.data());
    gl.glBindTexture(texture.target, 0);
    return bytes;
}

std::string drainGlErrors() {
    std::string errors;
    // glGetError hands back one recorded error per call, so it is polled until GL_NO_ERROR; codes
    // come back in decimal, each followed by a space, and an empty string means none.
    for (GLenum error = gl.glGetError(); error != GL_NO_ERROR; error = gl.glGetError()) {
        errors += std::to_string(error) + " ";
    }
    return errors;
}

// A failed compile adds a non-fatal failure with the driver's log but still returns the shader, so
// the link in drawTexelForPixel fails and its assertion stops the draw.
GLuint compile(GLenum kind, const char* source) {
    const GLuint shader = gl.glCreateShader(kind);
    gl.glShaderSource(shader, 1, &source, nullptr);
    gl.glCompileShader(shader);
    GLint ok = 0;
    gl.glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == 0) {
        // The zeroed buffer keeps the log terminated even if the driver writes nothing; longer
        // logs are cut to 1023 characters.
        char log[1024] = {};
        gl.glGetShaderInfoLog(shader, sizeof(log), nullptr, log);
        ADD_FAILURE() << log;
    }
    return shader;
}

// Draws the texture texel for pixel over the viewport: a triangle covering it, made from the vertex
// index, and texelFetch, so no filtering blurs what is read back.
void drawTexelForPixel(const Texture& texture, int width, int height) {
    // Vertex ids 0, 1 and 2 give corners (-1, -1), (3, -1) and (-1, 3); for id 1, (1 & 1) * 4 - 1
    // = 3 and (1 >> 1) * 4 - 1 = -1. That one triangle covers the whole clip square, so no vertex
    // data is needed and every viewport pixel gets a fragment.
    const char* vertex =
        "#version 130\n"
        "void main() {\n"
        "    vec2 corner = vec2(float((gl_VertexID & 1) * 4 - 1), float((gl_VertexID >> 1) * 4 - 1));\n"
        "    gl_Position = vec4(corner, 0.0, 1.0);\n"
        "}\n";
    // gl_FragCoord holds pixel centres such as (4.5, 2.5); the conversion to ivec2 drops the half,
    // so pixel (4, 2) fetches texel (4, 2) of level 0. Texel row 0, the first uploaded row, lands
    // in the bottom window row.
    const char* fragment = "#version 130\n"
                           "uniform sampler2D image;\n"
                           "out vec4 colour;\n"
                           "void main() { colour = texelFetch(image, ivec2(gl_FragCoord.xy), 0); }\n";
    const GLuint program = gl.glCreateProgram();
    const GLuint vs = compile(GL_VERTEX_SHADER, vertex);
    const GLuint fs = compile(GL_FRAGMENT_SHADER, fragment);
    gl.glAttachShader(program, vs);
    gl.glAttachShader(program, fs);
    gl.glLinkProgram(program);
    GLint linked = 0;
    gl.glGetProgramiv(program, GL_LINK_STATUS, &linked);
    // A failed link ends this helper before anything is drawn; the calling test goes on and
    // reports the cleared background as wrong pixels.
    ASSERT_NE(linked, 0);

    // The viewport is shrunk to the picture so window pixel (x, y) maps one to one onto texel (x,
    // y); TearDown puts the full window back.
    gl.glViewport(0, 0, width, height);
    // Clearing to a uniform grey means a draw that writes nothing leaves neither the previous
    // test's picture nor black behind.
    gl.glClearColor(0.5f, 0.5f, 0.5f, 1.0f);
    gl.glClear(GL_COLOR_BUFFER_BIT);
    gl.glUseProgram(program);
    // The sampler is pointed at unit 0 and the texture bound there on the 2D target, so only 2D
    // textures can be drawn this way.
    gl.glUniform1i(gl.glGetUniformLocation(program, "image"), 0);
    gl.glActiveTexture(GL_TEXTURE0);
    gl.glBindTexture(GL_TEXTURE_2D, texture.name);
    // Three vertices with no arrays enabled: the vertex shader builds positions from gl_VertexID
    // alone.
    gl.glDrawArrays(GL_TRIANGLES, 0, 3);
    // glFinish returns only once the draw has completed, before the caller reads pixels back.
    gl.glFinish();

    // Everything made here is unbound and deleted, so each call starts from fresh objects and no
    // program stays in use.
    gl.glBindTexture(GL_TEXTURE_2D, 0);
    gl.glUseProgram(0);
    gl.glDeleteProgram(program);
    gl.glDeleteShader(vs);
    gl.glDeleteShader(fs);
}

// Each test gets a GL context on a 64x64 window and its own temporary folder for image files.
class RealTextures : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(ensureGlContext(kWindow, kWindow));
        // Errors left by earlier work are cleared so each test's drainGlErrors check sees only its
        // own calls.
        drainGlErrors();
    }
    // drawTexelForPixel leaves the viewport at the last picture's size; resetting it keeps later
    // tests from drawing into a smaller area.
    void TearDown() override { gl.glViewport(0, 0, kWindow, kWindow); }

    cTempDir m_dir;
};

// Round trip through file, cache and draw: each pattern is saved, loaded without mipmaps or
// compression and clamped, drawn texel per pixel and read back. Only red, green and blue are
// compared, since the 24-bit cases carry no alpha.
TEST_F(RealTextures, DrawnImageIsUprightWithItsColours) {
    struct Case {
        const char* what;
        FREE_IMAGE_FORMAT format;
        int width;
        int height;
        int bitsPerPixel;
    };
    // Widths of 21 and 7 at 3 bytes give rows of 63 and 21 bytes, so the upload has to cope with
    // padded rows. Every height is above 1, so the cache makes 2D textures the 2D draw can sample.
    const Case cases[] = {
        {"32-bit PNG", FIF_PNG, 16, 16, 32},
        {"24-bit PNG with padded rows", FIF_PNG, 21, 13, 24},
        {"32-bit PNG, wide", FIF_PNG, 40, 9, 32},
        {"24-bit PNG, tall", FIF_PNG, 7, 30, 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = m_dir.file(std::string(c.what) + "." + FreeImage_GetFormatFromFIF(c.format));
        ASSERT_TRUE(savePattern(path, c.format, c.width, c.height, c.bitsPerPixel));
        cTextureCache cache;
        // No mipmaps, clamp to edge, no compression and dimensions 0, which leaves the target to
        // the cache.
        const Texture* texture = cache.loadTexture(path, 0, kWrapClampToEdge, 0, 0);
        ASSERT_NE(texture, nullptr);
        // Only the picture's own width and height are drawn; the rest of the window keeps the
        // clear colour.
        drawTexelForPixel(*texture, c.width, c.height);
        EXPECT_EQ(drainGlErrors(), "");

        // Read back bottom row first: the picture's last row sits at the bottom of the window.
        const std::vector<uint8_t> pixels = readPixels(0, 0, c.width, c.height);
        int wrong = 0;
        // Window row 0 is the bottom, and the texture holds FreeImage's bottom scanline first, so
        // readback row `row` should show picture row height - 1 - row: in the 13-row case,
        // readback row 0 is picture row 12.
        for (int row = 0; row < c.height; ++row) {
            for (int x = 0; x < c.width; ++x) {
                const Rgba want = patternAt(x, c.height - 1 - row);
                // The readback is indexed four bytes a pixel with rows packed tightly: pixel (x,
                // row) starts at (row * width + x) * 4.
                const uint8_t* got = &pixels[(static_cast<size_t>(row) * c.width + x) * 4];
                if (got[0] != want[0] || got[1] != want[1] || got[2] != want[2]) {
                    // Only the first three wrong pixels are printed, so a wholly wrong picture
                    // gives three lines plus the count below rather than hundreds.
                    if (++wrong <= 3) {
                        ADD_FAILURE() << "pixel " << x << "," << row << " is " << int(got[0]) << " "
                                      << int(got[1]) << " " << int(got[2]) << ", want " << int(want[0]) << " "
                                      << int(want[1]) << " " << int(want[2]);
                    }
                }
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

// Compares level 0 of the texture with the decoded image byte for byte, alpha included; dimensions
// 2 keeps even the one-pixel case a 2D texture.
TEST_F(RealTextures, TextureHoldsTheFilesBytesAlphaAndRowPaddingIncluded) {
    struct Case {
        const char* what;
        int width;
        int height;
        int bitsPerPixel;
        GLenum readFormat;
    };
    // Read formats follow the BGR or BGRA order of the loaded bits, so GL returns the bytes in the
    // order they went in. Five or one 24-bit pixels leave one padding byte per row.
    const Case cases[] = {
        {"32-bit", 9, 5, 32, GL_BGRA},
        {"24-bit, rows padded to 4 bytes", 5, 3, 24, GL_BGR},
        {"24-bit, one pixel", 1, 1, 24, GL_BGR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = m_dir.file(std::string(c.what) + ".png");
        ASSERT_TRUE(savePattern(path, FIF_PNG, c.width, c.height, c.bitsPerPixel));
        cTextureCache cache;
        const Texture* texture = cache.loadTexture(path, 0, kWrapRepeat, 0, 2);
        ASSERT_NE(texture, nullptr);

        // The file is decoded again through cImage to get the expected bytes and the pitch
        // FreeImage chose.
        cImage image(path);
        ASSERT_TRUE(image.loaded());
        // The whole image including row padding: in the 5x3 case, pitch 16 times 3 rows gives 48
        // bytes.
        const size_t size = static_cast<size_t>(image.pitch()) * image.height();
        std::vector<uint8_t> expected(image.bits(), image.bits() + size);
        std::vector<uint8_t> got = textureBytes(*texture, c.readFormat, size);
        // Only the pixels count, not what lies in the padding at the end of each row.
        const size_t rowBytes = static_cast<size_t>(c.width) * c.bitsPerPixel / 8;
        for (int y = 0; y < c.height; ++y) {
            const size_t start = static_cast<size_t>(y) * image.pitch();
            std::fill(expected.begin() + start + rowBytes, expected.begin() + start + image.pitch(), 0);
            std::fill(got.begin() + start + rowBytes, got.begin() + start + image.pitch(), 0);
        }
        EXPECT_EQ(got, expected);
        EXPECT_EQ(drainGlErrors(), "");
    }
}

// With the mipmap flag 1 and dimensions left to the cache, 256x256 gets the mipmap filter and a
// level 1 128 wide, while 300x200 gets plain linear filtering and no level 1, which GL reports as
// width 0.
TEST_F(RealTextures, MipmapsOnlyForPowerOfTwoSides) {
    struct Case {
        int width;
        int height;
        GLint minFilter;
        GLint levelOneWidth;
    };
    const Case cases[] = {{256, 256, GL_LINEAR_MIPMAP_LINEAR, 128}, {300, 200, GL_LINEAR, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const std::string path = m_dir.file("mip" + std::to_string(c.width) + ".png");
        ASSERT_TRUE(savePattern(path, FIF_PNG, c.width, c.height, 32));
        cTextureCache cache;
        const Texture* texture = cache.loadTexture(path, 1, kWrapRepeat, 0, 0);
        ASSERT_NE(texture, nullptr);
        // The 300x200 image is still 2D; only its mipmaps are dropped.
        EXPECT_EQ(texture->target, static_cast<uint32_t>(GL_TEXTURE_2D));
        EXPECT_EQ(textureParameter(*texture, GL_TEXTURE_MIN_FILTER), c.minFilter);
        EXPECT_EQ(textureParameter(*texture, GL_TEXTURE_MAG_FILTER), GL_LINEAR);
        EXPECT_EQ(textureParameter(*texture, GL_TEXTURE_WRAP_S), GL_REPEAT);
        EXPECT_EQ(levelParameter(*texture, 0, GL_TEXTURE_WIDTH), c.width);
        EXPECT_EQ(levelParameter(*texture, 1, GL_TEXTURE_WIDTH), c.levelOneWidth);
        EXPECT_EQ(drainGlErrors(), "");
    }
}

// A picture one row high, left to the cache, becomes a 1D texture whose data comes back unchanged.
TEST_F(RealTextures, OneRowImageBecomesA1DTexture) {
    const std::string path = m_dir.file("row.png");
    ASSERT_TRUE(savePattern(path, FIF_PNG, 256, 1, 32));
    cTextureCache cache;
    const Texture* texture = cache.loadTexture(path, 0, kWrapClampToEdge, 0, 0);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->target, static_cast<uint32_t>(GL_TEXTURE_1D));
    EXPECT_EQ(levelParameter(*texture, 0, GL_TEXTURE_WIDTH), 256);
    EXPECT_EQ(textureParameter(*texture, GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);
    // Read back as RGBA, GL reorders channels from whatever order they were uploaded in, so the
    // bytes compare directly with patternAt: x = 1 should give 14, 5, 29, 252.
    std::vector<uint8_t> bytes = textureBytes(*texture, GL_RGBA, 256 * 4);
    for (int x : {0, 1, 100, 255}) {
        SCOPED_TRACE(x);
        const Rgba want = patternAt(x, 0);
        EXPECT_EQ(Rgba({bytes[x * 4], bytes[x * 4 + 1], bytes[x * 4 + 2], bytes[x * 4 + 3]}), want);
    }
    EXPECT_EQ(drainGlErrors(), "");
}

TEST_F(RealTextures, CompressedFlagGivesADriverCompressedFormat) {
    // GL_COMPRESSED_RGB is generic: the driver swaps in a specific compressed format of its choosing
    // (Mesa's llvmpipe picks GL_COMPRESSED_RGB_S3TC_DXT1_EXT) and reports that one.
    struct Case {
        int32_t compressed;
        int32_t format;
        GLint driverCompressed;
    };
    // Flag 1 must record kFormatRGB8Compressed and give a driver-compressed level; flag 0 records
    // kFormatRGB8 with GL_RGB8 as the internal format.
    const Case cases[] = {{1, kFormatRGB8Compressed, GL_TRUE}, {0, kFormatRGB8, GL_FALSE}};
    const std::string path = m_dir.file("photo.jpg");
    // A 24-bit JPEG, so the uncompressed case maps to RGB8 rather than RGBA8.
    ASSERT_TRUE(savePattern(path, FIF_JPEG, 64, 64, 24));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.compressed);
        cTextureCache cache;
        const Texture* texture = cache.loadTexture(path, 0, kWrapRepeat, c.compressed, 0);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->format, c.format);
        const GLint internal = levelParameter(*texture, 0, GL_TEXTURE_INTERNAL_FORMAT);
        // Printed to stdout only to show which specific format the driver chose; nothing checks
        // the text.
        std::printf("compressed flag %d: driver reports internal format 0x%04X\n", c.compressed,
                    static_cast<unsigned>(internal));
        EXPECT_EQ(levelParameter(*texture, 0, GL_TEXTURE_COMPRESSED), c.driverCompressed);
        if (c.driverCompressed == GL_FALSE) {
            EXPECT_EQ(internal, GL_RGB8);
        } else {
            EXPECT_NE(internal, GL_RGB8);
            // A compressed level must also report a nonzero byte size.
            EXPECT_GT(levelParameter(*texture, 0, GL_TEXTURE_COMPRESSED_IMAGE_SIZE), 0);
        }
        EXPECT_EQ(drainGlErrors(), "");
    }
}

// Every internal format goes through createTexture in 1D, 2D and 3D, with data and as storage
// only; each must leave no GL error and a level 0 eight wide, and depth formats must also show
// luminance depth mode.
TEST_F(RealTextures, EveryCreatableFormatIsAcceptedByTheDriver) {
    // BGR8 and BGRA8 name client orders, not internal formats: GL refuses them as internal formats.
    const int32_t formats[] = {kFormatR8,
                               kFormatRG8,
                               kFormatRGB8,
                               kFormatRGBA8,
                               kFormatRGB8Compressed,
                               kFormatRGBA8Compressed,
                               kFormatR16,
                               kFormatRG16,
                               kFormatRGB16,
                               kFormatRGBA16,
                               kFormatDepth,
                               kFormatDepth16,
                               kFormatDepth24,
                               kFormatDepth24Stencil8};
    // 4096 bytes of 0x55, more than an 8x8x4 texture needs even at 8 bytes a texel (2048), so
    // every upload reads inside the buffer.
    std::vector<uint8_t> data(8 * 8 * 8 * 8, 0x55);
    for (int32_t format : formats) {
        for (int32_t dimensions : {1, 2, 3}) {
            if (dimensions == 3 && isDepthFormat(format)) {
                continue; // GL has no 3D depth textures
            }
            for (const void* pixels :
                 {static_cast<const void*>(data.data()), static_cast<const void*>(nullptr)}) {
                SCOPED_TRACE(std::string(textureFormatName(format)) + " in " + std::to_string(dimensions) +
                             "D, " + (pixels != nullptr ? "with data" : "storage only"));
                // Width 8, height 8, depth 4, the dimension count, repeat wrap, the same index as
                // pixel and internal format, no mipmaps, and either the data or null, which asks
                // GL for storage only.
                std::unique_ptr<Texture> texture(
                    createTexture(8, 8, 4, dimensions, kWrapRepeat, format, format, 0, pixels));
                ASSERT_NE(texture, nullptr);
                EXPECT_EQ(drainGlErrors(), "");
                EXPECT_EQ(levelParameter(*texture, 0, GL_TEXTURE_WIDTH), 8);
                if (isDepthFormat(format)) {
                    EXPECT_EQ(textureParameter(*texture, GL_DEPTH_TEXTURE_MODE), GL_LUMINANCE);
                }
                // The GL name is deleted here, before the unique_ptr frees the record.
                gl.glDeleteTextures(1, &texture->name);
            }
        }
    }
    // Colour data in a client order GL only takes as a client format.
    for (int32_t pixelFormat : {kFormatBGR8, kFormatBGRA8, kFormatRGBA8Compressed}) {
        SCOPED_TRACE(textureFormatName(pixelFormat));
        // A BGR or BGRA client order, or the compressed RGBA index, as the pixel format of an
        // RGBA8 texture; only the absence of GL errors is checked.
        std::unique_ptr<Texture> texture(
            createTexture2D(8, 8, pixelFormat, kFormatRGBA8, kWrapRepeat, data.data()));
        EXPECT_EQ(drainGlErrors(), "");
        gl.glDeleteTextures(1, &texture->name);
    }
}

// updateTexture2D must rewrite just the given rectangle, converting from the client order it is
// given.
TEST_F(RealTextures, UpdateReplacesOnlyTheRegion) {
    // Every byte starts at 10, so any change outside the patch shows in the comparison.
    std::vector<uint8_t> start(4 * 4 * 4, 10);
    std::unique_ptr<Texture> texture(
        createTexture2D(4, 4, kFormatRGBA8, kFormatRGBA8, kWrapRepeat, start.data()));
    // Two pixels in BGRA order at (1, 2) and (2, 2).
    const uint8_t patch[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // Region at x 1, y 2, two pixels wide and one high, in BGRA order.
    updateTexture2D(texture.get(), 1, 2, 2, 1, kFormatBGRA8, patch);
    EXPECT_EQ(drainGlErrors(), "");

    std::vector<uint8_t> expected = start;
    // Reading back as RGBA swaps the first and third byte of each pixel: BGRA 1, 2, 3, 4 becomes
    // 3, 2, 1, 4.
    const uint8_t rgba[8] = {3, 2, 1, 4, 7, 6, 5, 8};
    // Row 2, column 1 of a 4-pixel-wide RGBA image starts at byte (2 * 4 + 1) * 4 = 36; the two
    // patched pixels fill bytes 36 to 43.
    std::memcpy(&expected[(2 * 4 + 1) * 4], rgba, sizeof(rgba));
    EXPECT_EQ(textureBytes(*texture, GL_RGBA, expected.size()), expected);
    gl.glDeleteTextures(1, &texture->name);
}

} // namespace
