// The music clock.
#include "host/frameClock.h"

#include "sound/cSoundModule_bass.h"

int64_t cMusicClock::nowMs() { return m_sound != nullptr ? static_cast<int64_t>(m_sound->positionMs()) : 0; }
