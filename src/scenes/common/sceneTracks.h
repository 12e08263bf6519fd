// How a scene reads its sync tracks: the key is the scene's name, "#" and the parameter
// ("kaleido3d#fovy"), built afresh for every read and evaluated at the frame's music time.
#pragma once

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
