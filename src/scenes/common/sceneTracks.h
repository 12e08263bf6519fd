// How a scene reads its sync tracks: the key is the scene's name, "#" and the parameter
// ("kaleido3d#fovy"), built afresh for every read and evaluated at the frame's music time.
#pragma once

#include "scenes/common/sceneMath.h"

#include <cstdint>
#include <string>

class iModuleInput;
class iSync;

std::string trackKey(const char* sceneName, const char* parameter);

// One frame's track reader: takes the sync provider and the music time (getTimeMs) once, then
// reads any parameter of the scene at that time.
class cSceneTracks {
public:
    cSceneTracks(iModuleInput* input, const char* sceneName);

    float operator()(const char* parameter) const;
    int64_t timeMs() const { return m_timeMs; }

private:
    iSync* m_sync;
    const char* m_sceneName;
    int64_t m_timeMs;
};

// Three tracks read in the order given (x, then y, then z), as a point with w = 1.
Vector4 readPoint(const cSceneTracks& tracks, const char* x, const char* y, const char* z);

// The point of three tracks turned about the world Y axis by a fourth, in degrees, read after them:
// the orbiting camera position several scenes use ("campos_x", "campos_y", "campos_z", "camrot").
Vector4 readPointTurnedAboutY(const cSceneTracks& tracks, const char* x, const char* y, const char* z,
                              const char* degrees);
