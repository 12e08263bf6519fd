// The program registry against a recording GL with a scripted driver behind it: which programs get
// built (once per name, never for missing files), what is printed when a stage or link fails, how
// active uniforms are sorted into tables, and the exact calls binding and setting make.
#include "gfx/cProgramRegistry.h"
#include "host/fileHelpers.h"

#include "support/glRecorder.h"
#include "support/cTempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// Drives cProgramRegistry through the gl function table: the fixture points its query entries at
// free functions that answer from one Driver, reached through g_driver, while cGlRecorder keeps
// the text of each GL call it records. Each test writes shader files into a temporary directory
// and loads them through the registry, with stdout captured by stdoutOf. It then compares the
// printed text, the recorded calls and the registry's lookups. The Driver must be set before any
// load, because every fake dereferences g_driver. ProgramSettersTest adds two prebuilt programs,
// one with kMixedUniforms and one with no uniforms.
const char* const kVersionLine = "#version 330 core\n";
// A shader text the scripted driver refuses to compile.
const char* const kBrokenMark = "BROKEN";
// Carries no kBrokenMark, so the scripted driver reports it as compiled.
const char* const kGoodShader = "void main() {}\n";

// One active uniform as the scripted driver reports it. Name and type are what glGetActiveUniform
// gives at its index, and location is what glGetUniformLocation returns for an exact name match.
struct FakeUniform {
    std::string name;
    GLenum type;
    GLint location;
};

// What the scripted driver answers. Shader and program names come from one counter, so every object
// the registry deletes can be traced to the call that made it.
struct Driver {
    // Shared by fakeCreateShader and fakeCreateProgram and starting at 1. With fresh state, a
    // three-stage build gets shaders 1, 2 and 3 and then program 4.
    GLuint nextObject = 1;
    // The strings each shader was given, in order. The map is keyed by shader name, so iterating
    // it lists shaders in creation order.
    std::map<GLuint, std::vector<std::string>> sources;
    // Returned as the info log of every shader that fails to compile. An empty text makes the
    // reported log length 0.
    std::string compileLog;
    // Applies to every program linked while it is set.
    bool linkSucceeds = true;
    std::string linkLog;
    // Vector order is the order the driver reports active uniforms in, and so the order the
    // registry reads them in.
    std::vector<FakeUniform> uniforms;
    GLint reportedMaxLength = -1; // -1: the true longest name plus its terminator
    GLsizei claimedLength = -1;   // -1: the true length of the name written
};

// Free functions stored in gl cannot capture the fixture, so they reach its Driver through this
// pointer. It is null outside a test.
Driver* g_driver = nullptr;

// Searches the concatenation of every string glShaderSource received for the shader, so the
// version line and preamble the registry prepends do not hide a mark in the file text. A shader
// with no recorded source has no parts and is not broken.
bool isBroken(GLuint shader) {
    std::string joined;
    for (const std::string& part : g_driver->sources[shader]) {
        joined += part;
    }
    return joined.find(kBrokenMark) != std::string::npos;
}

// Follows the GL convention that a log length counts the terminating null and is 0 when there is
// no log: "e" gives 2, "" gives 0.
GLint logSize(const std::string& log) {
    return log.empty() ? 0 : static_cast<GLint>(log.size() + 1);
}

// Fills a caller's buffer the way GL info-log and name queries do, copying at most size - 1
// characters and then a null. For example, size 5 and the log "bad layout" write "bad " plus a
// null and report length 4.
void copyLog(const std::string& log, GLsizei size, GLsizei* length, GLchar* text) {
    // Without the clamp, a size of 0 would make size - 1 into -1, which becomes a huge size_t, and
    // min would let the whole log through.
    const size_t n = std::min(log.size(), static_cast<size_t>(std::max(size - 1, 0)));
    std::memcpy(text, log.data(), n);
    text[n] = '\0';
    *length = static_cast<GLsizei>(n);
}

// Records the stage type so tests can check the creation order, then hands out the next name from
// the shared counter.
GLuint fakeCreateShader(GLenum type) {
    cGlRecorder::record(glCall("glCreateShader", type));
    return g_driver->nextObject++;
}

// Builds each part as a null-terminated text and ignores lengths. It replaces any earlier source
// for the same shader.
void fakeShaderSource(GLuint shader, GLsizei count, const GLchar* const* strings, const GLint* lengths) {
    cGlRecorder::record(glCall("glShaderSource", shader, count, strings, lengths));
    g_driver->sources[shader] = std::vector<std::string>(strings, strings + count);
}

// Answers only the compile status and the log length; any other query leaves *value untouched. A
// broken shader reports the size of compileLog, and a good one reports no log.
void fakeGetShaderiv(GLuint shader, GLenum name, GLint* value) {
    if (name == GL_COMPILE_STATUS) {
        *value = isBroken(shader) ? GL_FALSE : GL_TRUE;
    } else if (name == GL_INFO_LOG_LENGTH) {
        *value = isBroken(shader) ? logSize(g_driver->compileLog) : 0;
    }
}

// Ignores which shader is asked about, so every failing stage in one build gets the same
// compileLog. This is why the "two" case expects "e" once for each stage.
void fakeGetShaderInfoLog(GLuint, GLsizei size, GLsizei* length, GLchar* text) {
    copyLog(g_driver->compileLog, size, length, text);
}

// Hands back linkLog whichever program is asked about.
void fakeGetProgramInfoLog(GLuint, GLsizei size, GLsizei* length, GLchar* text) {
    copyLog(g_driver->linkLog, size, length, text);
}

// The recorded text still begins with "glCreateProgram(", which is what callsOf matches on.
GLuint fakeCreateProgram() {
    cGlRecorder::record("glCreateProgram()");
    return g_driver->nextObject++;
}

