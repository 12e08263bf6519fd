// Child processes fed through a pipe, and the terminal the program was started from.
// POSIX underneath; a capture writes raw frames into an encoder this way.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

namespace platform {

struct ChildProcess;

// Starts argv[0] (searched in PATH) with the rest as its arguments. Its standard input is a pipe the
// caller writes to; its standard output and error go to `outputLog` (created or truncated). Null,
// with the reason in *error, when it cannot be started (for example: no such program).
ChildProcess* startWithInputPipe(const std::vector<std::string>& argv, const std::string& outputLog,
                                 std::string* error);
// Writes all the bytes; false once the child no longer reads (it ended or closed its input).
bool writeToChild(ChildProcess* child, const void* data, size_t bytes);
// Closes the pipe, waits for the child to end and frees the record. The exit status, or -1 when it
// was ended by a signal.
int finishChild(ChildProcess* child);

// True when `name` is an executable file in one of the PATH folders.
bool programInPath(const std::string& name);

// A stream to the standard error the program was started with. Call before the logs are redirected:
// it keeps its own copy of the descriptor. Null when there is none.
FILE* keepTerminalStream();

} // namespace platform
