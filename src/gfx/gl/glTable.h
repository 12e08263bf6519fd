// The table of OpenGL entry points that engine code calls through.
// Every entry point is listed once below, in its loading group, and expanded into the table, the
// loader and the test recorder, so a test can point the table at recording functions and see the
// exact calls the engine makes. Each deliverable (host, plug-in) carries its own table.
#pragma once

#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstddef>

// OpenGL 1.1: exported by the GL library itself; looked up like the rest.
#define FERROLUX_GL_CORE(X)                                                                                  \
    X(glGetString) X(glGetError) X(glGetIntegerv) X(glGetFloatv) X(glGetBooleanv) X(glIsEnabled)             \
    X(glEnable) X(glDisable) X(glHint) X(glFinish) X(glFlush)                                                \
    X(glClearColor) X(glClearDepth) X(glClearStencil) X(glClear)                                             \
    X(glViewport) X(glScissor) X(glDepthMask) X(glDepthFunc) X(glColorMask) X(glStencilMask)                 \
    X(glStencilFunc) X(glStencilOp) X(glPolygonMode) X(glCullFace) X(glFrontFace) X(glBlendFunc)            \
    X(glLineWidth) X(glPointSize) X(glPolygonOffset) X(glClipPlane)                                          \
    X(glGenTextures) X(glDeleteTextures) X(glBindTexture) X(glIsTexture) X(glTexParameteri)                 \
    X(glTexParameterf) X(glTexParameterfv) X(glGetTexParameteriv) X(glGetTexLevelParameteriv)               \
    X(glTexImage1D) X(glTexImage2D) X(glTexSubImage1D) X(glTexSubImage2D) X(glGetTexImage)                   \
    X(glCopyTexImage2D) X(glCopyTexSubImage2D) X(glPixelStorei) X(glReadPixels) X(glReadBuffer)            \
    X(glDrawBuffer) X(glDrawArrays) X(glDrawElements) X(glAlphaFunc) X(glShadeModel) X(glLightModelfv)      \
    X(glLightModeli)

#define FERROLUX_GL_GROUP1(X)                                                                                \
    X(glBindBufferARB) X(glBufferDataARB) X(glGenBuffersARB) X(glDeleteBuffersARB) X(glMapBufferARB)        \
    X(glUnmapBufferARB)

#define FERROLUX_GL_GROUP2(X) X(glActiveTexture) X(glClientActiveTexture) X(glActiveTextureARB) X(glClientActiveTextureARB)

#define FERROLUX_GL_GROUP3(X) X(glTexImage3D) X(glTexSubImage3D) X(glCopyTexSubImage3D)

#define FERROLUX_GL_GROUP4(X)                                                                                \
    X(glCompressedTexImage3D) X(glCompressedTexImage2D) X(glCompressedTexImage1D)                            \
    X(glCompressedTexSubImage3D) X(glCompressedTexSubImage2D) X(glCompressedTexSubImage1D)                   \
    X(glGetCompressedTexImage)

#define FERROLUX_GL_GROUP5(X) X(glBlendEquation) X(glBlendFuncSeparate)

#define FERROLUX_GL_GROUP6(X)                                                                                \
    X(glAttachShader) X(glBindAttribLocation) X(glCompileShader) X(glCreateProgram) X(glCreateShader)       \
    X(glDeleteProgram) X(glDeleteShader) X(glDetachShader) X(glDisableVertexAttribArray)                     \
    X(glEnableVertexAttribArray) X(glGetActiveAttrib) X(glGetActiveUniform) X(glGetAttachedShaders)          \
    X(glGetAttribLocation) X(glGetProgramiv) X(glGetProgramInfoLog) X(glGetShaderiv) X(glGetShaderInfoLog)  \
    X(glGetShaderSource) X(glGetUniformLocation) X(glGetUniformfv) X(glGetUniformiv) X(glGetVertexAttribdv) \
    X(glGetVertexAttribfv) X(glGetVertexAttribiv) X(glGetVertexAttribPointerv) X(glIsProgram) X(glIsShader) \
    X(glLinkProgram) X(glShaderSource) X(glUseProgram) X(glUniform1f) X(glUniform2f) X(glUniform3f)          \
    X(glUniform4f) X(glUniform1i) X(glUniform2i) X(glUniform3i) X(glUniform4i) X(glUniform1fv)               \
    X(glUniform2fv) X(glUniform3fv) X(glUniform4fv) X(glUniform1iv) X(glUniform2iv) X(glUniform3iv)          \
    X(glUniform4iv) X(glUniformMatrix2fv) X(glUniformMatrix3fv) X(glUniformMatrix4fv) X(glUniformMatrix3x4fv)  \
    X(glValidateProgram)                                                                                     \
    X(glVertexAttrib1d) X(glVertexAttrib1dv) X(glVertexAttrib1f) X(glVertexAttrib1fv) X(glVertexAttrib1s)   \
    X(glVertexAttrib1sv) X(glVertexAttrib2d) X(glVertexAttrib2dv) X(glVertexAttrib2f) X(glVertexAttrib2fv)  \
    X(glVertexAttrib2s) X(glVertexAttrib2sv) X(glVertexAttrib3d) X(glVertexAttrib3dv) X(glVertexAttrib3f)   \
    X(glVertexAttrib3fv) X(glVertexAttrib3s) X(glVertexAttrib3sv) X(glVertexAttrib4Nbv)                      \
    X(glVertexAttrib4Niv) X(glVertexAttrib4Nsv) X(glVertexAttrib4Nub) X(glVertexAttrib4Nubv)                 \
    X(glVertexAttrib4Nuiv) X(glVertexAttrib4Nusv) X(glVertexAttrib4bv) X(glVertexAttrib4d)                   \
    X(glVertexAttrib4dv) X(glVertexAttrib4f) X(glVertexAttrib4fv) X(glVertexAttrib4iv) X(glVertexAttrib4s)  \
    X(glVertexAttrib4sv) X(glVertexAttrib4ubv) X(glVertexAttrib4uiv) X(glVertexAttrib4usv)                   \
    X(glVertexAttribPointer)

