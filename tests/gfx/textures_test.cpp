// Texture creation, update and the texture cache against a recording GL: the exact call sequences,
// the format table, the cache's reuse and reload by file time, and the images it turns away with
// their messages. Test images are written with FreeImage into a temporary folder.
#include "gfx/cImage.h"
#include "gfx/textures.h"
#include "host/fileHelpers.h"

#include "support/glRecorder.h"
#include "support/cTempDir.h"

#include <FreeImage.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using Calls = std::vector<std::string>;

// Expected calls use kData wherever the code passes a non-null pointer of its own, such as the
// names array or the decoded image bits, so they rely on a recorded pointer matching kData
// whatever its address; kNull is the null case.
const uint8_t g_somePixels[64] = {};
const void* const kData = g_somePixels;
const void* const kNull = nullptr;

// glGenTextures hands out 7, 8, 9... and records itself.
GLuint g_nextName = 7;
// Installed as glGenTextures by TextureCalls::SetUp: records the call, then writes consecutive
// names from g_nextName, so after a reset to 7 the first texture is 7, the next 8, and so on.
void generateNames(GLsizei count, GLuint* names) {
    cGlRecorder::record(glCall("glGenTextures", count, names));
    for (GLsizei i = 0; i < count; ++i) {
        names[i] = g_nextName++;
    }
}

// glDeleteTextures records the names it is given rather than the pointer.
void deleteNames(GLsizei count, const GLuint* names) {
    // One recorded call per name, so deleting several at once shows as single calls that can be
    // sorted and compared without regard to order or batching.
    for (GLsizei i = 0; i < count; ++i) {
        cGlRecorder::record(glCall("glDeleteTextures", names[i]));
    }
}

// The calls createTexture makes, from its documented steps.
Calls creationCalls(GLenum target, GLuint name, GLint wrap, bool depth, bool mipmap,
                    const std::string& upload) {
    // Builds the expected sequence for one texture: wrap is set on S, T and R even for 1D and 2D
    // targets, the depth mode comes only for depth formats and before the minification filter, and
    // glGenerateMipmap follows the upload when mipmapped. The upload is passed in as text because
    // its arguments differ per target.
    Calls calls = {glCall("glGenTextures", 1, kData),
                   glCall("glEnable", target),
                   glCall("glBindTexture", target, name),
                   glCall("glTexParameteri", target, GL_TEXTURE_WRAP_S, wrap),
                   glCall("glTexParameteri", target, GL_TEXTURE_WRAP_T, wrap),
                   glCall("glTexParameteri", target, GL_TEXTURE_WRAP_R, wrap),
                   glCall("glTexParameteri", target, GL_TEXTURE_MAG_FILTER, GL_LINEAR)};
    if (depth) {
        calls.push_back(glCall("glTexParameteri", target, GL_DEPTH_TEXTURE_MODE, GL_LUMINANCE));
    }
    calls.push_back(glCall("glTexParameteri", target, GL_TEXTURE_MIN_FILTER,
                           mipmap ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR));
    calls.push_back(upload);
    if (mipmap) {
        calls.push_back(glCall("glGenerateMipmap", target));
    }
    calls.push_back(glCall("glDisable", target));
    calls.push_back(glCall("glBindTexture", target, 0u));
    return calls;
}

// Every test using this fixture starts at name 7 with the two recording entry points installed;
// m_recorder's calls() are what each test compares.
class TextureCalls : public testing::Test {
protected:
    void SetUp() override {
        // The counter is global, so it is reset here; without this the names would depend on which
        // tests ran before.
        g_nextName = 7;
        gl.glGenTextures = &generateNames;
        gl.glDeleteTextures = &deleteNames;
    }

    cGlRecorder m_recorder;
};

// ---- formats ---------------------------------------------------------------------------------------

