// Debugger detection through /proc/self/status and a break by SIGTRAP.
#include "platform/debugger.h"

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace platform {

int tracerPidFromStatus(const std::string& statusText) {
    static const std::string kKey = "TracerPid:";
    std::istringstream lines(statusText);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.compare(0, kKey.size(), kKey) != 0) {
            continue;
        }
        const char* digits = line.c_str() + kKey.size();
        char* end = nullptr;
        const long pid = std::strtol(digits, &end, 10);
        if (end == digits || pid < 0 || pid > 0x7FFFFFFF) {
            return 0;
        }
        return static_cast<int>(pid);
    }
    return 0;
}

bool debuggerAttached() {
    std::ifstream status("/proc/self/status");
    if (!status) {
        return false;
    }
    std::ostringstream text;
    text << status.rdbuf();
    return tracerPidFromStatus(text.str()) != 0;
}

void breakIntoDebugger() { std::raise(SIGTRAP); }

} // namespace platform
