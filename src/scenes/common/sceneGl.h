// For plug-ins that call OpenGL themselves: each plug-in carries its own GL entry-point table, empty
// until loaded. Call loadSceneGl from the scene's init (the host's context is current then); later
// calls return at once.
#pragma once

// Fills this plug-in's table through the platform's GL lookup, with the loader's usual warnings.
void loadSceneGl();
// True once this plug-in's table is loaded.
bool sceneGlLoaded();