TEST(TextureFormats, NamesAndGlEnumsOfEveryIndex) {
    struct Case {
        int32_t format;
        const char* name;
        GLenum glEnum;
    };
    // Indices 0 to 15 each have an expected name and enum; anything outside, down to the extremes
    // of int32_t, must give "UNKNOWN" and 0.
    const Case cases[] = {
        {0, "R8", GL_RED},
        {1, "RG8", GL_RG8},
        {2, "RGB8", GL_RGB8},
        {3, "RGBA8", GL_RGBA8},
        {4, "BGR8", GL_BGR},
        {5, "BGRA8", GL_BGRA},
        {6, "RGB8_COMPRESSED", GL_COMPRESSED_RGB},
        {7, "RGBA8_COMPRESSED", GL_COMPRESSED_RGBA},
        {8, "R16", GL_R16},
        {9, "UNKNOWN", GL_RG16},
        {10, "RGB16", GL_RGB16},
        {11, "RGBA16", GL_RGBA16},
        {12, "DEPTH", GL_DEPTH_COMPONENT},
        {13, "DEPTH16", GL_DEPTH_COMPONENT16},
        {14, "DEPTH24", GL_DEPTH_COMPONENT24},
        {15, "DEPTH24_STENCIL8", GL_DEPTH24_STENCIL8},
        {16, "UNKNOWN", 0},
        {-1, "UNKNOWN", 0},
        {INT32_MAX, "UNKNOWN", 0},
        {INT32_MIN, "UNKNOWN", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_STREQ(textureFormatName(c.format), c.name);
        EXPECT_EQ(textureFormatGlEnum(c.format), c.glEnum);
    }
}

TEST(TextureFormats, ClientFormatsAreBaseFormatsWithTypesTheInternalFormatAccepts) {
    struct Case {
        int32_t pixelFormat;
        int32_t internalFormat;
        GLenum format;
        GLenum type;
    };
    // The type depends only on the internal format: GL_UNSIGNED_INT_24_8 for depth-stencil,
    // GL_UNSIGNED_BYTE for every other case listed; pixel format 16 is out of range and gives
    // client format 0.
    const Case cases[] = {
        {kFormatR8, kFormatR8, GL_RED, GL_UNSIGNED_BYTE},
        {kFormatRG8, kFormatRG8, GL_RG, GL_UNSIGNED_BYTE},
        {kFormatRGB8, kFormatRGB8, GL_RGB, GL_UNSIGNED_BYTE},
        {kFormatRGBA8, kFormatRGBA8, GL_RGBA, GL_UNSIGNED_BYTE},
        {kFormatBGR8, kFormatRGB8Compressed, GL_BGR, GL_UNSIGNED_BYTE},
        {kFormatBGRA8, kFormatRGBA8, GL_BGRA, GL_UNSIGNED_BYTE},
        {kFormatRGB8Compressed, kFormatRGB8, GL_RGB, GL_UNSIGNED_BYTE},
        {kFormatRGBA8Compressed, kFormatRGBA8, GL_RGBA, GL_UNSIGNED_BYTE},
        {kFormatR16, kFormatR16, GL_RED, GL_UNSIGNED_BYTE},
        {kFormatRG16, kFormatRG16, GL_RG, GL_UNSIGNED_BYTE},
        {kFormatRGB16, kFormatRGB16, GL_RGB, GL_UNSIGNED_BYTE},
        {kFormatRGBA16, kFormatRGBA16, GL_RGBA, GL_UNSIGNED_BYTE},
        {kFormatDepth, kFormatDepth, GL_DEPTH_COMPONENT, GL_UNSIGNED_BYTE},
        {kFormatRGBA8, kFormatDepth16, GL_DEPTH_COMPONENT, GL_UNSIGNED_BYTE},
        {kFormatDepth24, kFormatDepth24, GL_DEPTH_COMPONENT, GL_UNSIGNED_BYTE},
        {kFormatDepth24, kFormatDepth24Stencil8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8},
        {16, kFormatRGBA8, 0, GL_UNSIGNED_BYTE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(textureFormatName(c.pixelFormat)) + " into " +
                     textureFormatName(c.internalFormat));
        EXPECT_EQ(textureClientFormat(c.pixelFormat, c.internalFormat), c.format);
        EXPECT_EQ(textureClientType(c.internalFormat), c.type);
    }
}

// ---- creation and update ---------------------------------------------------------------------------

TEST_F(TextureCalls, Rgba8TextureWithoutMipmapsIsTheExactSequence) {
    // 4x2, depth 0, two dimensions, clamp to edge, RGBA8 as pixel and internal format, no mipmaps,
    // with data.
    std::unique_ptr<Texture> texture(
        createTexture(4, 2, 0, 2, kWrapClampToEdge, kFormatRGBA8, kFormatRGBA8, 0, kData));
    const Calls expected = {
        glCall("glGenTextures", 1, kData),
        glCall("glEnable", GL_TEXTURE_2D),
        glCall("glBindTexture", GL_TEXTURE_2D, 7u),
        glCall("glTexParameteri", GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE),
        glCall("glTexParameteri", GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE),
        glCall("glTexParameteri", GL_TEXTURE_2D, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE),
        glCall("glTexParameteri", GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR),
        glCall("glTexParameteri", GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR),
        glCall("glTexImage2D", GL_TEXTURE_2D, 0, GL_RGBA8, 4, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, kData),
        glCall("glDisable", GL_TEXTURE_2D),
        glCall("glBindTexture", GL_TEXTURE_2D, 0u),
    };
    EXPECT_EQ(m_recorder.calls(), expected);
    ASSERT_NE(texture, nullptr);
    // The record keeps the target, the generated name, the size and the format; srgb and spare
    // start at 0.
    EXPECT_EQ(texture->target, static_cast<uint32_t>(GL_TEXTURE_2D));
    EXPECT_EQ(texture->name, 7u);
    EXPECT_EQ(texture->width, 4);
    EXPECT_EQ(texture->height, 2);
    EXPECT_EQ(texture->format, kFormatRGBA8);
    EXPECT_EQ(texture->srgb, 0);
    EXPECT_EQ(texture->spare, 0u);
}

// With the mipmap flag 1 the minification filter becomes trilinear and glGenerateMipmap comes
// after the upload, since it builds the smaller levels from level 0's contents.
TEST_F(TextureCalls, Rgba8TextureWithMipmapsFiltersThemAndGeneratesThemAfterTheUpload) {
    std::unique_ptr<Texture> texture(
        createTexture(8, 8, 0, 2, kWrapRepeat, kFormatRGBA8, kFormatRGBA8, 1, kData));
    const Calls expected = {
        glCall("glGenTextures", 1, kData),
        glCall("glEnable", GL_TEXTURE_2D),
        glCall("glBindTexture", GL_TEXTURE_2D, 7u),
        glCall("glTexParameteri", GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT),
        glCall("glTexParameteri", GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT),
        glCall("glTexParameteri", GL_TEXTURE_2D, GL_TEXTURE_WRAP_R, GL_REPEAT),
        glCall("glTexParameteri", GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR),
        glCall("glTexParameteri", GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR),
        glCall("glTexImage2D", GL_TEXTURE_2D, 0, GL_RGBA8, 8, 8, 0, GL_RGBA, GL_UNSIGNED_BYTE, kData),
        glCall("glGenerateMipmap", GL_TEXTURE_2D),
        glCall("glDisable", GL_TEXTURE_2D),
        glCall("glBindTexture", GL_TEXTURE_2D, 0u),
    };
    EXPECT_EQ(m_recorder.calls(), expected);
}

TEST_F(TextureCalls, EachEntryPointMakesItsKindOfTexture) {
    // Each case pairs a creator with the expected calls and record; the record's aggregate runs
    // target, name, width, height, format and two more fields, and only the first five are
    // compared.
    struct Case {
        const char* what;
        Texture* (*create)();
        Calls expected;
        Texture record;
    };
    const Case cases[] = {
        {"depth texture, storage only",
         [] {
             // A depth format adds the depth mode call, and the null pointer reaches glTexImage2D
             // as kNull, so GL only allocates storage.
             return createTexture(16, 16, 0, 2, kWrapClampToEdge, kFormatDepth24, kFormatDepth24, 0, nullptr);
         },
         creationCalls(GL_TEXTURE_2D, 7, GL_CLAMP_TO_EDGE, true, false,
                       glCall("glTexImage2D", GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, 16, 16, 0,
                              GL_DEPTH_COMPONENT, GL_UNSIGNED_BYTE, kNull)),
         {GL_TEXTURE_2D, 7, 16, 16, kFormatDepth24, 0, 0}},
        {"depth and stencil texture",
         [] {
             // Depth-stencil is uploaded as GL_DEPTH_STENCIL with the packed 24/8 type, the only
             // case here whose type is not unsigned byte.
             return createTexture2D(8, 4, kFormatDepth24Stencil8, kFormatDepth24Stencil8, kWrapRepeat,
                                    nullptr);
         },
         creationCalls(GL_TEXTURE_2D, 7, GL_REPEAT, true, false,
                       glCall("glTexImage2D", GL_TEXTURE_2D, 0, GL_DEPTH24_STENCIL8, 8, 4, 0,
                              GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, kNull)),
         {GL_TEXTURE_2D, 7, 8, 4, kFormatDepth24Stencil8, 0, 0}},
        {"2D with null data allocates storage only, no mipmaps",
         [] { return createTexture2D(32, 16, kFormatBGRA8, kFormatRGBA8Compressed, kWrapRepeat, nullptr); },
         creationCalls(GL_TEXTURE_2D, 7, GL_REPEAT, false, false,
                       glCall("glTexImage2D", GL_TEXTURE_2D, 0, GL_COMPRESSED_RGBA, 32, 16, 0, GL_BGRA,
                              GL_UNSIGNED_BYTE, kNull)),
         {GL_TEXTURE_2D, 7, 32, 16, kFormatRGBA8Compressed, 0, 0}},
        {"1D clamps to the edge and has no height",
         [] { return createTexture1D(64, kFormatRGB8, kFormatRGB8, kData); },
         creationCalls(
             GL_TEXTURE_1D, 7, GL_CLAMP_TO_EDGE, false, false,
             glCall("glTexImage1D", GL_TEXTURE_1D, 0, GL_RGB8, 64, 0, GL_RGB, GL_UNSIGNED_BYTE, kData)),
         {GL_TEXTURE_1D, 7, 64, 0, kFormatRGB8, 0, 0}},
        {"3D clamps to the edge and passes its depth",
         [] { return createTexture3D(4, 5, 6, kFormatR8, kFormatR8, kData); },
         creationCalls(
             GL_TEXTURE_3D, 7, GL_CLAMP_TO_EDGE, false, false,
             glCall("glTexImage3D", GL_TEXTURE_3D, 0, GL_RED, 4, 5, 6, 0, GL_RED, GL_UNSIGNED_BYTE, kData)),
         {GL_TEXTURE_3D, 7, 4, 5, kFormatR8, 0, 0}},
        {"an unknown wrap value reaches GL as 0",
         [] { return createTexture2D(2, 2, kFormatRGB8, kFormatRGB8, 3, kData); },
         creationCalls(
             GL_TEXTURE_2D, 7, 0, false, false,
             glCall("glTexImage2D", GL_TEXTURE_2D, 0, GL_RGB8, 2, 2, 0, GL_RGB, GL_UNSIGNED_BYTE, kData)),
         {GL_TEXTURE_2D, 7, 2, 2, kFormatRGB8, 0, 0}},
        {"mipmaps only for the value 1",
         [] { return createTexture(2, 2, 0, 2, kWrapRepeat, kFormatRGB8, kFormatRGB8, 2, kData); },
         creationCalls(
             GL_TEXTURE_2D, 7, GL_REPEAT, false, false,
             glCall("glTexImage2D", GL_TEXTURE_2D, 0, GL_RGB8, 2, 2, 0, GL_RGB, GL_UNSIGNED_BYTE, kData)),
         {GL_TEXTURE_2D, 7, 2, 2, kFormatRGB8, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Recorder and name counter are reset per case so each expected sequence starts at name 7.
        m_recorder.clear();
        g_nextName = 7;
        std::unique_ptr<Texture> texture(c.create());
        EXPECT_EQ(m_recorder.calls(), c.expected);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->target, c.record.target);
        EXPECT_EQ(texture->name, c.record.name);
        EXPECT_EQ(texture->width, c.record.width);
        EXPECT_EQ(texture->height, c.record.height);
        EXPECT_EQ(texture->format, c.record.format);
    }
}

// Dimension counts 0, 4 and -1 return null before any GL call, not even glGenTextures.
TEST_F(TextureCalls, DimensionCountsOtherThanOneToThreeMakeNothing) {
    for (int32_t dimensions : {0, 4, -1}) {
        SCOPED_TRACE(dimensions);
        EXPECT_EQ(createTexture(4, 4, 4, dimensions, kWrapRepeat, kFormatRGBA8, kFormatRGBA8, 0, kData),
                  nullptr);
    }
    EXPECT_TRUE(m_recorder.calls().empty());
}

TEST_F(TextureCalls, UpdateBindsUploadsTheRegionAndUnbinds) {
    // A record made by hand with name 12 shows the update uses the record's target and name and
    // generates nothing.
    Texture texture{GL_TEXTURE_2D, 12, 64, 64, kFormatRGBA8, 0, 0};
    updateTexture2D(&texture, 3, 5, 10, 20, kFormatBGRA8, kData);
    updateTexture2D(&texture, 0, 0, 1, 1, kFormatRGBA8, kData);
    // Each update is bind, glTexSubImage2D at level 0 with offset and size in that order, then
    // unbind; kFormatBGRA8 arrives as GL_BGRA and kFormatRGBA8 as GL_RGBA.
    const Calls expected = {
        glCall("glBindTexture", GL_TEXTURE_2D, 12u),
        glCall("glTexSubImage2D", GL_TEXTURE_2D, 0, 3, 5, 10, 20, GL_BGRA, GL_UNSIGNED_BYTE, kData),
        glCall("glBindTexture", GL_TEXTURE_2D, 0u),
        glCall("glBindTexture", GL_TEXTURE_2D, 12u),
        glCall("glTexSubImage2D", GL_TEXTURE_2D, 0, 0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, kData),
        glCall("glBindTexture", GL_TEXTURE_2D, 0u),
    };
    EXPECT_EQ(m_recorder.calls(), expected);

    m_recorder.clear();
    // A null texture makes no GL call at all.
    updateTexture2D(nullptr, 0, 0, 1, 1, kFormatBGRA8, kData);
    EXPECT_TRUE(m_recorder.calls().empty());
}

// ---- images on disk --------------------------------------------------------------------------------

// A bitmap of the given bits per pixel filled with a pattern, saved in the given format.
bool saveImage(const std::string& path, FREE_IMAGE_FORMAT format, int width, int height, int bitsPerPixel,
               FREE_IMAGE_TYPE type = FIT_BITMAP) {
    // Plain bitmaps use FreeImage_Allocate; other types, such as 16-bit grey or 48- and 64-bit
    // colour, need FreeImage_AllocateT with their type.
    FIBITMAP* bitmap = type == FIT_BITMAP ? FreeImage_Allocate(width, height, bitsPerPixel)
                                          : FreeImage_AllocateT(type, width, height, bitsPerPixel);
    if (bitmap == nullptr) {
        return false;
    }
    // FreeImage_GetPalette gives null for images without a palette, so only 1-, 4- and 8-bit plain
    // bitmaps take this branch.
    if (RGBQUAD* palette = FreeImage_GetPalette(bitmap)) {
        // A grey ramp, so palette images save as plain greyscale.
        const unsigned colours = FreeImage_GetColorsUsed(bitmap);
        for (unsigned i = 0; i < colours; ++i) {
            // Steps spread evenly from 0 to 255: 2 colours give 0 and 255, 16 give steps of 17,
            // and 256 give i itself.
            const BYTE grey = static_cast<BYTE>(i * 255 / (colours - 1));
            palette[i] = RGBQUAD{grey, grey, grey, 0};
        }
    }
    for (int y = 0; y < height; ++y) {
        BYTE* row = FreeImage_GetScanLine(bitmap, y);
        // FreeImage_GetLine is the row width in bytes without padding, so every pixel byte of
        // every type gets a value; i * 7 + y * 13 wraps at 256 through the cast.
        for (unsigned i = 0; i < FreeImage_GetLine(bitmap); ++i) {
            row[i] = static_cast<BYTE>(i * 7 + y * 13);
        }
    }
    const bool saved = FreeImage_Save(format, bitmap, path.c_str(), 0) != 0;
    FreeImage_Unload(bitmap);
    return saved;
}

// A missing file gives an empty string.
std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The exact line the cache writes to stderr when it refuses an image; the number is the decoded
// bits per pixel, and the tests below expect 0 whenever nothing could be decoded.
std::string bppLine(const std::string& path, int bitsPerPixel) {
    return "images must be 24 or 32 bpp... \"" + path + "\" is " + std::to_string(bitsPerPixel) + "\n";
}

// Moves the modification time by whole seconds, forward or back; the file time is what the cache
// compares to decide on a reload.
void shiftFileTime(const std::string& path, int seconds) {
    std::filesystem::last_write_time(path,
                                     std::filesystem::last_write_time(path) + std::chrono::seconds(seconds));
}

class TextureCache : public TextureCalls {
protected:
    std::string image(const std::string& name, FREE_IMAGE_FORMAT format, int width, int height,
                      int bitsPerPixel) const {
        const std::string path = m_dir.file(name);
        // EXPECT rather than ASSERT, since gtest's fatal assertions only compile in functions
        // returning void; after a failed save the path is still returned and the load fails later.
        EXPECT_TRUE(saveImage(path, format, width, height, bitsPerPixel)) << path;
        return path;
    }

    cTempDir m_dir;
};

TEST_F(TextureCache, SameUnchangedFileTwiceIsOneTextureAndNoSecondGlCall) {
    const std::string path = image("a.png", FIF_PNG, 8, 8, 32);
    cTextureCache cache;
    Texture* first = cache.loadTexture(path, 0, kWrapRepeat, 0, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(m_recorder.calls(), creationCalls(GL_TEXTURE_2D, 7, GL_REPEAT, false, false,
                                                glCall("glTexImage2D", GL_TEXTURE_2D, 0, GL_RGBA8, 8, 8, 0,
                                                       GL_BGRA, GL_UNSIGNED_BYTE, kData)));
    m_recorder.clear();
    // The cache answers from the path and time alone, whatever the other arguments are now.
    EXPECT_EQ(cache.loadTexture(path, 1, kWrapClampToEdge, 1, 2), first);
    EXPECT_TRUE(m_recorder.calls().empty());
}

TEST_F(TextureCache, ChangedFileIsLoadedAgainIntoANewTextureAndTheOldRecordStays) {
    const std::string path = image("a.png", FIF_PNG, 8, 8, 32);
    cTextureCache cache;
    Texture* first = cache.loadTexture(path, 0, kWrapRepeat, 0, 0);
    ASSERT_NE(first, nullptr);

    // Rewritten as 4x2 at 24 bits so the reload shows in the upload: name 8, RGB8 from GL_BGR.
    ASSERT_TRUE(saveImage(path, FIF_PNG, 4, 2, 24));
    shiftFileTime(path, 100);
    m_recorder.clear();
    Texture* second = cache.loadTexture(path, 0, kWrapRepeat, 0, 0);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(m_recorder.calls(), creationCalls(GL_TEXTURE_2D, 8, GL_REPEAT, false, false,
                                                glCall("glTexImage2D", GL_TEXTURE_2D, 0, GL_RGB8, 4, 2, 0,
                                                       GL_BGR, GL_UNSIGNED_BYTE, kData)));
    // The first record is left as it was, name 7 and 8 wide, so pointers handed out earlier keep
    // their values.
    EXPECT_EQ(first->name, 7u);
    EXPECT_EQ(first->width, 8);
    EXPECT_EQ(first->format, kFormatRGBA8);
    EXPECT_EQ(second->name, 8u);
    EXPECT_EQ(second->format, kFormatRGB8);

    // The new texture is now the cached one; going back in time is a change too.
    m_recorder.clear();
    EXPECT_EQ(cache.loadTexture(path, 0, kWrapRepeat, 0, 0), second);
    EXPECT_TRUE(m_recorder.calls().empty());
    // Moving the time back 50 seconds, still unlike the cached time, reloads too: any difference
    // counts, not only a newer file.
    shiftFileTime(path, -50);
    Texture* third = cache.loadTexture(path, 0, kWrapRepeat, 0, 0);
    EXPECT_NE(third, second);
}

// Destroying the cache deletes all three names, 7, 8 and 9, including 7, which was replaced when
// a.png's time moved.
TEST_F(TextureCache, DestructionDeletesEveryTextureItMadeReplacedOnesIncluded) {
    const std::string a = image("a.png", FIF_PNG, 2, 2, 32);
    const std::string b = image("b.png", FIF_PNG, 2, 2, 24);
    {
        cTextureCache cache;
        ASSERT_NE(cache.loadTexture(a, 0, kWrapRepeat, 0, 0), nullptr); // 7
        ASSERT_NE(cache.loadTexture(b, 0, kWrapRepeat, 0, 0), nullptr); // 8
        shiftFileTime(a, 10);
        ASSERT_NE(cache.loadTexture(a, 0, kWrapRepeat, 0, 0), nullptr); // 9 replaces 7
        // Clearing before the scope ends leaves only the destructor's calls in the recorder.
        m_recorder.clear();
    }
    Calls deleted = m_recorder.calls();
    // Sorted because the order of deletion is not part of what is checked.
    std::sort(deleted.begin(), deleted.end());
    EXPECT_EQ(deleted, (Calls{glCall("glDeleteTextures", 7u), glCall("glDeleteTextures", 8u),
                              glCall("glDeleteTextures", 9u)}));
}

// With dimensions 0, one row becomes 1D and anything taller 2D, and 2D keeps mipmaps only when
// both sides are powers of two; 1D keeps them regardless, and asking for 2 dimensions keeps them
// for 300x200. Any nonzero compressed flag, 1 or 5, picks a compressed format; 24-bit uploads as
// RGB8 from GL_BGR, 32-bit as RGBA8 from GL_BGRA.
TEST_F(TextureCache, ImageShapeAndFlagsChooseDimensionsMipmapsAndFormats) {
    struct Case {
        const char* what;
        FREE_IMAGE_FORMAT format;
        int width;
        int height;
        int bitsPerPixel;
        int32_t mipmap;
        int32_t compressed;
        int32_t dimensions;
        GLenum target;
        bool mipmapped;
        std::string upload;
    };
    const Case cases[] = {
        {"power-of-two square keeps its mipmaps", FIF_PNG, 256, 256, 32, 1, 0, 0, GL_TEXTURE_2D, true,
         glCall("glTexImage2D", GL_TEXTURE_2D, 0, GL_RGBA8, 256, 256, 0, GL_BGRA, GL_UNSIGNED_BYTE, kData)},
        {"power-of-two rectangle keeps its mipmaps", FIF_PNG, 64, 16, 24, 1, 0, 0, GL_TEXTURE_2D, true,
         glCall("glTexImage2D", GL_TEXTURE_2D, 0, GL_RGB8, 64, 16, 0, GL_BGR, GL_UNSIGNED_BYTE, kData)},
        {"300x200 loses its mipmaps", FIF_PNG, 300, 200, 32, 1, 0, 0, GL_TEXTURE_2D, false,
         glCall("glTexImage2D", GL_TEXTURE_2D, 0, GL_RGBA8, 300, 200, 0, GL_BGRA, GL_UNSIGNED_BYTE, kData)},
        {"one side not a power of two is enough", FIF_PNG, 256, 100, 24, 1, 0, 0, GL_TEXTURE_2D, false,
         glCall("glTexImage2D", GL_TEXTURE_2D, 0, GL_RGB8, 256, 100, 0, GL_BGR, GL_UNSIGNED_BYTE, kData)},
        {"asked-for dimensions keep the mipmaps", FIF_PNG, 300, 200, 32, 1, 0, 2, GL_TEXTURE_2D, true,
         glCall("glTexImage2D", GL_TEXTURE_2D, 0, GL_RGBA8, 300, 200, 0, GL_BGRA, GL_UNSIGNED_BYTE, kData)},
        {"one row high becomes 1D", FIF_PNG, 256, 1, 32, 0, 0, 0, GL_TEXTURE_1D, false,
         glCall("glTexImage1D", GL_TEXTURE_1D, 0, GL_RGBA8, 256, 0, GL_BGRA, GL_UNSIGNED_BYTE, kData)},
        {"1D keeps mipmaps even when not a power of two", FIF_PNG, 100, 1, 24, 1, 0, 0, GL_TEXTURE_1D, true,
         glCall("glTexImage1D", GL_TEXTURE_1D, 0, GL_RGB8, 100, 0, GL_BGR, GL_UNSIGNED_BYTE, kData)},
        {"a single pixel is a 1D texture", FIF_PNG, 1, 1, 32, 0, 0, 0, GL_TEXTURE_1D, false,
         glCall("glTexImage1D", GL_TEXTURE_1D, 0, GL_RGBA8, 1, 0, GL_BGRA, GL_UNSIGNED_BYTE, kData)},
        {"one row, asked for 2D", FIF_PNG, 16, 1, 32, 0, 0, 2, GL_TEXTURE_2D, false,
         glCall("glTexImage2D", GL_TEXTURE_2D, 0, GL_RGBA8, 16, 1, 0, GL_BGRA, GL_UNSIGNED_BYTE, kData)},
        {"compressed 24-bit JPEG", FIF_JPEG, 32, 32, 24, 0, 1, 0, GL_TEXTURE_2D, false,
         glCall("glTexImage2D", GL_TEXTURE_2D, 0, GL_COMPRESSED_RGB, 32, 32, 0, GL_BGR, GL_UNSIGNED_BYTE,
                kData)},
        {"compressed 32-bit", FIF_PNG, 8, 8, 32, 0, 5, 0, GL_TEXTURE_2D, false,
         glCall("glTexImage2D", GL_TEXTURE_2D, 0, GL_COMPRESSED_RGBA, 8, 8, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                kData)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One file name per format and a new cache per case, so no case sees another's texture.
        const std::string path = m_dir.file(std::string("image.") + FreeImage_GetFormatFromFIF(c.format));
        ASSERT_TRUE(saveImage(path, c.format, c.width, c.height, c.bitsPerPixel));
        m_recorder.clear();
        g_nextName = 7;
        cTextureCache cache;
        Texture* texture = cache.loadTexture(path, c.mipmap, kWrapRepeat, c.compressed, c.dimensions);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(m_recorder.calls(), creationCalls(c.target, 7, GL_REPEAT, false, c.mipmapped, c.upload));
        EXPECT_EQ(texture->target, c.target);
        EXPECT_EQ(texture->width, c.width);
        EXPECT_EQ(texture->height, c.height);
    }
}

// Each image is refused with the message on both attempts, so a refusal is not remembered; the
// number is the file's own depth, such as 48 for 16-bit RGB, and no GL call is made for any of
// them.
TEST_F(TextureCache, ImagesThatAreNot24Or32BitsGiveTheMessageAndNothingIsCached) {
    struct Case {
        const char* what;
        FREE_IMAGE_FORMAT format;
        int bitsPerPixel;
        FREE_IMAGE_TYPE type;
    };
    const Case cases[] = {
        {"8-bit grey", FIF_PNG, 8, FIT_BITMAP},       {"16-bit grey", FIF_PNG, 16, FIT_UINT16},
        {"48-bit colour", FIF_PNG, 48, FIT_RGB16},    {"64-bit colour", FIF_PNG, 64, FIT_RGBA16},
        {"4-bit palette", FIF_PNG, 4, FIT_BITMAP},    {"1-bit palette", FIF_PNG, 1, FIT_BITMAP},
        {"8-bit grey JPEG", FIF_JPEG, 8, FIT_BITMAP},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = m_dir.file(std::string(c.what) + "." + FreeImage_GetFormatFromFIF(c.format));
        ASSERT_TRUE(saveImage(path, c.format, 8, 8, c.bitsPerPixel, c.type));
        cTextureCache cache;
        for (int attempt = 0; attempt < 2; ++attempt) {
            testing::internal::CaptureStderr();
            EXPECT_EQ(cache.loadTexture(path, 0, kWrapRepeat, 0, 0), nullptr);
            EXPECT_EQ(testing::internal::GetCapturedStderr(), bppLine(path, c.bitsPerPixel));
        }
    }
    EXPECT_TRUE(m_recorder.calls().empty());
}

// An 8-bit palette image whose colours are not grey is reported as 8 bits per pixel and refused.
TEST_F(TextureCache, PaletteImageWithColoursIsTurnedAway) {
    const std::string path = m_dir.file("palette.png");
    FIBITMAP* bitmap = FreeImage_Allocate(4, 4, 8);
    ASSERT_NE(bitmap, nullptr);
    RGBQUAD* palette = FreeImage_GetPalette(bitmap);
    // Red, green and blue run in different directions, so no entry past the first is grey; i * 3
    // wraps at 256 through the cast.
    for (int i = 0; i < 256; ++i) {
        palette[i] = RGBQUAD{static_cast<BYTE>(i), static_cast<BYTE>(255 - i), static_cast<BYTE>(i * 3), 0};
    }
    ASSERT_TRUE(FreeImage_Save(FIF_PNG, bitmap, path.c_str(), 0));
    FreeImage_Unload(bitmap);

    cTextureCache cache;
    testing::internal::CaptureStderr();
    EXPECT_EQ(cache.loadTexture(path, 0, kWrapRepeat, 0, 0), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), bppLine(path, 8));
    EXPECT_TRUE(m_recorder.calls().empty());
}

// Each broken file gives null on both attempts, with flags that would otherwise ask for mipmaps
// and compression; a missing file fails when its time is read, and empty or non-image files give
// only the bits-per-pixel line.
TEST_F(TextureCache, MissingUnknownAndBrokenFilesGiveTheirMessagesAndNull) {
    const std::string png = image("whole.png", FIF_PNG, 64, 64, 32);
    const std::string jpeg = image("whole.jpg", FIF_JPEG, 64, 64, 24);
    const std::string pngBytes = readBytes(png);
    const std::string jpegBytes = readBytes(jpeg);
    struct Case {
        const char* what;
        std::string path;
        std::string messagesBefore; // what precedes the bits-per-pixel line; "*" when FreeImage's
    };
    const Case cases[] = {
        {"missing", m_dir.file("missing.png"), "## ERRR: Problem getting file time\n"},
        {"empty", m_dir.write("empty.png", ""), ""},
        {"not an image", m_dir.write("text.png", "just some words, not a picture at all\n"), ""},
        {"PNG cut in its pixel data", m_dir.write("cut.png", pngBytes.substr(0, pngBytes.size() / 2)),
         "\n*** PNG Format\n*"},
        {"PNG cut in its header", m_dir.write("header.png", pngBytes.substr(0, 20)), "\n*** PNG Format\n*"},
        {"JPEG cut in its header", m_dir.write("header.jpg", jpegBytes.substr(0, 40)),
         "\n*** JPEG Format\n*"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cTextureCache cache;
        for (int attempt = 0; attempt < 2; ++attempt) {
            testing::internal::CaptureStderr();
            EXPECT_EQ(cache.loadTexture(c.path, 1, kWrapRepeat, 1, 0), nullptr);
            const std::string out = testing::internal::GetCapturedStderr();
            // The closing line always carries 0, as nothing was decoded.
            const std::string tail = bppLine(c.path, 0);
            // For cases ending in "*" only the start and end are checked, since FreeImage's own
            // text between them is not fixed here.
            if (c.messagesBefore.ends_with("*")) {
                // FreeImage's own text sits between the format line and the closing stars.
                const std::string head = c.messagesBefore.substr(0, c.messagesBefore.size() - 1);
                EXPECT_TRUE(out.starts_with(head)) << out;
                EXPECT_TRUE(out.ends_with(" ***\n" + tail)) << out;
                // The length must exceed the head, the five characters of " ***\n" and the tail
                // together, so at least one character of FreeImage's text sits between them.
                EXPECT_GT(out.size(), head.size() + 5 + tail.size()) << out;
            } else {
                EXPECT_EQ(out, c.messagesBefore + tail);
            }
        }
    }
    EXPECT_TRUE(m_recorder.calls().empty());
}

// A PNG chunk with its length and checksum.
std::string pngChunk(const char* type, const std::string& data) {
    std::string chunk;
    // The length counts the data alone, written as four bytes, most significant first.
    for (int shift = 24; shift >= 0; shift -= 8) {
        chunk.push_back(static_cast<char>((data.size() >> shift) & 0xFF));
    }
    const std::string body = type + data;
    // The CRC-32 PNG uses, computed bit by bit over type and data but not the length: start at all
    // ones, shift right and XOR in the reflected polynomial whenever the low bit is set, and
    // invert at the end.
    uint32_t crc = 0xFFFFFFFFu;
    for (const char byte : body) {
        crc ^= static_cast<uint8_t>(byte);
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc & 1) != 0 ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
        }
    }
    crc = ~crc;
    chunk += body;
    // The checksum follows the body, also most significant byte first.
    for (int shift = 24; shift >= 0; shift -= 8) {
        chunk.push_back(static_cast<char>((crc >> shift) & 0xFF));
    }
    return chunk;
}

// Each file claims its size in the header chunk with only a few bytes of pixel data; the refusal
// names the size from the header, and the bits-per-pixel line follows with 0, with no GL call.
TEST_F(TextureCache, AbsurdDimensionsAreTurnedAwayBeforeDecoding) {
    struct Case {
        uint32_t width;
        uint32_t height;
    };
    // Three cases pass 16384 on a side; 16384x16384 and 8192x8193 keep both sides at or below
    // 16384 and are refused as well.
    const Case cases[] = {{100000, 100000}, {16385, 2}, {2, 16385}, {16384, 16384}, {8192, 8193}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        // A 24-bit PNG header claiming the size, and a few bytes of pixel data.
        std::string header;
        // PNG stores width then height as four-byte big-endian numbers.
        for (uint32_t value : {c.width, c.height}) {
            for (int shift = 24; shift >= 0; shift -= 8) {
                header.push_back(static_cast<char>((value >> shift) & 0xFF));
            }
        }
        header += std::string("\x08\x02\x00\x00\x00", 5);
        // The file is the PNG signature, the header chunk and one data chunk, with no end chunk.
        const std::string png = "\x89PNG\r\n\x1a\n" + pngChunk("IHDR", header) +
                                pngChunk("IDAT", std::string("\x78\x01\x00\x00\x00", 5));
        const std::string path = m_dir.write("absurd.png", png);
        cTextureCache cache;
        testing::internal::CaptureStderr();
        EXPECT_EQ(cache.loadTexture(path, 0, kWrapRepeat, 0, 0), nullptr);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "## ERRR: image \"" + path + "\" claims " + std::to_string(c.width) + "x" +
                      std::to_string(c.height) + " pixels; not loading it\n" + bppLine(path, 0));
    }
    EXPECT_TRUE(m_recorder.calls().empty());
}

TEST_F(TextureCache, FormatsOtherThanPngAndJpegAreNotDecoded) {
    struct Case {
        const char* what;
        std::string path;
        const char* name;
    };
    // A TGA header whose image id runs past the end of the file: FreeImage's own TGA loader hands
    // back a freed bitmap for it.
    const std::string shortTarga("\x08\x00\x0a\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x01\x00\x20\x00",
                                 18);
    // BMP, TGA and TIFF files, well formed or not, are refused with a message naming FreeImage's
    // name for the format, then the bits-per-pixel line with 0; none reaches GL.
    const Case cases[] = {
        {"24-bit BMP", image("image.bmp", FIF_BMP, 4, 4, 24), "BMP"},
        {"32-bit TGA", image("image.tga", FIF_TARGA, 4, 4, 32), "TARGA"},
        {"24-bit TIFF", image("image.tif", FIF_TIFF, 4, 4, 24), "TIFF"},
        {"TGA shorter than its header", m_dir.write("short.tga", shortTarga), "TARGA"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cTextureCache cache;
        testing::internal::CaptureStderr();
        EXPECT_EQ(cache.loadTexture(c.path, 0, kWrapRepeat, 0, 0), nullptr);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "## ERRR: image \"" + c.path + "\" is " + c.name +
                                                              "; only PNG and JPEG images are loaded\n" +
                                                              bppLine(c.path, 0));
    }
    EXPECT_TRUE(m_recorder.calls().empty());
}

// ---- the default textures --------------------------------------------------------------------------

class DefaultTextures : public TextureCalls {
protected:
    void SetUp() override {
        // The base SetUp installs the recording entry points; the working directory is kept
        // because a test changes it and TearDown puts it back.
        TextureCalls::SetUp();
        m_previousDirectory = currentDirectory();
    }
    void TearDown() override { setCurrentDirectory(m_previousDirectory); }

    // Runs the generator named by FERROLUX_DATAGEN through the shell with "textures" and the
    // folder, both quoted, and discards its stdout; success means exit status 0.
    bool generate(const std::string& folder) const {
        const std::string command =
            std::string("\"") + FERROLUX_DATAGEN + "\" textures \"" + folder + "\" >/dev/null";
        return std::system(command.c_str()) == 0;
    }

    cTempDir m_dir;
    std::string m_previousDirectory;
};

// The pixels given to GL for each 2D upload of a 4x4 BGRA texture.
std::vector<std::vector<uint8_t>> g_uploads;
// Installed as glTexImage2D, it records the call in the same form and keeps a copy of the pixels;
// it copies width * height * 4 bytes, which fits only 4-byte texels such as the 4x4 BGRA defaults.
// The copies are global because a plain function pointer cannot capture.
void keepUpload(GLenum target, GLint level, GLint internal, GLsizei width, GLsizei height, GLint border,
                GLenum format, GLenum type, const void* data) {
    cGlRecorder::record(
        glCall("glTexImage2D", target, level, internal, width, height, border, format, type, data));
    const auto* bytes = static_cast<const uint8_t*>(data);
    g_uploads.emplace_back(bytes, bytes + static_cast<size_t>(width) * height * 4);
}

TEST_F(DefaultTextures, GeneratedFilesLoadAsOpaqueWhiteAndBlack) {
    // Generated under data/textures, then the working directory moves to the temporary folder,
    // where loadDefaults finds the files.
    ASSERT_TRUE(generate(m_dir.file("data/textures")));
    setCurrentDirectory(m_dir.path());
    g_uploads.clear();
    gl.glTexImage2D = &keepUpload;

    cTextureCache cache;
    testing::internal::CaptureStderr();
    cache.loadDefaults();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    // Both defaults upload as 4x4 compressed RGBA from BGRA, clamped and without mipmaps: white
    // first as name 7, then black as 8.
    const std::string upload = glCall("glTexImage2D", GL_TEXTURE_2D, 0, GL_COMPRESSED_RGBA, 4, 4, 0, GL_BGRA,
                                      GL_UNSIGNED_BYTE, kData);
    Calls expected = creationCalls(GL_TEXTURE_2D, 7, GL_CLAMP_TO_EDGE, false, false, upload);
    const Calls black = creationCalls(GL_TEXTURE_2D, 8, GL_CLAMP_TO_EDGE, false, false, upload);
    expected.insert(expected.end(), black.begin(), black.end());
    EXPECT_EQ(m_recorder.calls(), expected);

    ASSERT_EQ(g_uploads.size(), 2u);
    std::vector<uint8_t> white(64, 255);
    std::vector<uint8_t> opaqueBlack;
    // In BGRA order black is 0, 0, 0 then 255 for alpha, for each of 16 pixels; white is 255 in
    // all 64 bytes.
    for (int i = 0; i < 16; ++i) {
        opaqueBlack.insert(opaqueBlack.end(), {0, 0, 0, 255});
    }
    EXPECT_EQ(g_uploads[0], white);
    EXPECT_EQ(g_uploads[1], opaqueBlack);

    // Loading them again is free.
    m_recorder.clear();
    // Both are cached now, so the second call makes no GL call.
    cache.loadDefaults();
    EXPECT_TRUE(m_recorder.calls().empty());
}

// Generating twice into "two" shows that overwriting gives the same bytes as "one" and leaves
// exactly the two PNGs, with no temporary files.
TEST_F(DefaultTextures, GeneratorWritesTheSameBytesEveryTimeAndLeavesNoTemporaries) {
    ASSERT_TRUE(generate(m_dir.file("one")));
    ASSERT_TRUE(generate(m_dir.file("two")));
    ASSERT_TRUE(generate(m_dir.file("two")));
    for (const char* name : {"default_white.png", "default_black.png"}) {
        SCOPED_TRACE(name);
        const std::string one = readBytes(m_dir.file(std::string("one/") + name));
        EXPECT_FALSE(one.empty());
        EXPECT_EQ(one, readBytes(m_dir.file(std::string("two/") + name)));
        cImage image(m_dir.file(std::string("one/") + name));
        EXPECT_EQ(image.bitsPerPixel(), 32);
        EXPECT_EQ(image.width(), 4);
        EXPECT_EQ(image.height(), 4);
    }
    size_t files = 0;
    // Counts every entry in the folder; any leftover file would make it more than 2.
    for (const auto& entry : std::filesystem::directory_iterator(m_dir.file("two"))) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, 2u);
}

} // namespace
