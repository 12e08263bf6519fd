// Track store: lookup by name and reading of track files.
#include "sync/syncDevice.h"

#include <cstdio>
#include <iostream>

namespace {

void* standardOpen(const char* path, const char* mode) { return std::fopen(path, mode); }

size_t standardRead(void* destination, size_t size, size_t count, void* file) {
    return std::fread(destination, size, count, static_cast<std::FILE*>(file));
}

int standardClose(void* file) { return std::fclose(static_cast<std::FILE*>(file)); }

} // namespace

SyncIo standardSyncIo() { return SyncIo{standardOpen, standardRead, standardClose}; }

SyncTrack* SyncDevice::track(const std::string& name) {
    for (const auto& existing : m_tracks) {
        if (existing->name == name) {
            return existing.get();
        }
    }
    auto created = std::make_unique<SyncTrack>();
    created->name = name;
    SyncTrack* result = created.get();
    m_tracks.push_back(std::move(created));
    readTrack(result);
    return result;
}

void SyncDevice::readTrack(SyncTrack* track) {
    const std::string path = m_base + "_" + track->name + ".track";
    if (path.size() > kSyncMaxPath) {
        return;
    }
    void* file = m_io.open(path.c_str(), "rb");
    if (file == nullptr) {
        return;
    }
    // Read the whole file (bounded) and parse it from memory, so a short or lying file can never
    // make the reader run past its data.
    std::vector<uint8_t> bytes;
    uint8_t chunk[4096];
    bool tooLarge = false;
    for (;;) {
        const size_t got = m_io.read(chunk, 1, sizeof(chunk), file);
        if (got == 0) {
            break;
        }
        if (bytes.size() + got > kSyncMaxFileBytes) {
            tooLarge = true;
            break;
        }
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    m_io.close(file);

    std::string reason;
    if (tooLarge) {
        reason = "larger than " + std::to_string(kSyncMaxFileBytes) + " bytes";
    } else if (parseTrackBytes(bytes.data(), bytes.size(), &track->keys, &reason)) {
        return;
    }
    track->keys.clear();
    std::cerr << "## ERRR: ROCKET: corrupt track file \"" << path << "\": " << reason << std::endl;
}
