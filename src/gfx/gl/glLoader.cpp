// Group-by-group loading of GL entry points with the warning lines for what the driver lacks.
#include "gfx/gl/glLoader.h"

#include <cstring>
#include <iostream>
#include <iterator>

namespace {

bool g_loaded = false;

struct ExtensionCheck {
    const char* extension;
    const char* warning;
};

// A summary line printed after the entries [first, last) of a group when any of them is missing.
struct Summary {
    int first;
    int last;
    const char* line;
};

struct Group {
    int number;
    std::initializer_list<ExtensionCheck> extensions;
    std::initializer_list<Summary> summaries;
};

const Group kGroups[] = {
    {1, {{"GL_ARB_vertex_buffer_object", "# WARN: GL_ARB_vertex_buffer_object not supported"}}, {}},
    {2, {{"GL_ARB_multitexture", "# WARN: GL_ARB_multitexture not supported"}}, {}},
    {3, {}, {}},
    {4, {{"GL_ARB_texture_compression", "# WARN: GL_ARB_texture_compression not supported"}}, {}},
    {5, {}, {}},
    {6, {}, {}},
    {7,
     {{"GL_ARB_framebuffer_object", "# WARN: GL_ARB_framebuffer_object not supported"},
      {"GL_ARB_draw_buffers", "# WARN: GL_ARB_draw_buffers not supported"}},
     {}},
    {8,
     {{"GL_SGIS_texture_lod", "# WARN: GL_SGIS_texture_lod not supported"},
      {"GL_SGIS_generate_mipmap", "# WARN: GL_SGIS_generate_mipmap not supported"},
      {"GL_ARB_texture_env_add", "# WARN: GL_ARB_texture_env_add not supported"},
      {"GL_EXT_texture_lod_bias", "# WARN: EXT_texture_lod_bias not supported"},
      {"GL_ARB_texture_float", "# WARN: GL_ARB_texture_float not supported"},
      {"GL_ARB_multisample", "# WARN: GL_ARB_multisample not supported"},
      {"GL_ARB_texture_non_power_of_two", "# WARN: GL_ARB_texture_non_power_of_two not supported!"},
      {"GL_ARB_pixel_buffer_object", "# WARN: \tGL_ARB_pixel_buffer_object not supported! (go bug your hardware-vendor)"},
      {"GL_ARB_point_sprite", "# WARN: \tGL_ARB_point_sprite not supported! (go bug your hardware-vendor)"}},
     {}},
    {9, {}, {{0, 7, "# WARN: sync-objects not supported..."}}},
    {10, {}, {{0, 3, "# WARN: stencil functions not supported..."}}},
    {11,
     {{"GL_ARB_timer_query", "# WARN: GL_ARB_timer_query not supported"},
      {"GL_ARB_occlusion_query", "# WARN: GL_ARB_occlusion_query not supported"}},
     {{0, 8, "# WARN: GL_ARB_occlusion_query not supported..."},
      {8, 11, "# WARN: GL_ARB_timer_query not supported..."}}},
    {12, {}, {}},
};

void loadGroup(const Group& group, GlProcLookup lookup, const GlEntry* entries, size_t count) {
    for (const ExtensionCheck& check : group.extensions) {
        if (!glHasExtension(check.extension)) {
            std::cerr << check.warning << std::endl;
        }
    }
    // The group's entries in table order; summaries follow the entries they cover.
    int index = 0;
    bool missing = false;
    auto summary = group.summaries.begin();
    for (size_t i = 0; i < count; ++i) {
        if (entries[i].group != group.number) {
            continue;
        }
        if (summary != group.summaries.end() && index == summary->first) {
            missing = false;
        }
        entries[i].assign(lookup(entries[i].name));
        if (!entries[i].isSet()) {
            std::cerr << "# warn " << entries[i].name << " not initialized" << std::endl;
            missing = true;
        }
        ++index;
        if (summary != group.summaries.end() && index == summary->last) {
            if (missing) {
                std::cerr << summary->line << std::endl;
            }
            ++summary;
        }
    }
}

} // namespace

bool glExtensionInList(const char* extensions, const char* name) {
    if (extensions == nullptr || name == nullptr) {
        return false;
    }
    const size_t length = std::strlen(name);
    const char* token = extensions;
    while (*token != '\0') {
        const char* end = std::strchr(token, ' ');
        const size_t tokenLength = end != nullptr ? static_cast<size_t>(end - token) : std::strlen(token);
        if (tokenLength == length && std::strncmp(token, name, length) == 0) {
            return true;
        }
        if (end == nullptr) {
            break;
        }
        token = end + 1;
    }
    return false;
}

bool glHasExtension(const char* name) {
    const GLubyte* list = gl.glGetString != nullptr ? gl.glGetString(GL_EXTENSIONS) : nullptr;
    return glExtensionInList(reinterpret_cast<const char*>(list), name);
}

void loadGlFunctions(GlProcLookup lookup) {
    if (g_loaded) {
        return;
    }
    g_loaded = true;
    loadGlCoreFunctions(lookup);
    size_t count = 0;
    const GlEntry* entries = glEntries(&count);
    for (const Group& group : kGroups) {
        loadGroup(group, lookup, entries, count);
    }
}

bool glFunctionsLoaded() { return g_loaded; }

void resetGlLoaderForTests() { g_loaded = false; }
