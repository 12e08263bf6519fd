// Assertion reports.
#include "gfx/engineAssert.h"

#include <iostream>

void reportAssertion(const char* condition) { std::cerr << "## ASSERT FAILED: " << condition << std::endl; }
