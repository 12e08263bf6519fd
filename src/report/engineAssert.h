// Assertion and warning reports of the engine code the host and the plug-ins carry. An assertion
// writes "## ASSERT FAILED: " and the condition text to the error log, stops in the debugger when one
// is attached (and this copy's break-on-assert flag is set), and execution continues: it never waits
// for anyone, since a fullscreen show with its logs in files has no one to answer. Each deliverable
// keeps its own flag.
#pragma once

void reportAssertion(const char* condition);
// Writes "# warn: " and the message to the error log.
void reportWarning(const char* message);

// This copy's break-on-assert flag; it starts set.
void setBreakOnAssert(bool enabled);
bool breakOnAssert();
