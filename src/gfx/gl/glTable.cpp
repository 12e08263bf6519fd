// The entry-point table and its list of entries.
#include "gfx/gl/glTable.h"

#include <iostream>
#include <iterator>

GlTable gl;

namespace {

#define FERROLUX_GL_ENTRY(group, name)                                                                       \
    GlEntry{#name, group, [](void* f) { gl.name = reinterpret_cast<decltype(gl.name)>(f); },                 \
            []() { return gl.name != nullptr; }},
#define FERROLUX_GL_ENTRY0(name) FERROLUX_GL_ENTRY(0, name)
#define FERROLUX_GL_ENTRY1(name) FERROLUX_GL_ENTRY(1, name)
#define FERROLUX_GL_ENTRY2(name) FERROLUX_GL_ENTRY(2, name)
#define FERROLUX_GL_ENTRY3(name) FERROLUX_GL_ENTRY(3, name)
#define FERROLUX_GL_ENTRY4(name) FERROLUX_GL_ENTRY(4, name)
#define FERROLUX_GL_ENTRY5(name) FERROLUX_GL_ENTRY(5, name)
#define FERROLUX_GL_ENTRY6(name) FERROLUX_GL_ENTRY(6, name)
#define FERROLUX_GL_ENTRY7(name) FERROLUX_GL_ENTRY(7, name)
#define FERROLUX_GL_ENTRY8(name) FERROLUX_GL_ENTRY(8, name)
#define FERROLUX_GL_ENTRY9(name) FERROLUX_GL_ENTRY(9, name)
#define FERROLUX_GL_ENTRY10(name) FERROLUX_GL_ENTRY(10, name)
#define FERROLUX_GL_ENTRY11(name) FERROLUX_GL_ENTRY(11, name)
#define FERROLUX_GL_ENTRY12(name) FERROLUX_GL_ENTRY(12, name)

const GlEntry kEntries[] = {
    FERROLUX_GL_CORE(FERROLUX_GL_ENTRY0) FERROLUX_GL_GROUP1(FERROLUX_GL_ENTRY1) FERROLUX_GL_GROUP2(FERROLUX_GL_ENTRY2)
        FERROLUX_GL_GROUP3(FERROLUX_GL_ENTRY3) FERROLUX_GL_GROUP4(FERROLUX_GL_ENTRY4)
            FERROLUX_GL_GROUP5(FERROLUX_GL_ENTRY5) FERROLUX_GL_GROUP6(FERROLUX_GL_ENTRY6)
                FERROLUX_GL_GROUP7(FERROLUX_GL_ENTRY7) FERROLUX_GL_GROUP8(FERROLUX_GL_ENTRY8)
                    FERROLUX_GL_GROUP9(FERROLUX_GL_ENTRY9) FERROLUX_GL_GROUP10(FERROLUX_GL_ENTRY10)
                        FERROLUX_GL_GROUP11(FERROLUX_GL_ENTRY11) FERROLUX_GL_GROUP12(FERROLUX_GL_ENTRY12)};

} // namespace

const GlEntry* glEntries(size_t* count) {
    *count = std::size(kEntries);
    return kEntries;
}

bool loadGlCoreFunctions(GlProcLookup lookup) {
    bool complete = true;
    for (const GlEntry& entry : kEntries) {
        if (entry.group != 0) {
            continue;
        }
        entry.assign(lookup(entry.name));
        if (!entry.isSet()) {
            std::cerr << "# warn " << entry.name << " not initialized" << std::endl;
            complete = false;
        }
    }
    return complete;
}

bool glCoreFunctionsSet() {
    for (const GlEntry& entry : kEntries) {
        if (entry.group == 0 && !entry.isSet()) {
            return false;
        }
    }
    return true;
}
