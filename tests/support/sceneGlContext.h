// The host's graphics context for scene pixel tests, on the test window (support/glContext.h), made
// once per process with the run tree as the current folder, where the data build put the programs,
// models and pictures. Kept apart from the scene helpers' headers: the engine's model headers
// declare their own Matrix4.
#pragma once

class igfxContext;

// Creates the window and context (width x height) on first use, with a viewport of the whole width
// and viewportHeight rows centred (the whole window when 0), as the show's letterbox; null when there
// is no display. Later calls return the same context whatever the size.
igfxContext* sceneGlContext(int width, int height, int viewportHeight = 0);
