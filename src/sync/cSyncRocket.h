// The show's sync provider: evaluates tracks at the music time on a tempo grid (140 BPM and 8 rows
// per beat in the show), loading each track on its first request and never again.
#pragma once

#include "contract/iSync.h"
#include "sync/syncDevice.h"

#include <memory>
#include <string>
#include <unordered_map>

class cSyncRocket final : public iSync {
public:
    cSyncRocket(double beatsPerMinute, double rowsPerBeat);

    // Creates the track store on the show's folder, "data/sync/".
    bool open();
    // The same on another folder (a prefix: it ends with '/'), with the given file access.
    bool open(const std::string& base, SyncIo io = standardSyncIo());

    float getValue(const std::string& trackName, const int64_t& timeMs) override;

    double beatsPerMinute() const { return m_beatsPerMinute; }
    double rowsPerBeat() const { return m_rowsPerBeat; }
    double rowsPerSecond() const { return m_rowsPerSecond; }
    // The fractional row of a music time.
    double rowAt(int64_t timeMs) const { return static_cast<double>(timeMs) * m_rowsPerSecond / 1000.0; }
    const SyncDevice* device() const { return m_device.get(); }

private:
    double m_beatsPerMinute;
    double m_rowsPerBeat;
    double m_rowsPerSecond;
    std::unique_ptr<SyncDevice> m_device;
    std::unordered_map<std::string, SyncTrack*> m_tracks;
};

// The folder the show reads its tracks from.
constexpr const char* kSyncFolder = "data/sync/";
