// Dynamic libraries: open, look up a symbol, and the loader's error text.
// Libraries are opened with immediate binding and local symbols, so every plug-in keeps its own
// copy of the engine's module-level state.
#pragma once

#include <string>

namespace platform {

void* openLibrary(const std::string& path, std::string* error);
void* librarySymbol(void* library, const char* name, std::string* error);
void closeLibrary(void* library);

} // namespace platform
