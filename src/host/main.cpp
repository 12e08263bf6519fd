// Entry point of the show: work from the folder above the program's own, write the two log files
// there, then start up and run.
#include "host/demoDriver.h"
#include "host/file_helpers.h"
#include "platform/platform_window.h"

#include <cstdio>
#include <iostream>

namespace {

void redirectLogs() {
    // A stream that cannot be opened stays unusable and its output is lost: there is nowhere
    // else to report it.
    if (std::freopen("stdout.txt", "w", stdout) != nullptr) {
        std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
    }
    if (std::freopen("stderr.txt", "w", stderr) != nullptr) {
        std::setvbuf(stderr, nullptr, _IOLBF, BUFSIZ);
    }
}

} // namespace

int main() {
    // Data paths are relative to the parent of the program's folder (bin/), wherever it was
    // started from.
    const std::string programFolder = platform::executableDirectory();
    if (!programFolder.empty()) {
        setCurrentDirectory(programFolder + "..");
    }
    redirectLogs();
    std::cout << "cwd: " << currentDirectory() << std::endl;

    startUp();
    runMainLoop();

    std::fclose(stdout);
    std::fclose(stderr);
    return 0;
}
