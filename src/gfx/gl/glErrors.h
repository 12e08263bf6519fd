// GL error names and the error check that engine code places after GL calls it wants to watch.
#pragma once

#include <string>

// "GL_INVALID_ENUM" and the like; "unknown error: <code>" for codes outside the table.
std::string glErrorName(unsigned int code);

// Reads one pending GL error; when there is one, writes
// "## ERRR: OpenGL  <file> <function> : <name>" to standard error and returns true.
bool checkGlError(const char* file, const char* function);
