// Buffer objects in memory behind the recording GL: names count up from 1, uploads and mapped writes
// land in one byte array per buffer, and every call is still recorded. glDrawElements records its
// index-buffer byte offset as a number (drawAt), since the recorder prints pointers as "ptr".
#pragma once

#include "support/glRecorder.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace bufferfake {

struct State {
    GLuint next = 1;
    std::map<GLuint, std::vector<uint8_t>> store;
    std::map<GLenum, GLuint> bound;
    std::vector<GLuint> deleted;
    bool refuseMaps = false;
};

inline State& state() {
    static State s;
    return s;
}

// The recorded text of a draw of `count` indices from byte offset `offset`.
inline std::string drawAt(GLsizei count, uintptr_t offset) {
    return glCall("glDrawElements", GL_TRIANGLES, count, GL_UNSIGNED_INT) + " @" + std::to_string(offset);
}

// Call with a GlRecorder alive; replaces the buffer and draw entries of the table it installed.
inline void install() {
    state() = State{};
    gl.glGenBuffersARB = [](GLsizei n, GLuint* names) {
        for (GLsizei i = 0; i < n; ++i) {
            names[i] = state().next++;
            state().store[names[i]];
        }
        cGlRecorder::record(glCall("glGenBuffersARB", n));
    };
    gl.glDeleteBuffersARB = [](GLsizei n, const GLuint* names) {
        for (GLsizei i = 0; i < n; ++i) {
            state().deleted.push_back(names[i]);
            state().store.erase(names[i]);
        }
        cGlRecorder::record(glCall("glDeleteBuffersARB", n));
    };
    gl.glBindBufferARB = [](GLenum target, GLuint name) {
        state().bound[target] = name;
        cGlRecorder::record(glCall("glBindBufferARB", target, name));
    };
    gl.glGetIntegerv = [](GLenum name, GLint* value) {
        cGlRecorder::record(glCall("glGetIntegerv", name));
        const GLenum target = name == GL_ELEMENT_ARRAY_BUFFER_BINDING ? GL_ELEMENT_ARRAY_BUFFER : GL_ARRAY_BUFFER;
        *value = static_cast<GLint>(state().bound[target]);
    };
    gl.glBufferDataARB = [](GLenum target, GLsizeiptrARB size, const void* data, GLenum usage) {
        std::vector<uint8_t>& bytes = state().store[state().bound[target]];
        bytes.assign(static_cast<size_t>(size), 0xCD);
        if (data != nullptr) {
            std::memcpy(bytes.data(), data, static_cast<size_t>(size));
        }
        cGlRecorder::record(glCall("glBufferDataARB", target, static_cast<long long>(size), data, usage));
    };
    gl.glMapBufferARB = [](GLenum target, GLenum access) -> void* {
        cGlRecorder::record(glCall("glMapBufferARB", target, access));
        std::vector<uint8_t>& bytes = state().store[state().bound[target]];
        return state().refuseMaps || bytes.empty() ? nullptr : bytes.data();
    };
    gl.glUnmapBufferARB = [](GLenum target) -> GLboolean {
        cGlRecorder::record(glCall("glUnmapBufferARB", target));
        return GL_TRUE;
    };
    gl.glDrawElements = [](GLenum, GLsizei count, GLenum, const void* indices) {
        cGlRecorder::record(drawAt(count, reinterpret_cast<uintptr_t>(indices)));
    };
}

template <typename T> std::vector<T> contents(GLuint name) {
    const std::vector<uint8_t>& bytes = state().store[name];
    std::vector<T> values(bytes.size() / sizeof(T));
    if (!values.empty()) {
        std::memcpy(values.data(), bytes.data(), values.size() * sizeof(T));
    }
    return values;
}

} // namespace bufferfake
