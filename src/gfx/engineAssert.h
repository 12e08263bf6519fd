// Assertion reports of the engine code: the condition text goes to the error log after
// "## ASSERT FAILED: " and execution continues.
#pragma once

void reportAssertion(const char* condition);
