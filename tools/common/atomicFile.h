// Output files of the tools, written whole or not at all: a writer fills a temporary file beside the
// destination ("<path>.part") and renames it over the destination once it is complete, so an
// interrupted build or a failed write never leaves half a file that a reader, or the next build,
// would take for a whole one. Relies on a rename within one folder replacing the file at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Where a writer that needs a path of its own (an image or model library) puts the bytes first.
std::string temporaryPathFor(const std::string& path);

// Renames the filled temporary file over `path`. On failure the temporary file is removed and
// `error` says why.
bool commitTemporaryFile(const std::string& path, std::string* error);

// Removes the temporary file of a write that failed; nothing happens when there is none.
void discardTemporaryFile(const std::string& path);

// The bytes to `path` through its temporary file. On failure `path` is left as it was.
bool writeFileAtomically(const std::string& path, const void* bytes, size_t size, std::string* error);

inline bool writeFileAtomically(const std::string& path, const std::string& bytes, std::string* error) {
    return writeFileAtomically(path, bytes.data(), bytes.size(), error);
}

inline bool writeFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error) {
    return writeFileAtomically(path, bytes.data(), bytes.size(), error);
}
