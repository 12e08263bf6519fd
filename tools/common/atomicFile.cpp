// Whole-or-nothing output files: write beside the destination, then rename over it.
#include "atomicFile.h"

#include <filesystem>
#include <fstream>
#include <system_error>

std::string temporaryPathFor(const std::string& path) { return path + ".part"; }

bool commitTemporaryFile(const std::string& path, std::string* error) {
    const std::string temporary = temporaryPathFor(path);
    std::error_code ec;
    std::filesystem::rename(temporary, path, ec);
    if (ec) {
        *error = "cannot rename " + temporary + " to " + path + ": " + ec.message();
        discardTemporaryFile(path);
        return false;
    }
    return true;
}

void discardTemporaryFile(const std::string& path) {
    std::error_code ec;
    std::filesystem::remove(temporaryPathFor(path), ec);
}

bool writeFileAtomically(const std::string& path, const void* bytes, size_t size, std::string* error) {
    const std::string temporary = temporaryPathFor(path);
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file.write(static_cast<const char*>(bytes), static_cast<std::streamsize>(size));
        file.close();
        if (!file) {
            *error = "cannot write " + temporary;
            discardTemporaryFile(path);
            return false;
        }
    }
    return commitTemporaryFile(path, error);
}
