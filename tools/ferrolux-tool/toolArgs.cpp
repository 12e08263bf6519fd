// Option splitting, number parsing and whole-file reading for the ferrolux-tool commands.
#include "toolArgs.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <limits>

bool splitOptions(const std::vector<std::string>& args, const std::set<std::string>& withValue,
                  const std::set<std::string>& flags, ToolOptions* options, std::ostream& err) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (withValue.count(a) != 0) {
            if (i + 1 >= args.size()) {
                err << "ferrolux-tool: " << a << " needs a value\n";
                return false;
            }
            options->values[a] = args[++i];
        } else if (flags.count(a) != 0) {
            options->flags.insert(a);
        } else if (a.size() > 1 && a[0] == '-' && std::isdigit(static_cast<unsigned char>(a[1])) == 0) {
            err << "ferrolux-tool: unknown option " << a << "\n";
            return false;
        } else {
            options->operands.push_back(a);
        }
    }
    return true;
}

bool parseInteger(const std::string& text, int64_t low, int64_t high, int64_t* value) {
    if (text.empty() || std::isspace(static_cast<unsigned char>(text[0])) != 0) {
        return false;
    }
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    if (*end != '\0' || errno != 0 || v < low || v > high) {
        return false;
    }
    *value = v;
    return true;
}

bool parseInteger(const std::string& text, int64_t* value) {
    return parseInteger(text, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max(), value);
}

bool readInputFile(const std::string& path, std::string* bytes, std::string* error) {
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file) {
        *error = "cannot read " + path;
        return false;
    }
    const std::streamoff size = file.tellg();
    if (size < 0 || static_cast<uint64_t>(size) > kMaxInputBytes) {
        *error = path + ": cannot read a file of this size";
        return false;
    }
    bytes->resize(static_cast<size_t>(size));
    file.seekg(0);
    if (!file.read(bytes->data(), size)) {
        *error = "cannot read " + path;
        return false;
    }
    return true;
}
