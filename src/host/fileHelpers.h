// File-system helpers shared by the host, the engine and the tools: existence and times, copy and
// delete with their error lines, wildcard search, path splitting and reading whole files.
// Paths are narrow strings; either '/' or '\\' is accepted as a separator and '/' is produced.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The system's message text for an error code, without a line end; empty when there is none.
std::string systemErrorText(int code);

bool fileExists(const std::string& path);
// Last-write time in seconds since 1970; 0 with "## ERRR: Problem getting file time" on failure.
int64_t fileModificationTime(const std::string& path);
bool deleteFile(const std::string& path);
bool copyFile(const std::string& source, const std::string& destination, bool overwrite);

// Appends the names (without folder) of the entries matching the wildcard pattern that are not
// folders. '*' and '?' match case-insensitively, and names come in ascending case-insensitive order.
void findFiles(const std::string& pattern, std::vector<std::string>& names);

// Turns separators into '/' and makes a relative path absolute against the current directory,
// resolving "." and ".." parts; a trailing separator is kept.
std::string makeAbsolutePath(std::string path);
// The text after the last separator ('/' or '\\'); "" for a path ending in one.
std::string fileNameOf(const std::string& path);
// The text after the last '.'; the whole path when it has none.
std::string extensionOf(const std::string& path);

std::string currentDirectory();
void setCurrentDirectory(const std::string& path);

// Reads the whole file into destination. False for a missing file (silently) and for an empty one
// (with "read empty file...").
bool readWholeFile(const std::string& path, std::string& destination);

// True when name matches the wildcard pattern ('*' any run, '?' one character), ignoring case.
bool wildcardMatch(const std::string& pattern, const std::string& name);
