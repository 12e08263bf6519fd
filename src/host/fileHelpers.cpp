// File-system helpers over std::filesystem, with the error lines the callers rely on.
#include "host/fileHelpers.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Backslashes become forward slashes, so std::filesystem reads a path the same way whichever
// separator it was written with.
std::string withSlashes(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

// Each char goes through unsigned char, as std::tolower requires for bytes above 127.
std::string lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The text after the last of any of the separators; the whole text when none occurs.
std::string lastPiece(const std::string& text, const char* separators) {
    // "a/b.c.png" with "." gives "png"; a text with no separator, such as "readme", is returned
    // whole.
    const size_t at = text.find_last_of(separators);
    return at == std::string::npos ? text : text.substr(at + 1);
}

} // namespace

std::string systemErrorText(int code) {
    if (code == 0) {
        return {};
    }
    std::string text = std::system_category().message(code);
    // The C library invents a text for codes it does not know; that is no message at all.
    if (text.rfind("Unknown error", 0) == 0) {
        return {};
    }
    return text;
}

bool fileExists(const std::string& path) {
    std::error_code ec;
    return fs::exists(fs::path(withSlashes(path)), ec);
}

// Seconds since the system clock's epoch, converted from the file clock; 0 after an error line.
int64_t fileModificationTime(const std::string& path) {
    std::error_code ec;
    const fs::file_time_type when = fs::last_write_time(fs::path(withSlashes(path)), ec);
    if (ec) {
        std::cerr << "## ERRR: Problem getting file time" << std::endl;
        return 0;
    }
    const auto system = std::chrono::file_clock::to_sys(when);
    return std::chrono::duration_cast<std::chrono::seconds>(system.time_since_epoch()).count();
}

bool deleteFile(const std::string& path) {
    const fs::path target(withSlashes(path));
    std::error_code ec;
    // Only files are deleted here; a folder or a missing name is a failure with its reason.
    if (fs::is_directory(target, ec)) {
        ec = std::make_error_code(std::errc::is_a_directory);
    } else if (!fs::remove(target, ec) && !ec) {
        ec = std::make_error_code(std::errc::no_such_file_or_directory);
    }
    if (ec) {
        std::cerr << "## ERRR: delete failed: " << systemErrorText(ec.value()) << std::endl;
        return false;
    }
    return true;
}

bool copyFile(const std::string& source, const std::string& destination, bool overwrite) {
    std::error_code ec;
    const auto options = overwrite ? fs::copy_options::overwrite_existing : fs::copy_options::none;
    const bool copied =
        fs::copy_file(fs::path(withSlashes(source)), fs::path(withSlashes(destination)), options, ec);
    // A false result without an error code is reported as an existing destination.
    if (!copied || ec) {
        if (!ec) {
            ec = std::make_error_code(std::errc::file_exists);
        }
        std::cerr << "## ERRR: copy failed: " << systemErrorText(ec.value()) << std::endl;
        return false;
    }
    return true;
}

// Case-insensitive; '?' matches any one character and '*' any run, including none. For "*.dll"
// against "a.DLL", the star records n = 0 and '.' fails against 'a', so the star takes one more
// character. ".dll" then matches ".DLL".
bool wildcardMatch(const std::string& pattern, const std::string& name) {
    // Iterative matcher with one backtrack point: linear in practice, no recursion on long names.
    size_t p = 0;
    size_t n = 0;
    size_t starP = std::string::npos;
    size_t starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() &&
                   (pattern[p] == '?' || std::tolower(static_cast<unsigned char>(pattern[p])) ==
                                             std::tolower(static_cast<unsigned char>(name[n])))) {
            ++p;
            ++n;
        } else if (starP != std::string::npos) {
            // Backtrack: the last star takes one more name character, and the rest of the pattern
            // is tried again after it.
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    // Trailing stars match the empty rest, so an empty pattern matches only an empty name.
    while (p < pattern.size() && pattern[p] == '*') {
        ++p;
    }
    return p == pattern.size();
}

void findFiles(const std::string& pattern, std::vector<std::string>& names) {
    const std::string path = withSlashes(pattern);
    const size_t slash = path.find_last_of('/');
    // With no slash, the pattern names files in the current folder.
    const std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
    const std::string wildcard = slash == std::string::npos ? path : path.substr(slash + 1);

    std::error_code ec;
    fs::directory_iterator it(fs::path(folder), ec);
    // A folder that cannot be opened adds nothing to names.
    if (ec) {
        return;
    }
    std::vector<std::string> found;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        // An error while iterating stops the listing; what was found so far is still sorted and
        // added.
        if (ec) {
            break;
        }
        std::error_code typeEc;
        // Only non-folders are matched; an entry whose type cannot be read is not treated as a
        // folder.
        if (it->is_directory(typeEc)) {
            continue;
        }
        std::string name = it->path().filename().string();
        if (wildcardMatch(wildcard, name)) {
            found.push_back(std::move(name));
        }
    }
    // The listing order of the file system is arbitrary; callers get the ascending,
    // case-insensitive order that a search of an NTFS folder gives.
    std::sort(found.begin(), found.end(), [](const std::string& a, const std::string& b) {
        const std::string la = lowered(a);
        const std::string lb = lowered(b);
        // Names equal but for case fall back to a plain comparison, which gives a strict order:
        // "A.txt" before "a.txt".
        return la != lb ? la < lb : a < b;
    });
    // Appends to names, keeping the entries already there.
    names.insert(names.end(), found.begin(), found.end());
}

std::string makeAbsolutePath(std::string path) {
    path = withSlashes(std::move(path));
    const fs::path given(path);
    // Absolute paths come back unnormalised; relative ones are joined to the working directory and
    // normalised, so "x/../y" becomes that directory's "y".
    if (given.is_absolute()) {
        return path;
    }
    return (fs::path(currentDirectory()) / given).lexically_normal().string();
}

std::string fileNameOf(const std::string& path) { return lastPiece(path, "\\/"); }

std::string extensionOf(const std::string& path) { return lastPiece(path, "."); }

std::string currentDirectory() {
    std::error_code ec;
    const fs::path here = fs::current_path(ec);
    return ec ? std::string() : here.string();
}

void setCurrentDirectory(const std::string& path) {
    std::error_code ec;
    // A failure to change the directory is ignored, with no line printed.
    fs::current_path(fs::path(withSlashes(path)), ec);
}

bool readWholeFile(const std::string& path, std::string& destination) {
    const std::string file = withSlashes(path);
    std::error_code ec;
    // A missing path or a folder gives false with no line; of the failures, only an empty file is
    // reported.
    if (!fs::exists(fs::path(file), ec) || fs::is_directory(fs::path(file), ec)) {
        return false;
    }
    // Opening at the end lets tellg give the size before the single read.
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    if (!in) {
        return false;
    }
    const std::streamoff size = in.tellg();
    if (size < 0) {
        return false;
    }
    if (size == 0) {
        std::cerr << "read empty file..." << std::endl;
        return false;
    }
    destination.resize(static_cast<size_t>(size));
    in.seekg(0);
    if (!in.read(destination.data(), size)) {
        return false;
    }
    return true;
}
