// The GL entry-point loader: fetches every entry point beyond OpenGL 1.1 in twelve groups once a
// context is current, and reports each missing extension and entry point on standard error.
// Nothing is disabled on account of a warning. The first run sets this module's "loaded" flag;
// later runs return at once.
#pragma once

#include "gfx/gl/glTable.h"

// True when the space-separated extension list holds a token exactly equal to name.
bool glExtensionInList(const char* extensions, const char* name);
// The same against the current context's GL_EXTENSIONS string.
bool glHasExtension(const char* name);

// Loads the OpenGL 1.1 entries and then the twelve groups through the lookup (once per module).
void loadGlFunctions(GlProcLookup lookup);
bool glFunctionsLoaded();
// Forgets that the functions were loaded, so a test can run the loader again.
void resetGlLoaderForTests();
