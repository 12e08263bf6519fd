// Loading of the GL entry-point table.
#include "gfx/glTable.h"

#include <iostream>

GlTable gl;

bool loadGlCoreFunctions(GlProcLookup lookup) {
    bool complete = true;
#define FERROLUX_GL_LOAD_ENTRY(name)                                                                         \
    gl.name = reinterpret_cast<decltype(gl.name)>(lookup(#name));                                            \
    if (gl.name == nullptr) {                                                                                \
        std::cerr << "# warn " #name " not initialized" << std::endl;                                       \
        complete = false;                                                                                    \
    }
    FERROLUX_GL_CORE_FUNCTIONS(FERROLUX_GL_LOAD_ENTRY)
#undef FERROLUX_GL_LOAD_ENTRY
    return complete;
}
