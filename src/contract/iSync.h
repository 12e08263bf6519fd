// The sync interface scenes read their animated values through: a track name and the music time
// give the track's value. One virtual operation; its slot is part of the host/plug-in contract.
#pragma once

#include <cstdint>
#include <string>

class iSync {
public:
    virtual float getValue(const std::string& trackName, const int64_t& timeMs) = 0;

protected:
    ~iSync() = default;
};
