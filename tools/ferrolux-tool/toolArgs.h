// What the ferrolux-tool commands share for reading their input: options split from operands, whole
// numbers checked against a range, and whole files read into memory with a size limit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

struct ToolOptions {
    std::vector<std::string> operands;
    std::map<std::string, std::string> values; // "-o" -> "FILE"
    std::set<std::string> flags;
};

// Splits args into options that take a value (`withValue`, such as "-o FILE"), flags and operands. A
// negative number is an operand. Writes one "ferrolux-tool: ..." line and returns false for an
// unknown option or an option without its value.
bool splitOptions(const std::vector<std::string>& args, const std::set<std::string>& withValue,
                  const std::set<std::string>& flags, ToolOptions* options, std::ostream& err);

// A whole decimal number from low to high, nothing before or after it.
bool parseInteger(const std::string& text, int64_t low, int64_t high, int64_t* value);
// Any whole number that fits 64 bits.
bool parseInteger(const std::string& text, int64_t* value);

// The largest input file a command reads into memory.
constexpr size_t kMaxInputBytes = size_t{1} << 30;

// The whole file, at most kMaxInputBytes; false with "cannot read PATH" or the size reason.
bool readInputFile(const std::string& path, std::string* bytes, std::string* error);
