// The table of OpenGL entry points that engine code calls through.
// Every entry point is listed once below and expanded into the table and its loader, so a test can
// point the table at recording functions and see the exact calls the engine makes.
#pragma once

#include <GL/gl.h>

// The OpenGL 1.1 functions the host calls so far.
#define FERROLUX_GL_CORE_FUNCTIONS(X)                                                                        \
    X(glGetString)                                                                                           \
    X(glGetError)                                                                                            \
    X(glClearColor)                                                                                          \
    X(glClear)                                                                                               \
    X(glViewport)                                                                                            \
    X(glReadPixels)                                                                                          \
    X(glFinish)

struct GlTable {
#define FERROLUX_GL_TABLE_ENTRY(name) decltype(&::name) name = nullptr;
    FERROLUX_GL_CORE_FUNCTIONS(FERROLUX_GL_TABLE_ENTRY)
#undef FERROLUX_GL_TABLE_ENTRY
};

// This module's entry points; each deliverable carries its own table.
extern GlTable gl;

using GlProcLookup = void* (*)(const char* name);

// Fills the table through the lookup. Each entry point the lookup does not find is reported with
// "# warn <name> not initialized" and stays null. Returns true when all were found.
bool loadGlCoreFunctions(GlProcLookup lookup);
