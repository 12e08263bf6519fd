// Entry point of the show: work from the folder above the program's own, write the two log files
// there, then start up and run.
#include "host/capture.h"
#include "host/captureOptions.h"
#include "host/demoDriver.h"
#include "host/fileHelpers.h"
#include "platform/childProcess.h"
#include "platform/platformWindow.h"

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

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

int main(int argc, char** argv) {
    // The command line is checked before anything starts; a capture's output names are taken
    // relative to the folder the program was started in.
    ParsedCommandLine command = parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (!command.ok) {
        std::fprintf(stderr, "ferrolux: %s\n", command.error.c_str());
        return kBadInputExitCode;
    }
    CaptureOptions& options = command.options;
    if (options.mode == CaptureMode::Help) {
        std::fputs(captureUsage(), stdout);
        return 0;
    }
    const bool capture = options.mode != CaptureMode::Show;
    FILE* terminal = nullptr;
    if (capture) {
        std::error_code ignored;
        options.output = std::filesystem::absolute(options.output, ignored).lexically_normal().string();
        if (!prepareCaptureOutput(options, stderr)) {
            return kBadInputExitCode;
        }
        // Progress and the outcome go to the terminal; the engine's lines go to the logs as in the show.
        terminal = platform::keepTerminalStream();
        if (terminal == nullptr) {
            terminal = stderr;
        }
    }

    // Data paths are relative to the parent of the program's folder (bin/), wherever it was
    // started from.
    const std::string programFolder = platform::executableDirectory();
    if (!programFolder.empty()) {
        setCurrentDirectory(programFolder + "..");
    }
    redirectLogs();
    std::cout << "cwd: " << currentDirectory() << std::endl;

    int status = 0;
    if (capture) {
        status = runCapture(options, terminal);
    } else {
        startUp();
        runMainLoop();
    }

    std::fclose(stdout);
    std::fclose(stderr);
    return status;
}
