// Child processes over posix_spawn and pipes.
#include "platform/childProcess.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace platform {

struct ChildProcess {
    pid_t pid = -1;
    int input = -1;
};

ChildProcess* startWithInputPipe(const std::vector<std::string>& argv, const std::string& outputLog,
                                 std::string* error) {
    if (argv.empty()) {
        *error = "no program given";
        return nullptr;
    }
    // A child that ends early must not end this process with SIGPIPE: writes report it instead.
    std::signal(SIGPIPE, SIG_IGN);
    int fds[2] = {-1, -1};
    if (pipe2(fds, O_CLOEXEC) != 0) {
        *error = std::strerror(errno);
        return nullptr;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
    posix_spawn_file_actions_addopen(&actions, 1, outputLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);

    std::vector<char*> args;
    for (const std::string& arg : argv) {
        args.push_back(const_cast<char*>(arg.c_str()));
    }
    args.push_back(nullptr);
    pid_t pid = -1;
    const int result = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[0]);
    if (result != 0) {
        *error = std::string(argv[0]) + ": " + std::strerror(result);
        close(fds[1]);
        return nullptr;
    }
    return new ChildProcess{pid, fds[1]};
}

bool writeToChild(ChildProcess* child, const void* data, size_t bytes) {
    const auto* p = static_cast<const char*>(data);
    while (bytes > 0) {
        const ssize_t written = write(child->input, p, bytes);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        p += written;
        bytes -= static_cast<size_t>(written);
    }
    return true;
}

int finishChild(ChildProcess* child) {
    if (child->input >= 0) {
        close(child->input);
    }
    int status = 0;
    pid_t got = -1;
    do {
        got = waitpid(child->pid, &status, 0);
    } while (got < 0 && errno == EINTR);
    delete child;
    if (got < 0 || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

bool programInPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    if (path == nullptr) {
        return false;
    }
    std::string folders(path);
    size_t start = 0;
    while (start <= folders.size()) {
        const size_t end = std::min(folders.find(':', start), folders.size());
        const std::string folder = end > start ? folders.substr(start, end - start) : std::string(".");
        const std::string candidate = folder + "/" + name;
        struct stat info {};
        if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(candidate.c_str(), X_OK) == 0) {
            return true;
        }
        start = end + 1;
    }
    return false;
}

FILE* keepTerminalStream() {
    const int copy = dup(STDERR_FILENO);
    if (copy < 0) {
        return nullptr;
    }
    fcntl(copy, F_SETFD, FD_CLOEXEC);
    FILE* stream = fdopen(copy, "w");
    if (stream != nullptr) {
        std::setvbuf(stream, nullptr, _IOLBF, BUFSIZ);
    }
    return stream;
}

} // namespace platform
