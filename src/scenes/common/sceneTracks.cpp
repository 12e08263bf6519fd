// Track keys and the per-frame track reader.
#include "scenes/common/sceneTracks.h"

#include "contract/iModuleInput.h"
#include "contract/iSync.h"

// For example, "destruction" and "fovy" give "destruction#fovy". A new string is built for every
// read.
std::string trackKey(const char* sceneName, const char* parameter) {
    std::string key(sceneName);
    key += '#';
    key += parameter;
    return key;
}

// The time is taken once, at construction, so every read through this reader sees the same music
// time.
cSceneTracks::cSceneTracks(iModuleInput* input, const char* sceneName)
    : m_sync(input->getSync()), m_sceneName(sceneName), m_timeMs(input->getTimeMs()) {}

float cSceneTracks::operator()(const char* parameter) const {
    return m_sync->getValue(trackKey(m_sceneName, parameter), m_timeMs);
}

Vector4 readPoint(const cSceneTracks& tracks, const char* x, const char* y, const char* z) {
    // One statement a track: the read order is part of each scene's contract.
    const float px = tracks(x);
    // Separate statements fix the order x, y, z. Inside a single constructor call the evaluation
    // order of the arguments would be unspecified.
    const float py = tracks(y);
    const float pz = tracks(z);
    return Vector4(px, py, pz, 1.0f);
}

Vector4 readPointTurnedAboutY(const cSceneTracks& tracks, const char* x, const char* y, const char* z,
                              const char* degrees) {
    const Vector4 point = readPoint(tracks, x, y, z);
    const float angle = tracks(degrees);
    // The point has w = 1, so only the rotation applies. The angle is read after the three
    // coordinates.
    return axisAngleRotation(0.0f, 1.0f, 0.0f, angle) * point;
}
