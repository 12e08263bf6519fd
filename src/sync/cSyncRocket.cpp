// Sync provider over the track store.
#include "sync/cSyncRocket.h"

#include "host/fileHelpers.h"

#include <iostream>

cSyncRocket::cSyncRocket(double beatsPerMinute, double rowsPerBeat)
    : m_beatsPerMinute(beatsPerMinute), m_rowsPerBeat(rowsPerBeat),
      m_rowsPerSecond(beatsPerMinute / 60.0 * rowsPerBeat) {}

bool cSyncRocket::open() { return open(kSyncFolder); }

bool cSyncRocket::open(const std::string& base, SyncIo io) {
    // No track path can be built on a folder name this long.
    if (base.size() > kSyncMaxPath) {
        std::cerr << "# ROCKET: ERROR - failed creation" << std::endl;
        return false;
    }
    m_device = std::make_unique<SyncDevice>(base, io);
    m_tracks.clear();
    std::cout << "# ROCKET reading from \"" << base << "\" (cwd \"" << currentDirectory() << "\")" << std::endl;
    return true;
}

float cSyncRocket::getValue(const std::string& trackName, const int64_t& timeMs) {
    auto found = m_tracks.find(trackName);
    if (found == m_tracks.end()) {
        if (m_device == nullptr) {
            return 0.0f;
        }
        found = m_tracks.emplace(trackName, m_device->track(trackName)).first;
    }
    return static_cast<float>(evaluateTrack(found->second->keys, rowAt(timeMs)));
}
