// GL error naming and checking.
#include "gfx/gl/glErrors.h"

#include "gfx/gl/glTable.h"

#include <iostream>

std::string glErrorName(unsigned int code) {
    switch (code) {
    case GL_NO_ERROR:
        return "GL_NO_ERROR";
    case GL_INVALID_ENUM:
        return "GL_INVALID_ENUM";
    case GL_INVALID_VALUE:
        return "GL_INVALID_VALUE";
    case GL_INVALID_OPERATION:
        return "GL_INVALID_OPERATION";
    case GL_STACK_OVERFLOW:
        return "GL_STACK_OVERFLOW";
    case GL_STACK_UNDERFLOW:
        return "GL_STACK_UNDERFLOW";
    case GL_OUT_OF_MEMORY:
        return "GL_OUT_OF_MEMORY";
    case GL_TABLE_TOO_LARGE:
        return "GL_TABLE_TOO_LARGE";
    default:
        return "unknown error: " + std::to_string(code);
    }
}

bool checkGlError(const char* file, const char* function) {
    const GLenum code = gl.glGetError();
    if (code == GL_NO_ERROR) {
        return false;
    }
    std::cerr << "## ERRR: OpenGL " << " " << file << " " << function << " " << ": " << glErrorName(code)
              << std::endl;
    return true;
}
