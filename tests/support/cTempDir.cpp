// Temporary folders under the system's temporary directory.
#include "support/cTempDir.h"

#include <filesystem>
#include <fstream>
#include <random>

cTempDir::cTempDir() {
    std::random_device seed;
    std::mt19937_64 random(seed());
    const auto base = std::filesystem::temp_directory_path();
    // Up to 100 random names are tried. create_directory returns false when the name already
    // exists, so a clash just draws another number. If every attempt fails, m_path stays empty.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const auto candidate = base / ("ferrolux-test-" + std::to_string(random()));
        std::error_code ec;
        if (std::filesystem::create_directory(candidate, ec)) {
            m_path = candidate.string();
            return;
        }
    }
}

cTempDir::~cTempDir() {
    std::error_code ec;
    // Errors go into ec instead of being thrown, so the destructor cannot throw from this call.
    std::filesystem::remove_all(m_path, ec);
}

std::string cTempDir::write(const std::string& name, const std::string& contents) const {
    const std::string path = file(name);
    // trunc replaces an earlier file of the same name; binary writes the contents byte for byte,
    // with no newline translation.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << contents;
    return path;
}
