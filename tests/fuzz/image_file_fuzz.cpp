// Fuzz target: any bytes as an image file, written to memory-backed storage and loaded through the
// texture cache exactly as the show loads textures. GL is a stand-in whose uploads read every byte a
// real driver would read with the default unpack alignment, so a short or misdescribed pixel buffer
// shows up as an out-of-bounds read.
#include "gfx/textures.h"

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

std::string g_path;
volatile uint8_t g_sink = 0;

size_t bytesPerTexel(GLenum format) {
    switch (format) {
    case GL_RED:
        return 1;
    case GL_RG:
        return 2;
    case GL_RGB:
    case GL_BGR:
        return 3;
    default:
        return 4;
    }
}

void readUpload(GLsizei width, GLsizei height, GLsizei depth, GLenum format, const void* data) {
    if (data == nullptr || width <= 0 || height <= 0 || depth <= 0) {
        return;
    }
    const size_t rowBytes = static_cast<size_t>(width) * bytesPerTexel(format);
    const size_t pitch = (rowBytes + 3) / 4 * 4;
    const auto* bytes = static_cast<const uint8_t*>(data);
    uint8_t sum = 0;
    const size_t rows = static_cast<size_t>(height) * depth;
    for (size_t row = 0; row < rows; ++row) {
        for (size_t i = 0; i < rowBytes; ++i) {
            sum = static_cast<uint8_t>(sum + bytes[row * pitch + i]);
        }
    }
    g_sink = static_cast<uint8_t>(g_sink + sum);
}

void genTextures(GLsizei count, GLuint* names) {
    for (GLsizei i = 0; i < count; ++i) {
        names[i] = static_cast<GLuint>(i + 1);
    }
}
void deleteTextures(GLsizei, const GLuint*) {}
void enable(GLenum) {}
void bindTexture(GLenum, GLuint) {}
void texParameteri(GLenum, GLenum, GLint) {}
void generateMipmap(GLenum) {}
void texImage1D(GLenum, GLint, GLint, GLsizei width, GLint, GLenum format, GLenum, const void* data) {
    readUpload(width, 1, 1, format, data);
}
void texImage2D(GLenum, GLint, GLint, GLsizei width, GLsizei height, GLint, GLenum format, GLenum,
                const void* data) {
    readUpload(width, height, 1, format, data);
}
void texImage3D(GLenum, GLint, GLint, GLsizei width, GLsizei height, GLsizei depth, GLint, GLenum format,
                GLenum, const void* data) {
    readUpload(width, height, depth, format, data);
}

void removeImageFile() {
    std::error_code ec;
    std::filesystem::remove(g_path, ec);
}

// The stand-in GL and the file every input is written to (one per process, so parallel runs do not
// share it); in memory where the system offers /dev/shm.
void setUpOnce() {
    if (!g_path.empty()) {
        return;
    }
    gl.glGenTextures = &genTextures;
    gl.glDeleteTextures = &deleteTextures;
    gl.glEnable = &enable;
    gl.glDisable = &enable;
    gl.glBindTexture = &bindTexture;
    gl.glTexParameteri = &texParameteri;
    gl.glGenerateMipmap = &generateMipmap;
    gl.glTexImage1D = &texImage1D;
    gl.glTexImage2D = &texImage2D;
    gl.glTexImage3D = &texImage3D;
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::is_directory("/dev/shm", ec)
                                             ? std::filesystem::path("/dev/shm")
                                             : std::filesystem::temp_directory_path();
    g_path = (folder / ("ferrolux-image-fuzz-" + std::to_string(getpid()))).string();
    std::atexit(&removeImageFile);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    setUpOnce();
    {
        std::ofstream out(g_path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    // A fresh cache each time: the file's time rarely changes between inputs, and a cache would
    // answer from its entry instead of loading.
    cTextureCache cache;
    cache.loadTexture(g_path, 1, kWrapRepeat, size % 2 == 0 ? 1 : 0, 0);
    return 0;
}
