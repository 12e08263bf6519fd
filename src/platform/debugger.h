// Whether a debugger is attached to this process, and a break into it. The assertion report uses
// them: a show running with no one watching must never stop or wait.
#pragma once

#include <string>

namespace platform {

// The tracer's process id from the text of /proc/<pid>/status ("TracerPid:\t<pid>"); 0 when the
// line is missing or unreadable.
int tracerPidFromStatus(const std::string& statusText);

// True when a debugger (any tracer) is attached to this process.
bool debuggerAttached();

// Stops in the attached debugger. Only call when debuggerAttached() is true: without a tracer the
// trap would end the process.
void breakIntoDebugger();

} // namespace platform