// Every program shares the one Driver's link result, log and uniform list, so a setting applies to
// whichever build comes next. Unknown queries leave *value untouched.
void fakeGetProgramiv(GLuint, GLenum name, GLint* value) {
    const Driver& d = *g_driver;
    if (name == GL_LINK_STATUS) {
        *value = d.linkSucceeds ? GL_TRUE : GL_FALSE;
    } else if (name == GL_INFO_LOG_LENGTH) {
        *value = logSize(d.linkLog);
    } else if (name == GL_ACTIVE_UNIFORMS) {
        *value = static_cast<GLint>(d.uniforms.size());
    } else if (name == GL_ACTIVE_UNIFORM_MAX_LENGTH) {
        // The true maximum, counting each name's terminator: "arr[0]" gives 7.
        GLint longest = 0;
        for (const FakeUniform& u : d.uniforms) {
            longest = std::max(longest, static_cast<GLint>(u.name.size() + 1));
        }
        *value = d.reportedMaxLength >= 0 ? d.reportedMaxLength : longest;
    }
}

// Writes no more than the buffer holds, as a driver must, but may claim any length.
void fakeGetActiveUniform(GLuint, GLuint index, GLsizei size, GLsizei* length, GLint* count, GLenum* type,
                          GLchar* name) {
    // at() throws std::out_of_range for an index past the uniform list, so a registry reading more
    // uniforms than GL_ACTIVE_UNIFORMS reported fails the test.
    const FakeUniform& u = g_driver->uniforms.at(index);
    // Reuses copyLog, so the name is cut to size - 1 characters, as a real driver would cut it.
    copyLog(u.name, size, length, name);
    // Overrides only the reported length, not what was written: in claimsTooMuch a 4-character
    // name is claimed as 100000.
    if (g_driver->claimedLength >= 0) {
        *length = g_driver->claimedLength;
    }
    *count = 1;
    *type = u.type;
}

// Exact, case-sensitive match. An unknown name gives -1, the value GL returns when no active
// uniform has that name.
GLint fakeGetUniformLocation(GLuint, const GLchar* name) {
    for (const FakeUniform& u : g_driver->uniforms) {
        if (u.name == name) {
            return u.location;
        }
    }
    return -1;
}

// Returns everything the action printed to stdout, using the googletest capture. Tests that also
// check stderr start a separate stderr capture around it.
template <typename F> std::string stdoutOf(F&& action) {
    testing::internal::CaptureStdout();
    action();
    return testing::internal::GetCapturedStdout();
}

class ProgramRegistryTest : public testing::Test {
protected:
    // Only the entries whose answers drive the registry are replaced. Other calls, such as
    // glCompileShader, glDeleteShader or glUseProgram, are checked through the recorder's list
    // alone.
    ProgramRegistryTest() {
        // Must point at this fixture's Driver before any load, since every fake reads through it.
        g_driver = &m_driver;
        gl.glCreateShader = fakeCreateShader;
        gl.glShaderSource = fakeShaderSource;
        gl.glGetShaderiv = fakeGetShaderiv;
        gl.glGetShaderInfoLog = fakeGetShaderInfoLog;
        gl.glCreateProgram = fakeCreateProgram;
        gl.glGetProgramiv = fakeGetProgramiv;
        gl.glGetProgramInfoLog = fakeGetProgramInfoLog;
        gl.glGetActiveUniform = fakeGetActiveUniform;
        gl.glGetUniformLocation = fakeGetUniformLocation;
    }
    // Leaves no pointer to the Driver, which is destroyed with the fixture.
    ~ProgramRegistryTest() override { g_driver = nullptr; }

    // Writes the text to a file under m_dir and returns its path. That path is what the registry
    // is given, and so it is also what its messages quote.
    std::string shader(const std::string& name, const std::string& text = kGoodShader) const {
        return m_dir.write(name, text);
    }

    // Builds a working vertex/fragment program of that name, quietly.
    int32_t loadGood(const std::string& name) {
        // Both files get kGoodShader. Whether linking succeeds, and which uniforms appear, still
        // depends on the Driver's settings at the time of the call.
        const std::string vertex = shader(name + ".vert");
        const std::string fragment = shader(name + ".frag");
        int32_t index = -1;
        // The info line of a successful build is captured and dropped.
        stdoutOf([&] { index = m_registry.loadProgram(name, vertex, fragment); });
        return index;
    }

    // Keeps the order of calls and matches the function name followed by "(" at the start, so
    // "glUniform1i" does not pick up "glUniform1iv".
    std::vector<std::string> callsOf(const std::string& function) const {
        std::vector<std::string> found;
        for (const std::string& call : m_recorder.calls()) {
            if (call.rfind(function + "(", 0) == 0) {
                found.push_back(call);
            }
        }
        return found;
    }

    // Object names passed as the single argument of calls to the function.
    std::multiset<std::string> argumentsOf(const std::string& function) const {
        std::multiset<std::string> found;
        for (const std::string& call : callsOf(function)) {
            found.insert(call.substr(function.size() + 1, call.size() - function.size() - 2));
        }
        return found;
    }

    cTempDir m_dir;
    Driver m_driver;
    cGlRecorder m_recorder;
    // Declared last among the members, so it is constructed after the Driver and recorder and
    // destroyed before them.
    cProgramRegistry m_registry;
};

