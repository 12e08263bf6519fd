// The track store: every track requested so far, read from "<base>_<name>.track" on first request
// and kept for the whole run. File access goes through replaceable callbacks, so tests can serve
// tracks from memory and count how often the disk is asked.
#pragma once

#include "sync/syncTrack.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

struct SyncIo {
    void* (*open)(const char* path, const char* mode);
    size_t (*read)(void* destination, size_t size, size_t count, void* file);
    int (*close)(void* file);
};

// fopen, fread and fclose.
SyncIo standardSyncIo();

class SyncDevice {
public:
    SyncDevice(std::string base, SyncIo io) : m_base(std::move(base)), m_io(io) {}

    // The track of this exact name (byte-wise), read from its file the first time. A missing file
    // gives an empty track silently; a corrupt one an empty track and one error line.
    SyncTrack* track(const std::string& name);

    const std::string& base() const { return m_base; }
    size_t trackCount() const { return m_tracks.size(); }

private:
    void readTrack(SyncTrack* track);

    std::string m_base;
    SyncIo m_io;
    std::vector<std::unique_ptr<SyncTrack>> m_tracks;
};

// Longest track file path the store builds; longer names are treated as missing files.
constexpr size_t kSyncMaxPath = 259;
