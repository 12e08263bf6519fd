// Assertion and warning reports.
#include "report/engineAssert.h"

#include "platform/debugger.h"

#include <iostream>

namespace {
bool g_breakOnAssert = true;
}

void reportAssertion(const char* condition) {
    std::cerr << "## ASSERT FAILED: " << condition << std::endl;
    if (g_breakOnAssert && platform::debuggerAttached()) {
        platform::breakIntoDebugger();
    }
}

void reportWarning(const char* message) { std::cerr << "# warn: " << message << std::endl; }

void setBreakOnAssert(bool enabled) { g_breakOnAssert = enabled; }

bool breakOnAssert() { return g_breakOnAssert; }
