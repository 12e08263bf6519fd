// Loading a plug-in's GL entry points through the platform's lookup.
#include "scenes/common/sceneGl.h"

#include "gfx/gl/glLoader.h"
#include "platform/platformWindow.h"

#include <cstring>

namespace {

// Plug-ins never set the swap interval; the host owns it.
int noSwapInterval(int) { return 0; }

void* sceneGlLookup(const char* name) {
    if (std::strcmp(name, "wglSwapIntervalEXT") == 0) {
        return reinterpret_cast<void*>(&noSwapInterval);
    }
    return platform::glProcAddress(name);
}

} // namespace

void loadSceneGl() { loadGlFunctions(sceneGlLookup); }

bool sceneGlLoaded() { return glFunctionsLoaded(); }
