// A recording GL: while a cGlRecorder lives, every entry of the GL table appends its call, with its
// arguments, to calls() and returns 0 (or null). Tests compare the calls with glCall(...) strings,
// made by the same formatter, and may replace single entries (gl.glCreateShader = ...) to script
// results; a replacement can still record itself with cGlRecorder::record.
#pragma once

#include "gfx/gl/glTable.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

namespace glrecord {

inline void formatArg(std::ostringstream& out, const void* p) { out << (p != nullptr ? "ptr" : "null"); }
inline void formatArg(std::ostringstream& out, std::nullptr_t) { out << "null"; }
inline void formatArg(std::ostringstream& out, float v) { out << v; }
inline void formatArg(std::ostringstream& out, double v) { out << v; }
template <typename T>
void formatArg(std::ostringstream& out, T v) {
    if constexpr (std::is_pointer_v<T>) {
        formatArg(out, static_cast<const void*>(v));
    } else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>) {
        out << static_cast<long long>(v);
    } else {
        out << "?";
    }
}

template <typename... A>
std::string format(const char* name, A... args) {
    std::ostringstream out;
    out << name << "(";
    bool first = true;
    ((out << (first ? "" : ", "), formatArg(out, args), first = false), ...);
    out << ")";
    return out.str();
}

} // namespace glrecord

// The text a recorded call has: glCall("glBindTexture", GL_TEXTURE_2D, 5u).
template <typename... A>
std::string glCall(const char* name, A... args) {
    return glrecord::format(name, args...);
}

class cGlRecorder {
public:
    cGlRecorder();
    ~cGlRecorder();
    cGlRecorder(const cGlRecorder&) = delete;
    cGlRecorder& operator=(const cGlRecorder&) = delete;

    const std::vector<std::string>& calls() const { return m_calls; }
    void clear() { m_calls.clear(); }

    static void record(std::string call);

private:
    GlTable m_saved;
    std::vector<std::string> m_calls;
};