#define FERROLUX_GL_GROUP7(X)                                                                                \
    X(glIsRenderbuffer) X(glBindRenderbuffer) X(glDeleteRenderbuffers) X(glGenRenderbuffers)                 \
    X(glRenderbufferStorage) X(glGetRenderbufferParameteriv) X(glIsFramebuffer) X(glBindFramebuffer)        \
    X(glDeleteFramebuffers) X(glGenFramebuffers) X(glCheckFramebufferStatus) X(glFramebufferTexture1D)      \
    X(glFramebufferTexture2D) X(glFramebufferTexture3D) X(glFramebufferRenderbuffer)                        \
    X(glGetFramebufferAttachmentParameteriv) X(glGenerateMipmap) X(glBlitFramebuffer)                        \
    X(glRenderbufferStorageMultisample) X(glFramebufferTextureLayer) X(glDrawBuffers) X(glGetInteger64i_v)  \
    X(glGetBufferParameteri64v) X(glFramebufferTexture)

// wglSwapIntervalEXT has no prototype here; it is declared by hand below and fetched like the rest.
#define FERROLUX_GL_GROUP8(X) X(glPointParameterfARB) X(glPointParameterfvARB) X(glDrawRangeElements) X(wglSwapIntervalEXT)

#define FERROLUX_GL_GROUP9(X)                                                                                \
    X(glFenceSync) X(glIsSync) X(glDeleteSync) X(glClientWaitSync) X(glWaitSync) X(glGetInteger64v)          \
    X(glGetSynciv)

#define FERROLUX_GL_GROUP10(X) X(glStencilOpSeparate) X(glStencilFuncSeparate) X(glStencilMaskSeparate)

#define FERROLUX_GL_GROUP11(X)                                                                               \
    X(glGenQueries) X(glDeleteQueries) X(glIsQuery) X(glBeginQuery) X(glEndQuery) X(glGetQueryiv)            \
    X(glGetQueryObjectiv) X(glGetQueryObjectuiv) X(glQueryCounter) X(glGetQueryObjecti64v)                   \
    X(glGetQueryObjectui64v)

#define FERROLUX_GL_GROUP12(X)                                                                               \
    X(glBufferStorage) X(glClearTexImage) X(glClearTexSubImage) X(glBindBuffersBase) X(glBindBuffersRange)  \
    X(glBindTextures) X(glBindSamplers) X(glBindImageTextures) X(glBindVertexBuffers)

#define FERROLUX_GL_EXTENSION_FUNCTIONS(X)                                                                   \
    FERROLUX_GL_GROUP1(X) FERROLUX_GL_GROUP2(X) FERROLUX_GL_GROUP3(X) FERROLUX_GL_GROUP4(X)                  \
    FERROLUX_GL_GROUP5(X) FERROLUX_GL_GROUP6(X) FERROLUX_GL_GROUP7(X) FERROLUX_GL_GROUP8(X)                  \
    FERROLUX_GL_GROUP9(X) FERROLUX_GL_GROUP10(X) FERROLUX_GL_GROUP11(X) FERROLUX_GL_GROUP12(X)

#define FERROLUX_GL_ALL_FUNCTIONS(X) FERROLUX_GL_CORE(X) FERROLUX_GL_EXTENSION_FUNCTIONS(X)

// The one entry point without a GL header prototype on this platform.
using PFN_wglSwapIntervalEXT = int (*)(int interval);
int wglSwapIntervalEXT(int interval);

struct GlTable {
#define FERROLUX_GL_TABLE_ENTRY(name) decltype(&::name) name = nullptr;
    FERROLUX_GL_ALL_FUNCTIONS(FERROLUX_GL_TABLE_ENTRY)
#undef FERROLUX_GL_TABLE_ENTRY
};

// This module's entry points.
extern GlTable gl;

using GlProcLookup = void* (*)(const char* name);

// One entry of the table, for code that walks all of them (the loader, the test recorder).
struct GlEntry {
    const char* name;
    int group;                          // 0 for OpenGL 1.1, else the loading group 1 to 12
    void (*assign)(void* function);     // stores a function pointer into the table
    bool (*isSet)();
};

// Every entry point, group by group in loading order.
const GlEntry* glEntries(size_t* count);

// Fills the OpenGL 1.1 entries through the lookup; each one it does not find is reported with
// "# warn <name> not initialized" and stays null. Returns true when all were found.
bool loadGlCoreFunctions(GlProcLookup lookup);
// True when every OpenGL 1.1 entry of the table is set (by a loader or by a test's recorder).
bool glCoreFunctionsSet();
