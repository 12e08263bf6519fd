// The GL loader's warning lines for a driver that lacks extensions or entry points, the extension
// token test, and the error names and check.
#include "gfx/gl/glErrors.h"
#include "gfx/gl/glLoader.h"

#include "support/glRecorder.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// A driver: every entry point exists except the named ones, and it offers the listed extensions.
std::set<std::string> g_missing;
// The text driverGetString returns for GL_EXTENSIONS. Every other string query gets an empty
// string.
const char* g_extensions = "";

// Its address is returned for every entry point the driver has, so those lookups are non-null.
void stubFunction() {}

// Returns null only for the names listed in g_missing.
void* driverLookup(const char* name) {
    return g_missing.count(name) != 0 ? nullptr : reinterpret_cast<void*>(&stubFunction);
}

const GLubyte* driverGetString(GLenum name) {
    return reinterpret_cast<const GLubyte*>(name == GL_EXTENSIONS ? g_extensions : "");
}

// Every extension the loader tests for, so only the cases' own gaps print.
const char* const kAllExtensions =
    "GL_ARB_vertex_buffer_object GL_ARB_multitexture GL_ARB_texture_compression GL_ARB_framebuffer_object "
    "GL_ARB_draw_buffers GL_SGIS_texture_lod GL_SGIS_generate_mipmap GL_ARB_texture_env_add "
    "GL_EXT_texture_lod_bias GL_ARB_texture_float GL_ARB_multisample GL_ARB_texture_non_power_of_two "
    "GL_ARB_pixel_buffer_object GL_ARB_point_sprite GL_ARB_timer_query GL_ARB_occlusion_query";

// Resets the loader, loads through the scripted driver, and returns what the loader wrote to
// stderr.
std::string runLoader(std::set<std::string> missing, const char* extensions) {
    cGlRecorder recorder; // restores the real table afterwards
    g_missing = std::move(missing);
    g_extensions = extensions;
    // Clears the loaded flag, so that every run does a full load and prints its own warnings.
    resetGlLoaderForTests();
    // The loader reads the extension string through the table it fills: the driver's glGetString
    // must answer it, so the lookup serves that one entry point itself.
    testing::internal::CaptureStderr();
    loadGlFunctions([](const char* name) -> void* {
        if (std::string(name) == "glGetString") {
            return reinterpret_cast<void*>(&driverGetString);
        }
        return driverLookup(name);
    });
    return testing::internal::GetCapturedStderr();
}

// With every extension offered and nothing missing, the loader writes nothing.
TEST(GlLoader, CompleteDriverPrintsNothing) { EXPECT_EQ(runLoader({}, kAllExtensions), ""); }

