// Recording functions for every GL entry point, generated from the table's list.
#include "support/glRecorder.h"

namespace {

// The live recorder. record() drops calls while none exists.
cGlRecorder* g_current = nullptr;

template <const char* Name, typename F>
struct Recording;

// Deduces the return and argument types from the table entry's function-pointer type, so each
// entry gets a stub with exactly its signature. The stub formats its name and arguments, records
// them, and returns a value-initialised R (0 or null).
template <const char* Name, typename R, typename... A>
struct Recording<Name, R (*)(A...)> {
    static R call(A... args) {
        cGlRecorder::record(glrecord::format(Name, args...));
        if constexpr (!std::is_void_v<R>) {
            return R{};
        }
    }
};

// The names are named constexpr arrays because a string literal cannot be a template's pointer
// argument.
#define FERROLUX_GL_RECORDER_NAME(name) constexpr char kName_##name[] = #name;
FERROLUX_GL_ALL_FUNCTIONS(FERROLUX_GL_RECORDER_NAME)
#undef FERROLUX_GL_RECORDER_NAME

void installRecorders() {
#define FERROLUX_GL_RECORDER_INSTALL(name) gl.name = &Recording<kName_##name, decltype(gl.name)>::call;
    FERROLUX_GL_ALL_FUNCTIONS(FERROLUX_GL_RECORDER_INSTALL)
#undef FERROLUX_GL_RECORDER_INSTALL
}

} // namespace

// The whole table is copied before any entry is overwritten, and the destructor copies it back, so
// entries a test replaced are also undone.
cGlRecorder::cGlRecorder() : m_saved(gl) {
    g_current = this;
    installRecorders();
}

cGlRecorder::~cGlRecorder() {
    gl = m_saved;
    g_current = nullptr;
}

void cGlRecorder::record(std::string call) {
    if (g_current != nullptr) {
        g_current->m_calls.push_back(std::move(call));
    }
}
