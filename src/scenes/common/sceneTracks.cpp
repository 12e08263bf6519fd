// Track keys and the per-frame track reader.
#include "scenes/common/sceneTracks.h"

#include "contract/iModuleInput.h"
#include "contract/iSync.h"

std::string trackKey(const char* sceneName, const char* parameter) {
    std::string key(sceneName);
    key += '#';
    key += parameter;
    return key;
}

cSceneTracks::cSceneTracks(iModuleInput* input, const char* sceneName)
    : m_sync(input->getSync()), m_sceneName(sceneName), m_timeMs(input->getTimeMs()) {}

float cSceneTracks::operator()(const char* parameter) const {
    return m_sync->getValue(trackKey(m_sceneName, parameter), m_timeMs);
}