// Each missing entry point prints its own line, and some groups then add one summary line. Two
// stencil functions missing still give only one summary. A 1.1 function has no summary at all.
TEST(GlLoader, ReportsEachMissingEntryPointAndTheGroupSummaries) {
    struct Case {
        const char* what;
        std::set<std::string> missing;
        std::string expected;
    };
    const Case cases[] = {
        {"timer query only",
         {"glQueryCounter"},
         "# warn glQueryCounter not initialized\n# WARN: GL_ARB_timer_query not supported...\n"},
        {"occlusion query only",
         {"glBeginQuery"},
         "# warn glBeginQuery not initialized\n# WARN: GL_ARB_occlusion_query not supported...\n"},
        {"one sync function",
         {"glWaitSync"},
         "# warn glWaitSync not initialized\n# WARN: sync-objects not supported...\n"},
        {"stencil",
         {"glStencilOpSeparate", "glStencilMaskSeparate"},
         "# warn glStencilOpSeparate not initialized\n# warn glStencilMaskSeparate not initialized\n"
         "# WARN: stencil functions not supported...\n"},
        {"swap interval and a buffer function, in group order",
         {"wglSwapIntervalEXT", "glMapBufferARB"},
         "# warn glMapBufferARB not initialized\n# warn wglSwapIntervalEXT not initialized\n"},
        {"a 1.1 function", {"glClearStencil"}, "# warn glClearStencil not initialized\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(runLoader(c.missing, kAllExtensions), c.expected);
    }
}

// Only two extensions are offered. The output must start with the three missing extension lines,
// then the glGenerateMipmap line, then the SGIS line. rfind(..., 0) == 0 tests for that prefix.
TEST(GlLoader, ReportsMissingExtensionsBeforeTheirGroupsEntryPoints) {
    const std::string out = runLoader({"glGenerateMipmap"}, "GL_ARB_vertex_buffer_object GL_ARB_multitexture");
    EXPECT_EQ(out.rfind("# WARN: GL_ARB_texture_compression not supported\n"
                        "# WARN: GL_ARB_framebuffer_object not supported\n"
                        "# WARN: GL_ARB_draw_buffers not supported\n"
                        "# warn glGenerateMipmap not initialized\n"
                        "# WARN: GL_SGIS_texture_lod not supported\n",
                        0),
              0u)
        << out;
    // These two extensions are reported with their own wording.
    EXPECT_NE(out.find("# WARN: \tGL_ARB_pixel_buffer_object not supported! (go bug your hardware-vendor)\n"),
              std::string::npos);
    EXPECT_NE(out.find("# WARN: EXT_texture_lod_bias not supported\n"), std::string::npos);
}

// The first run leaves the loader marked as loaded. A second load without a reset prints nothing
// and makes no GL call.
TEST(GlLoader, SecondRunPrintsNothingAndFetchesNothing) {
    runLoader({"glQueryCounter"}, "");
    cGlRecorder recorder;
    testing::internal::CaptureStderr();
    loadGlFunctions(driverLookup);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(glFunctionsLoaded());
    EXPECT_TRUE(recorder.calls().empty());
}

// A name matches only as a whole space-separated token. A longer token that starts with the name
// does not count, and neither does a token with an extra leading character. Repeated spaces are
// allowed, and an empty name or a null list is never found.
TEST(GlLoader, ExtensionTokensMustMatchWhole) {
    struct Case {
        const char* list;
        const char* name;
        bool present;
    };
    const Case cases[] = {
        {"GL_ARB_multitexture_extra GL_other", "GL_ARB_multitexture", false},
        {"GL_ARB_multitexture_extra GL_ARB_multitexture", "GL_ARB_multitexture", true},
        {"GL_ARB_multitexture", "GL_ARB_multitexture", true},
        {"XGL_ARB_multitexture", "GL_ARB_multitexture", false},
        {"", "GL_ARB_multitexture", false},
        {"GL_a  GL_b", "GL_b", true},
        {"GL_a GL_b", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.list) + " / " + c.name);
        EXPECT_EQ(glExtensionInList(c.list, c.name), c.present);
    }
    EXPECT_FALSE(glExtensionInList(nullptr, "GL_a"));
}

TEST(GlErrors, NamesAndUnknownCodes) {
    struct Case {
        unsigned code;
        const char* name;
    };
    // An unknown code prints in decimal, so 0x0506 becomes 1286.
    const Case cases[] = {{0, "GL_NO_ERROR"},          {0x0500, "GL_INVALID_ENUM"},
                          {0x0501, "GL_INVALID_VALUE"}, {0x0502, "GL_INVALID_OPERATION"},
                          {0x0503, "GL_STACK_OVERFLOW"}, {0x0504, "GL_STACK_UNDERFLOW"},
                          {0x0505, "GL_OUT_OF_MEMORY"}, {0x8031, "GL_TABLE_TOO_LARGE"},
                          {0x0506, "unknown error: 1286"}, {0xFFFFFFFFu, "unknown error: 4294967295"}};
    for (const Case& c : cases) {
        EXPECT_EQ(glErrorName(c.code), c.name);
    }
}

// The error the replaced glGetError returns on its next call.
GLenum g_nextError = GL_NO_ERROR;

// Each check reads exactly one error. It returns true, and logs the file and the place, only when
// that error is not GL_NO_ERROR.
TEST(GlErrors, CheckReadsOneErrorAndNamesThePlace) {
    cGlRecorder recorder;
    gl.glGetError = []() -> GLenum {
        cGlRecorder::record("glGetError()");
        return g_nextError;
    };
    testing::internal::CaptureStderr();
    g_nextError = GL_NO_ERROR;
    EXPECT_FALSE(checkGlError("gfx/cVBO", "cVBO::unmap"));
    g_nextError = GL_INVALID_OPERATION;
    EXPECT_TRUE(checkGlError("gfx/cVBO", "cVBO::unmap"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "## ERRR: OpenGL  gfx/cVBO cVBO::unmap : GL_INVALID_OPERATION\n");
    EXPECT_EQ(recorder.calls(), (std::vector<std::string>{"glGetError()", "glGetError()"}));
}

} // namespace