TEST_F(ProgramRegistryTest, ANameIsBuiltOnceWhateverComesUnderItLater) {
    // Built from good files. Its index and GL program are what every later load under the same
    // name must give back.
    const int32_t first = loadGood("scene");
    const GLuint program = m_registry.glProgram(first);
    ASSERT_NE(program, 0u);
    // Other files, all broken: building any of them would print and make calls.
    const std::string vertex = shader("other.vert", kBrokenMark);
    const std::string geometry = shader("other.geom", kBrokenMark);
    const std::string fragment = shader("other.frag", kBrokenMark);

    struct Case {
        const char* what;
        std::function<int32_t(cProgramRegistry&)> load;
    };
    const Case cases[] = {
        {"loadProgram", [&](cProgramRegistry& r) { return r.loadProgram("scene", vertex, fragment); }},
        {"loadProgramWithGeometry",
         [&](cProgramRegistry& r) { return r.loadProgramWithGeometry("scene", vertex, geometry, fragment); }},
        {"loadProgramWithPreamble",
         [&](cProgramRegistry& r) {
             // The result of loadProgramWithPreamble is not used; this case reads the index back
             // through find.
             r.loadProgramWithPreamble("scene", vertex, fragment, "#define OTHER 1\n");
             return r.find("scene");
         }},
        {"create",
         [&](cProgramRegistry& r) { return r.create("scene", vertex, geometry, fragment, "#define X\n"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared for each case, so that calls from an unexpected build are blamed on the right
        // case.
        m_recorder.clear();
        int32_t index = -1;
        EXPECT_EQ(stdoutOf([&] { index = c.load(m_registry); }), "");
        EXPECT_EQ(index, first);
        EXPECT_TRUE(m_recorder.calls().empty());
        EXPECT_EQ(m_registry.glProgram(first), program);
        // A repeated name adds no entry, so the count stays at 1.
        EXPECT_EQ(m_registry.count(), 1u);
    }
}

TEST_F(ProgramRegistryTest, HasProgramComparesThePreambleByteForByte) {
    const std::string vertex = shader("p.vert");
    const std::string fragment = shader("p.frag");
    // A null preamble gives "plain" no preamble at all.
    stdoutOf([&] {
        m_registry.create("withA", vertex, "", fragment, "#define A 1\n");
        m_registry.create("withB", vertex, "", fragment, "#define B 1\n");
        m_registry.create("plain", vertex, "", fragment, nullptr);
    });

    struct Case {
        const char* name;
        const char* preamble;
        bool expected;
    };
    // A null preamble in the query matches any stored preamble, and an empty one matches a program
    // stored with none. Otherwise the texts must be equal, so a missing final newline fails. Names
    // compare case-sensitively.
    const Case cases[] = {
        {"withA", "#define B 1\n", false}, {"withA", "#define A 1\n", true},
        {"withA", "#define A 1", false},   {"withA", nullptr, true},
        {"withB", nullptr, true},          {"withB", "#define B 1\n", true},
        {"plain", nullptr, true},          {"plain", "", true},
        {"plain", "#define A 1\n", false}, {"WITHA", nullptr, false},
        {"unknown", nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " / " + (c.preamble != nullptr ? c.preamble : "null"));
        EXPECT_EQ(m_registry.hasProgram(c.name, c.preamble), c.expected);
    }

    // Asking for withA under B's preamble finds no match, yet the program is not rebuilt.
    m_recorder.clear();
    // Rebuilding is decided by the name alone, so the mismatched preamble is neither used nor
    // stored, as the next check shows.
    m_registry.loadProgramWithPreamble("withA", vertex, fragment, "#define B 1\n");
    EXPECT_TRUE(m_recorder.calls().empty());
    EXPECT_TRUE(m_registry.hasProgram("withA", "#define A 1\n"));
}

TEST_F(ProgramRegistryTest, EveryStageGetsTheVersionLineThenThePreambleThenTheFile) {
    const std::string vertexText = "// vertex\nvoid main() {}\n";
    const std::string fragmentText = "// fragment\nvoid main() {}\n";
    const std::string vertex = shader("s.vert", vertexText);
    const std::string fragment = shader("s.frag", fragmentText);

    struct Case {
        const char* name;
        const char* preamble;
    };
    const Case cases[] = {{"none", nullptr}, {"macro", "#define FOG 1\n"}, {"empty", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so that only this build's two shaders are compared.
        m_driver.sources.clear();
        stdoutOf([&] { m_registry.create(c.name, vertex, "", fragment, c.preamble); });
        std::vector<std::vector<std::string>> expected;
        for (const std::string& text : {vertexText, fragmentText}) {
            // An empty preamble is still sent as its own part, giving three parts rather than two.
            expected.push_back(c.preamble != nullptr
                                   ? std::vector<std::string>{kVersionLine, c.preamble, text}
                                   : std::vector<std::string>{kVersionLine, text});
        }
        std::vector<std::vector<std::string>> sent;
        // Iteration follows shader names, which follow creation order, so the vertex stage comes
        // first.
        for (const auto& [shaderName, parts] : m_driver.sources) {
            sent.push_back(parts);
        }
        EXPECT_EQ(sent, expected);
    }
}

TEST_F(ProgramRegistryTest, AMissingFileStopsTheBuildBeforeAnyGlCall) {
    // The values double as indexes into paths, so their order must match the vertex, fragment,
    // geometry order of that array.
    enum Missing { kVertex, kFragment, kGeometry };
    struct Case {
        const char* name;
        bool withGeometry;
        std::set<Missing> missing;
        Missing reported;
    };
    // When several files are missing, only the first in the order vertex, fragment, geometry is
    // reported, and the build stops there.
    const Case cases[] = {
        {"noVertex", false, {kVertex}, kVertex},
        {"noFragment", false, {kFragment}, kFragment},
        {"noGeometry", true, {kGeometry}, kGeometry},
        {"vertexFirst", true, {kVertex, kFragment, kGeometry}, kVertex},
        {"fragmentBeforeGeometry", true, {kFragment, kGeometry}, kFragment},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string base = c.name;
        // The paths are named but not written yet. An empty geometry path means a build without
        // that stage.
        const std::string paths[] = {m_dir.file(base + ".vert"), m_dir.file(base + ".frag"),
                                     c.withGeometry ? m_dir.file(base + ".geom") : ""};
        for (Missing stage : {kVertex, kFragment, kGeometry}) {
            if (c.missing.count(stage) == 0 && !paths[stage].empty()) {
                // shader() takes a name inside m_dir, hence fileNameOf on the full path.
                shader(fileNameOf(paths[stage]));
            }
        }
        m_recorder.clear();
        int32_t index = -1;
        const std::string out = stdoutOf([&] {
            index =
                m_registry.loadProgramWithGeometry(base, paths[kVertex], paths[kGeometry], paths[kFragment]);
        });
        // The message quotes the missing path exactly as it was passed in.
        EXPECT_EQ(out, "## ERRR: shader-file not found \"" + paths[c.reported] + "\"\n");
        EXPECT_TRUE(m_recorder.calls().empty());
        // A failed build still takes its name: find returns its index, and that slot's GL program
        // is 0.
        EXPECT_EQ(m_registry.find(base), index);
        EXPECT_EQ(m_registry.glProgram(index), 0u);

        // The files appear, but the name is taken: nothing is retried.
        for (const std::string& path : paths) {
            if (!path.empty()) {
                shader(fileNameOf(path));
            }
        }
        // Only the vertex and fragment paths are given, even in geometry cases. The taken name
        // alone decides, so the old index comes back and nothing is printed.
        EXPECT_EQ(stdoutOf([&] {
                      EXPECT_EQ(m_registry.loadProgram(base, paths[kVertex], paths[kFragment]), index);
                  }),
                  "");
        EXPECT_TRUE(m_recorder.calls().empty());
    }
}

TEST_F(ProgramRegistryTest, FailedStagesAreReportedWithTheirLogsAndNothingIsLinked) {
    struct Stage {
        const char* file;
        const char* glName;
    };
    // The printed stage names are these ARB forms, which head each log block in the expected
    // output.
    const Stage vertex{"vert", "GL_VERTEX_SHADER_ARB"};
    const Stage fragment{"frag", "GL_FRAGMENT_SHADER_ARB"};
    const Stage geometry{"geom", "GL_GEOMETRY_SHADER_ARB"};
    struct Case {
        const char* name;
        std::vector<Stage> broken;
        std::string log;
    };
    const Case cases[] = {
        {"vertex", {vertex}, "0:3(1): error: syntax error\n"},
        {"fragment", {fragment}, "0:1(5): error: `x' undeclared\n"},
        {"geometry", {geometry}, "bad layout"},
        {"noLog", {fragment}, ""},
        // Every broken stage is reported in one go, in compile order.
        {"two", {vertex, geometry}, "e"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_driver.compileLog = c.log;
        std::map<std::string, std::string> paths;
        std::string expected;
        // Every stage file is written, broken or not, and the expected text is built in the fixed
        // vertex, fragment, geometry order.
        for (const Stage& stage : {vertex, fragment, geometry}) {
            const bool broken = std::any_of(c.broken.begin(), c.broken.end(),
                                            [&](const Stage& b) { return b.file == stage.file; });
            paths[stage.file] =
                shader(std::string(c.name) + "." + stage.file, broken ? kBrokenMark : kGoodShader);
            if (broken) {
                // For "geometry" this adds "## ERRR: compilation of <path> failed\n#
                // GL_GEOMETRY_SHADER_ARB\n## InfoLog:bad layout\n". The block after the first line
                // appears only when the driver reports a log.
                expected += "## ERRR: compilation of " + paths[stage.file] + " failed\n";
                if (!c.log.empty()) {
                    expected += std::string("# ") + stage.glName + "\n## InfoLog:" + c.log + "\n";
                }
            }
        }
        m_recorder.clear();
        int32_t index = -1;
        EXPECT_EQ(stdoutOf([&] {
                      index = m_registry.loadProgramWithGeometry(c.name, paths["vert"], paths["geom"],
                                                                 paths["frag"]);
                  }),
                  expected);
        EXPECT_TRUE(callsOf("glCreateProgram").empty());
        EXPECT_TRUE(callsOf("glLinkProgram").empty());
        // All three shaders are created even when an earlier stage fails, so one build can report
        // several failures.
        EXPECT_EQ(callsOf("glCreateShader").size(), 3u);
        // Compiled or not, no shader object outlives the failed build.
        EXPECT_EQ(argumentsOf("glDeleteShader"), argumentsOf("glCompileShader"));
        EXPECT_EQ(m_registry.glProgram(index), 0u);
        // A failed build has empty uniform tables, so any lookup gives -1.
        EXPECT_EQ(m_registry.vectorIndex(index, "anything"), -1);

        m_recorder.clear();
        // A retry under the same name returns the failed slot without any GL call.
        EXPECT_EQ(m_registry.loadProgram(c.name, paths["vert"], paths["frag"]), index);
        EXPECT_TRUE(m_recorder.calls().empty());
    }
}

TEST_F(ProgramRegistryTest, AnUnreadableStageFailsSilentlyAndLeavesNoShaderObject) {
    // An empty file is treated as unreadable. The stage is given up before compiling, with a line
    // on stderr and nothing on stdout.
    const std::string vertex = shader("empty.vert", "");
    const std::string fragment = shader("empty.frag");
    m_recorder.clear();
    // Started outside stdoutOf, so both streams are captured over the same load.
    testing::internal::CaptureStderr();
    int32_t index = -1;
    EXPECT_EQ(stdoutOf([&] { index = m_registry.loadProgram("empty", vertex, fragment); }), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "read empty file...\n");
    EXPECT_EQ(m_registry.glProgram(index), 0u);
    EXPECT_EQ(callsOf("glCompileShader").size(), 1u); // the fragment stage only
    EXPECT_TRUE(callsOf("glCreateProgram").empty());
    // Vertex shader 1 was never compiled, fragment shader 2 compiled in vain.
    EXPECT_EQ(argumentsOf("glDeleteShader"), (std::multiset<std::string>{"1", "2"}));
}

TEST_F(ProgramRegistryTest, ALinkFailureIsReportedAndTheProgramObjectDeleted) {
    m_driver.linkSucceeds = false;
    // This uniform would be found after a successful link, so the -1 below shows the tables stay
    // empty after a failed one.
    m_driver.uniforms = {{"color", GL_FLOAT_VEC4, 1}};
    struct Case {
        const char* name;
        bool withGeometry;
        std::string log;
        std::string logBlock;
    };
    // The log block, "Linking## InfoLog:" followed by the log and a newline, is printed only for a
    // non-empty link log. A missing geometry stage still prints its empty path, leaving two tabs
    // side by side.
    const Case cases[] = {
        {"geometryAndLog", true, "error: varying mismatch\n",
         "Linking## InfoLog:error: varying mismatch\n\n"},
        {"noGeometryNoLog", false, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_driver.linkLog = c.log;
        const std::string base = c.name;
        const std::string vertex = shader(base + ".vert");
        const std::string fragment = shader(base + ".frag");
        const std::string geometry = c.withGeometry ? shader(base + ".geom") : "";
        m_recorder.clear();
        int32_t index = -1;
        const std::string out =
            stdoutOf([&] { index = m_registry.loadProgramWithGeometry(base, vertex, geometry, fragment); });
        EXPECT_EQ(out, "## ERRR: linking of \n\t" + vertex + "\t" + geometry + "\t" + fragment +
                           "\nfailed\n" + c.logBlock);
        ASSERT_EQ(callsOf("glLinkProgram").size(), 1u);
        // The program name is taken from the link call rather than assumed, and that name must be
        // deleted exactly once.
        const std::string program = *argumentsOf("glLinkProgram").begin();
        EXPECT_EQ(callsOf("glDeleteProgram"), std::vector<std::string>{"glDeleteProgram(" + program + ")"});
        EXPECT_EQ(m_registry.glProgram(index), 0u);
        EXPECT_EQ(m_registry.vectorIndex(index, "color"), -1);
        // The name stays registered, with no preamble, even though its build failed.
        EXPECT_TRUE(m_registry.hasProgram(base, nullptr));
    }
}

TEST_F(ProgramRegistryTest, ALinkedProgramHoldsNoShaderObjectsAndIsAnnounced) {
    const std::string vertex = shader("g.vert");
    const std::string geometry = shader("g.geom");
    const std::string fragment = shader("g.frag");
    int32_t index = -1;
    // Only the vertex and fragment paths appear in the info line, even when a geometry stage is
    // linked.
    EXPECT_EQ(stdoutOf([&] { index = m_registry.loadProgramWithGeometry("g", vertex, geometry, fragment); }),
              "# info: compiled " + vertex + " " + fragment + "\n");
    // Objects 1 to 3 are the vertex, fragment and geometry shaders, 4 the program.
    EXPECT_EQ(m_registry.glProgram(index), 4u);
    // Shaders are created in vertex, fragment, geometry order, though loadProgramWithGeometry
    // takes them as vertex, geometry, fragment.
    EXPECT_EQ(callsOf("glCreateShader"),
              (std::vector<std::string>{glCall("glCreateShader", GL_VERTEX_SHADER),
                                        glCall("glCreateShader", GL_FRAGMENT_SHADER),
                                        glCall("glCreateShader", GL_GEOMETRY_SHADER)}));
    const std::vector<std::string> shaders = {"1", "2", "3"};
    // Each shader is deleted once after linking, and the program is not deleted at all.
    EXPECT_EQ(argumentsOf("glDeleteShader"), std::multiset<std::string>(shaders.begin(), shaders.end()));
    // Shaders are detached in the same order they were attached, all from program 4.
    for (const char* function : {"glAttachShader", "glDetachShader"}) {
        SCOPED_TRACE(function);
        EXPECT_EQ(callsOf(function),
                  (std::vector<std::string>{glCall(function, 4u, 1u), glCall(function, 4u, 2u),
                                            glCall(function, 4u, 3u)}));
    }
    EXPECT_TRUE(callsOf("glDeleteProgram").empty());
}

// Active uniforms of every kind, in the order the scripted driver reports them.
const std::vector<FakeUniform> kMixedUniforms = {
    {"f", GL_FLOAT, 10},
    {"m2", GL_FLOAT_MAT2, 11},
    {"s1", GL_SAMPLER_1D, 12},
    {"v2", GL_FLOAT_VEC2, 13},
    {"i", GL_INT, 14},
    {"m3", GL_FLOAT_MAT3, 15},
    {"s2", GL_SAMPLER_2D, 16},
    {"v3", GL_FLOAT_VEC3, 17},
    {"m4", GL_FLOAT_MAT4, 18},
    {"s3", GL_SAMPLER_3D, 19},
    {"v4", GL_FLOAT_VEC4, 20},
    {"m34", GL_FLOAT_MAT3x4, 21},
    {"sc", GL_SAMPLER_CUBE, 22},
    {"m23", GL_FLOAT_MAT2x3, 23},
    {"ss", GL_SAMPLER_2D_SHADOW, 24},
    {"arr[0]", GL_FLOAT_VEC4, 25},
    {"sa", GL_SAMPLER_2D_ARRAY, 26},
    {"b", GL_BOOL, 27},
};

TEST_F(ProgramRegistryTest, UniformsAreSortedIntoTheirClassInGlOrder) {
    m_driver.uniforms = kMixedUniforms;
    const int32_t index = loadGood("mixed");
    struct Case {
        const char* name;
        int32_t vector;
        int32_t matrix;
        int32_t sampler;
    };
    // The vector table takes float and vec2 to vec4, the matrix table 2x2, 3x3, 4x4 and 3x4, and
    // the sampler table 1D, 2D, 3D, cube and 2D shadow. Each table numbers its members in report
    // order. Int, bool, 2x3 and 2D array samplers go nowhere. Lookup uses the exact reported name,
    // so "arr" and "V4" fail.
    const Case cases[] = {
        {"f", 0, -1, -1},      {"v2", 1, -1, -1}, {"v3", 2, -1, -1},   {"v4", 3, -1, -1},
        {"arr[0]", 4, -1, -1}, {"m2", -1, 0, -1}, {"m3", -1, 1, -1},   {"m4", -1, 2, -1},
        {"m34", -1, 3, -1},    {"s1", -1, -1, 0}, {"s2", -1, -1, 1},   {"s3", -1, -1, 2},
        {"sc", -1, -1, 3},     {"ss", -1, -1, 4}, {"i", -1, -1, -1},   {"m23", -1, -1, -1},
        {"sa", -1, -1, -1},    {"b", -1, -1, -1}, {"arr", -1, -1, -1}, {"V4", -1, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(m_registry.vectorIndex(index, c.name), c.vector);
        EXPECT_EQ(m_registry.matrixIndex(index, c.name), c.matrix);
        EXPECT_EQ(m_registry.samplerIndex(index, c.name), c.sampler);
    }
    // Program indexes outside the registry, negative or one past this only program, give -1 in
    // every table.
    for (const int32_t wrong : {-1, index + 1}) {
        EXPECT_EQ(m_registry.vectorIndex(wrong, "f"), -1);
        EXPECT_EQ(m_registry.matrixIndex(wrong, "m2"), -1);
        EXPECT_EQ(m_registry.samplerIndex(wrong, "s1"), -1);
    }
}

TEST_F(ProgramRegistryTest, UniformNamesAreReadInsideTheirBufferWhateverLengthsGlReports) {
    const std::string longName = "a_uniform_whose_name_is_longer_than_any_length_reported";
    m_driver.uniforms = {{longName, GL_FLOAT_VEC4, 3}, {"tint", GL_FLOAT_VEC4, 4}};
    struct Case {
        const char* name;
        GLint maxLength;
        GLsizei claimed;
    };
    // noMaximum reports 0 and tooSmallMaximum reports 4, both far below the long name's length.
    // claimsTooMuch keeps the true maximum but has every call claim 100000 characters written.
    const Case cases[] = {{"noMaximum", 0, -1}, {"tooSmallMaximum", 4, -1}, {"claimsTooMuch", -1, 100000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_driver.reportedMaxLength = c.maxLength;
        m_driver.claimedLength = c.claimed;
        const int32_t index = loadGood(c.name);
        // Positions 0 and 1 show that both names were stored whole, in report order, whatever the
        // driver claimed.
        EXPECT_EQ(m_registry.vectorIndex(index, longName.c_str()), 0);
        EXPECT_EQ(m_registry.vectorIndex(index, "tint"), 1);
    }
}

TEST_F(ProgramRegistryTest, UseProgramBindsOnceAndClearsEveryTextureUnit) {
    const int32_t first = loadGood("first");
    const int32_t second = loadGood("second");
    // Files that do not exist give a failed build whose GL program is 0.
    int32_t broken = -1;
    stdoutOf(
        [&] { broken = m_registry.loadProgram("broken", m_dir.file("none.vert"), m_dir.file("none.frag")); });

    // The program is bound, then each of the 8 texture units is made active and all four targets
    // are unbound on it, then unit 0 is made active again.
    const auto bindCalls = [](GLuint program) {
        std::vector<std::string> calls = {glCall("glUseProgram", program)};
        for (GLenum unit = 0; unit < 8; ++unit) {
            calls.push_back(glCall("glActiveTexture", GL_TEXTURE0 + unit));
            for (GLenum target : {GL_TEXTURE_1D, GL_TEXTURE_2D, GL_TEXTURE_3D, GL_TEXTURE_CUBE_MAP}) {
                calls.push_back(glCall("glBindTexture", target, 0u));
            }
        }
        calls.push_back(glCall("glActiveTexture", GL_TEXTURE0));
        return calls;
    };
    struct Step {
        int32_t index;
        std::vector<std::string> calls;
    };
    // Selecting the current program again issues nothing. Switching issues the full sequence, even
    // to a failed build whose program is 0.
    const Step steps[] = {
        {first, bindCalls(m_registry.glProgram(first))},
        {first, {}},
        {second, bindCalls(m_registry.glProgram(second))},
        {broken, bindCalls(0u)}, // a failed build binds no program, but is current all the same
        {broken, {}},
        {first, bindCalls(m_registry.glProgram(first))},
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE("step " + std::to_string(i));
        m_recorder.clear();
        m_registry.useProgram(steps[i].index);
        EXPECT_EQ(m_recorder.calls(), steps[i].calls);
        // current follows every call, repeats included.
        EXPECT_EQ(m_registry.current(), steps[i].index);
    }
}

TEST_F(ProgramRegistryTest, SelectingNoProgramLeavesTheCurrentOneInUse) {
    const int32_t first = loadGood("first");
    loadGood("second");
    m_registry.useProgram(first);
    // Out-of-range indexes, an unknown name, a name that differs only in case, and a null name are
    // all ignored without a GL call.
    const std::function<void(cProgramRegistry&)> selections[] = {
        [](cProgramRegistry& r) { r.useProgram(-1); },
        [](cProgramRegistry& r) { r.useProgram(static_cast<int32_t>(r.count())); },
        [](cProgramRegistry& r) { r.useProgramByName("unknown"); },
        [](cProgramRegistry& r) { r.useProgramByName("SECOND"); },
        [](cProgramRegistry& r) { r.useProgramByName(nullptr); },
    };
    for (size_t i = 0; i < std::size(selections); ++i) {
        SCOPED_TRACE("selection " + std::to_string(i));
        m_recorder.clear();
        selections[i](m_registry);
        EXPECT_TRUE(m_recorder.calls().empty());
        EXPECT_EQ(m_registry.current(), first);
    }
    // The same name with the right case does switch.
    m_registry.useProgramByName("second");
    EXPECT_EQ(m_registry.current(), m_registry.find("second"));
}

class ProgramSettersTest : public ProgramRegistryTest {
protected:
    // "mixed" is built with kMixedUniforms, and the list is cleared before "other", which
    // therefore has no uniforms. Positions in the setter tests come from "mixed".
    ProgramSettersTest() {
        m_driver.uniforms = kMixedUniforms;
        m_index = loadGood("mixed");
        m_driver.uniforms.clear();
        m_other = loadGood("other");
        // Any non-zero name works; 77 is what the expected glBindTexture calls carry.
        m_texture.name = 77;
    }

    // Clears the recorder first, so only the action's calls are returned.
    std::vector<std::string> callsDuring(const std::function<void(cProgramRegistry&)>& action) {
        m_recorder.clear();
        action(m_registry);
        return m_recorder.calls();
    }

    int32_t m_index = -1;
    int32_t m_other = -1;
    Texture m_texture;
    // Sixteen floats, so that even a 4x4 matrix setter reads inside the array. Only the first four
    // are set and the rest are zero.
    const float m_values[16] = {1.0f, 2.0f, 3.0f, 4.0f};
};

TEST_F(ProgramSettersTest, TexturesGoToTheSamplersUnitAndTarget) {
    m_registry.useProgram(m_index);
    struct Case {
        const char* name;
        GLint location;
        GLenum target;
    };
    const Case cases[] = {{"s1", 12, GL_TEXTURE_1D},
                          {"s2", 16, GL_TEXTURE_2D},
                          {"s3", 19, GL_TEXTURE_3D},
                          {"sc", 22, GL_TEXTURE_CUBE_MAP},
                          {"ss", 24, GL_TEXTURE_2D}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t position = m_registry.samplerIndex(m_index, c.name);
        // A sampler's position in its table is also its texture unit: s2 at position 1 goes to
        // GL_TEXTURE1.
        const GLint unit = position;
        // glUniform1i points the sampler at its unit, the texture is bound there, and unit 0 is
        // made active again. The 2D shadow sampler binds to GL_TEXTURE_2D.
        const std::vector<std::string> expected = {
            glCall("glUniform1i", c.location, unit), glCall("glActiveTexture", GL_TEXTURE0 + unit),
            glCall("glBindTexture", c.target, 77u), glCall("glActiveTexture", GL_TEXTURE0)};
        EXPECT_EQ(callsDuring([&](cProgramRegistry& r) { r.setTextureAt(m_index, position, &m_texture); }),
                  expected);
        EXPECT_EQ(callsDuring([&](cProgramRegistry& r) { r.setTexture("mixed", c.name, &m_texture); }),
                  expected);
    }
}

// The floats each uniform call was given, with the call's own count of them.
std::vector<float> g_sent;

// Records the call under the name matching N and keeps the first N floats it was handed, whatever
// count says.
template <size_t N> void sendVector(GLint location, GLsizei count, const GLfloat* values) {
    cGlRecorder::record(glCall(N == 1 ? "glUniform1fv" : N == 2 ? "glUniform2fv" : N == 3 ? "glUniform3fv" : "glUniform4fv",
                              location, count, values));
    g_sent.assign(values, values + N);
}

// N is the number of floats in one matrix: 4 for 2x2, 9 for 3x3, 12 for 3x4 and 16 for 4x4.
template <size_t N> void sendMatrix(GLint location, GLsizei count, GLboolean transpose, const GLfloat* values) {
    cGlRecorder::record(glCall(N == 4 ? "glUniformMatrix2fv" : N == 9 ? "glUniformMatrix3fv" : N == 12 ? "glUniformMatrix3x4fv"
                                                                                                     : "glUniformMatrix4fv",
                              location, count, transpose, values));
    g_sent.assign(values, values + N);
}

TEST_F(ProgramSettersTest, EachUniformGetsTheCallOfItsTypeWithItsPartOfTheValues) {
    // Installed here so that the floats each uniform call receives can be compared, and not only
    // the call text.
    gl.glUniform1fv = sendVector<1>;
    gl.glUniform2fv = sendVector<2>;
    gl.glUniform3fv = sendVector<3>;
    gl.glUniform4fv = sendVector<4>;
    gl.glUniformMatrix2fv = sendMatrix<4>;
    gl.glUniformMatrix3fv = sendMatrix<9>;
    gl.glUniformMatrix3x4fv = sendMatrix<12>;
    gl.glUniformMatrix4fv = sendMatrix<16>;
    m_registry.useProgram(m_index);
    // A column-major 4x4 whose value names its place: column c, row r holds 10c + r.
    float matrix[16];
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            matrix[c * 4 + r] = static_cast<float>(10 * c + r);
        }
    }
    const float vector[4] = {1.0f, 2.0f, 3.0f, 4.0f};
    struct Case {
        const char* uniform;
        bool isMatrix;
        std::string call;
        std::vector<float> sent;
    };
    // Smaller matrices get whole columns cut from the 4x4, not its first floats. m2 receives 0, 1,
    // 10, 11, which is columns 0 and 1 cut to two rows. m34 receives three columns of four rows.
    // Transpose is 0 in every call, and the vector setters send a prefix of the same four floats.
    const Case cases[] = {
        {"f", false, "glUniform1fv(10, 1, ptr)", {1}},
        {"v2", false, "glUniform2fv(13, 1, ptr)", {1, 2}},
        {"v3", false, "glUniform3fv(17, 1, ptr)", {1, 2, 3}},
        {"v4", false, "glUniform4fv(20, 1, ptr)", {1, 2, 3, 4}},
        {"arr[0]", false, "glUniform4fv(25, 1, ptr)", {1, 2, 3, 4}},
        {"m2", true, "glUniformMatrix2fv(11, 1, 0, ptr)", {0, 1, 10, 11}},
        {"m3", true, "glUniformMatrix3fv(15, 1, 0, ptr)", {0, 1, 2, 10, 11, 12, 20, 21, 22}},
        {"m34", true, "glUniformMatrix3x4fv(21, 1, 0, ptr)", {0, 1, 2, 3, 10, 11, 12, 13, 20, 21, 22, 23}},
        {"m4", true, "glUniformMatrix4fv(18, 1, 0, ptr)",
         {0, 1, 2, 3, 10, 11, 12, 13, 20, 21, 22, 23, 30, 31, 32, 33}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.uniform);
        const int32_t position =
            c.isMatrix ? m_registry.matrixIndex(m_index, c.uniform) : m_registry.vectorIndex(m_index, c.uniform);
        ASSERT_GE(position, 0);
        const float* values = c.isMatrix ? matrix : vector;
        // The setter by position and the setter by name must each produce the same single call.
        for (const bool byName : {false, true}) {
            SCOPED_TRACE(byName ? "by name" : "by position");
            g_sent.clear();
            const std::vector<std::string> calls = callsDuring([&](cProgramRegistry& r) {
                if (byName) {
                    c.isMatrix ? r.setMatrix("mixed", c.uniform, values) : r.setVector("mixed", c.uniform, values);
                } else {
                    c.isMatrix ? r.setMatrixAt(m_index, position, values) : r.setVectorAt(m_index, position, values);
                }
            });
            EXPECT_EQ(calls, std::vector<std::string>{c.call});
            EXPECT_EQ(g_sent, c.sent);
        }
    }
}

TEST_F(ProgramSettersTest, ByNameSettersNamingAProgramNotInUseSetNothingAndSayWhy) {
    // With "other" current, every setter by name that names "mixed", or a program that does not
    // exist, prints to stderr and issues no call.
    m_registry.useProgram(m_other);
    const float* v = m_values;
    struct Case {
        std::function<void(cProgramRegistry&)> set;
        std::string line;
    };
    // The message quotes the program and uniform names as given, even for a program that does not
    // exist.
    const Case cases[] = {
        {[&](cProgramRegistry& r) { r.setVector("mixed", "v4", v); },
         "## ERRR: setVector(\"mixed\", \"v4\"): not the program in use\n"},
        {[&](cProgramRegistry& r) { r.setMatrix("mixed", "m4", v); },
         "## ERRR: setMatrix(\"mixed\", \"m4\"): not the program in use\n"},
        {[&](cProgramRegistry& r) { r.setTexture("mixed", "s2", &m_texture); },
         "## ERRR: setTexture(\"mixed\", \"s2\"): not the program in use\n"},
        {[&](cProgramRegistry& r) { r.setVector("unknown", "v4", v); },
         "## ERRR: setVector(\"unknown\", \"v4\"): not the program in use\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        testing::internal::CaptureStderr();
        EXPECT_TRUE(callsDuring(c.set).empty());
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.line);
    }
}

TEST_F(ProgramSettersTest, SettersWithNothingToSetIssueNoGlCall) {
    const float* v = m_values;
    const Texture* t = &m_texture;
    // The cases are positions past the tables of "mixed" (5 vectors, 4 matrices, 5 samplers),
    // negative positions, null values or textures, unknown names, and a uniform of the wrong
    // class.
    const std::function<void(cProgramRegistry&)> settings[] = {
        [&](cProgramRegistry& r) { r.setVectorAt(m_index, -1, v); },
        [&](cProgramRegistry& r) { r.setVectorAt(m_index, 5, v); },
        [&](cProgramRegistry& r) { r.setVectorAt(m_index, 0, nullptr); },
        [&](cProgramRegistry& r) { r.setMatrixAt(m_index, -1, v); },
        [&](cProgramRegistry& r) { r.setMatrixAt(m_index, 4, v); },
        [&](cProgramRegistry& r) { r.setTextureAt(m_index, 0, nullptr); },
        [&](cProgramRegistry& r) { r.setTextureAt(m_index, -1, t); },
        [&](cProgramRegistry& r) { r.setTextureAt(m_index, 5, t); },
        [&](cProgramRegistry& r) { r.setVector("unknown", "v4", v); },
        [&](cProgramRegistry& r) { r.setVector("mixed", "unknown", v); },
        [&](cProgramRegistry& r) { r.setVector("mixed", "m4", v); },
        [&](cProgramRegistry& r) { r.setMatrix("mixed", "v4", v); },
        [&](cProgramRegistry& r) { r.setTexture("mixed", "v4", t); },
        [&](cProgramRegistry& r) { r.setTexture("mixed", "s2", nullptr); },
    };
    // First with no program in use at all, then with the program whose tables the positions index.
    for (const bool inUse : {false, true}) {
        if (inUse) {
            m_registry.useProgram(m_index);
        }
        for (size_t i = 0; i < std::size(settings); ++i) {
            SCOPED_TRACE(std::string(inUse ? "in use, " : "none in use, ") + "setting " + std::to_string(i));
            EXPECT_TRUE(callsDuring(settings[i]).empty());
        }
    }
    // "other" has no uniforms: its tables are the ones consulted while it is current.
    m_registry.useProgram(m_other);
    // Position 0 is "f" in the vector table of "mixed", but it lies past the empty vector table of
    // "other".
    EXPECT_TRUE(callsDuring([&](cProgramRegistry& r) { r.setVectorAt(m_index, 0, v); }).empty());
}

TEST_F(ProgramRegistryTest, InitialiseMakesTheDefaultProgramFromTheDataFolderOnce) {
    // initialise finds its files through the working directory, so the directory is switched for
    // its two calls and restored before the checks.
    std::filesystem::create_directories(m_dir.file("data/shaders"));
    shader("data/shaders/default.vert", "// default vertex\n");
    shader("data/shaders/default.frag", "// default fragment\n");
    const std::string before = currentDirectory();
    setCurrentDirectory(m_dir.path());
    const std::string out = stdoutOf([&] { m_registry.initialise(); });
    m_recorder.clear();
    // The second call is recorded on its own, to show that the default program is made only once.
    m_registry.initialise();
    const std::vector<std::string> secondCalls = m_recorder.calls();
    setCurrentDirectory(before);

    // The info line quotes the relative paths that initialise builds from.
    EXPECT_EQ(out, "# info: compiled data/shaders/default.vert data/shaders/default.frag\n");
    EXPECT_EQ(m_registry.find("default_shader"), 0);
    EXPECT_EQ(m_registry.count(), 1u);
    EXPECT_NE(m_registry.glProgram(0), 0u);
    // An empty preamble in the query matches a program built with none.
    EXPECT_TRUE(m_registry.hasProgram("default_shader", ""));
    // There is no preamble part, so the default program gets only the version line before each
    // file.
    const std::vector<std::vector<std::string>> sent = {{kVersionLine, "// default vertex\n"},
                                                        {kVersionLine, "// default fragment\n"}};
    std::vector<std::vector<std::string>> actual;
    for (const auto& [shaderName, parts] : m_driver.sources) {
        actual.push_back(parts);
    }
    EXPECT_EQ(actual, sent);
    EXPECT_TRUE(secondCalls.empty());
}

} // namespace
