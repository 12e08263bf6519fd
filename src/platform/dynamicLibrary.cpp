// POSIX implementation of the dynamic-library helpers.
#include "platform/dynamicLibrary.h"

#include <dlfcn.h>

namespace platform {

namespace {

std::string takeDlError() {
    const char* text = dlerror();
    return text != nullptr ? std::string(text) : std::string();
}

} // namespace

void* openLibrary(const std::string& path, std::string* error) {
    dlerror();
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        *error = takeDlError();
    }
    return library;
}

void* librarySymbol(void* library, const char* name, std::string* error) {
    dlerror();
    void* symbol = dlsym(library, name);
    if (symbol == nullptr) {
        *error = takeDlError();
    }
    return symbol;
}

void closeLibrary(void* library) {
    if (library != nullptr) {
        dlclose(library);
    }
}

} // namespace platform
