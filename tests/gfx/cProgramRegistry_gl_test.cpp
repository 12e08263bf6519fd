// The program registry on a real driver (Mesa under Xvfb): the repository's shaders build and expose
// their uniforms, a broken stage is reported with the driver's log, sampler units do not collide,
// and colours set through the registry reach the pixels.
#include "gfx/cProgramRegistry.h"

#include "support/glContext.h"
#include "support/cTempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// A program named N loads N.vert and N.frag from this directory of the source tree.
const std::string kDataShaders = std::string(FERROLUX_SOURCE_DIR) + "/data/shaders/";
// Width and height of the square framebuffer every test draws into.
constexpr int kSize = 64;

// Covers the whole viewport from gl_VertexID alone, so no vertex arrays are needed.
const char* const kFullscreenVertex = R"(
out vec2 v_texcoord;
void main() {
    vec2 corner = vec2(float((gl_VertexID & 1) << 2) - 1.0, float((gl_VertexID & 2) << 1) - 1.0);
    v_texcoord = corner * 0.5 + 0.5;
    gl_Position = vec4(corner, 0.0, 1.0);
}
)";

// Channels are kept as int so differences can go negative before std::abs.
struct Rgb {
    int r;
    int g;
    int b;
};

std::string rgbText(const Rgb& c) {
    return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
}

// Rounding of colour conversions differs between drivers by a step or so.
void expectPixel(int x, int y, const Rgb& expected) {
    const std::vector<uint8_t> p = readPixels(x, y, 1, 1);
    // Bytes are widened to int before subtracting, so a darker result than expected cannot wrap
    // around.
    const Rgb actual{p[0], p[1], p[2]};
    SCOPED_TRACE("pixel " + std::to_string(x) + "," + std::to_string(y) + " is " + rgbText(actual) +
                 ", expected " + rgbText(expected));
    EXPECT_LE(std::abs(actual.r - expected.r), 2);
    EXPECT_LE(std::abs(actual.g - expected.g), 2);
    EXPECT_LE(std::abs(actual.b - expected.b), 2);
}

// The registry writes its compile and link reports to stdout; this returns that text.
template <typename F> std::string stdoutOf(F&& action) {
    testing::internal::CaptureStdout();
    action();
    return testing::internal::GetCapturedStdout();
}

class ProgramRegistryGlTest : public testing::Test {
protected:
    // Depth testing and blending are off so each draw writes its colour unchanged. Clearing to
    // opaque black makes any pixel a draw missed read 0,0,0.
    void SetUp() override {
        ASSERT_TRUE(ensureGlContext(kSize, kSize));
        gl.glDisable(GL_DEPTH_TEST);
        gl.glDisable(GL_BLEND);
        gl.glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        gl.glClear(GL_COLOR_BUFFER_BIT);
    }

    // Unbinds the program and deletes every texture solidTexture made; glDeleteTextures is skipped
    // when there are none.
    void TearDown() override {
        gl.glUseProgram(0);
        if (!m_textures.empty()) {
            gl.glDeleteTextures(static_cast<GLsizei>(m_textures.size()), m_textures.data());
        }
    }

    // A 1x1 texture of one colour, sampled without mipmaps.
    Texture solidTexture(uint8_t r, uint8_t g, uint8_t b) {
        Texture texture;
        texture.target = GL_TEXTURE_2D;
        texture.width = 1;
        texture.height = 1;
        gl.glGenTextures(1, &texture.name);
        // Recorded so TearDown deletes it.
        m_textures.push_back(texture.name);
        const uint8_t texel[4] = {r, g, b, 255};
        gl.glBindTexture(GL_TEXTURE_2D, texture.name);
        // The default minifying filter uses mipmaps; with only level 0 defined the texture would
        // be incomplete, so both filters are set to nearest.
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
        // Left unbound, so textures reach the program only through the registry's setTexture.
        gl.glBindTexture(GL_TEXTURE_2D, 0);
        return texture;
    }

    // Draws a triangle from client-side arrays (position at attribute 0, texture coordinate at 2) that
    // covers the viewport only once mvp scales it by 4; unscaled it leaves the right and top edges clear.
    static void drawScaledTriangle() {
        // Four components per vertex with w = 1, at (-0.25,-0.25), (0.75,-0.25) and (-0.25,0.75).
        // Scaled by 4 they become (-1,-1), (3,-1) and (-1,3), which covers the viewport.
        static const float positions[] = {-0.25f, -0.25f, 0.0f,   1.0f,  0.75f, -0.25f,
                                          0.0f,   1.0f,   -0.25f, 0.75f, 0.0f,  1.0f};
        // Every vertex samples the texture centre, so a 1x1 texture gives its one colour.
        static const float texcoords[] = {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f};
        // With no array buffer bound, the pointers below are read as client memory addresses
        // rather than buffer offsets.
        gl.glBindBufferARB(GL_ARRAY_BUFFER, 0);
        gl.glEnableVertexAttribArray(0);
        gl.glEnableVertexAttribArray(2);
        gl.glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 0, positions);
        gl.glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 0, texcoords);
        gl.glDrawArrays(GL_TRIANGLES, 0, 3);
        // Disabled again so later draws see no stale client arrays.
        gl.glDisableVertexAttribArray(0);
        gl.glDisableVertexAttribArray(2);
    }

    // Loads a shader pair from the data directory under its own name and discards the report. It
    // returns the registry index.
    int32_t loadData(const std::string& name) {
        int32_t index = -1;
        stdoutOf([&] {
            index =
                m_registry.loadProgram(name, kDataShaders + name + ".vert", kDataShaders + name + ".frag");
        });
        return index;
    }

    // Pixels the scaled triangle covers only when mvp was applied.
    static constexpr int kFarPixels[2][2] = {{kSize - 4, 4}, {4, kSize - 4}};
    // Column-major matrix scaling x and y by 4. Pixel (60,4) sits near NDC (0.89,-0.86), outside
    // the unscaled triangle (y < -0.25) but inside the scaled one (x+y <= 2).
    static constexpr float kScaleBy4[16] = {4, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    // Holds shader files written by individual tests.
    cTempDir m_dir;
    cProgramRegistry m_registry;
    // Texture names deleted in TearDown.
    std::vector<GLuint> m_textures;
};

TEST_F(ProgramRegistryGlTest, DataShadersBuildAndExposeTheirUniformsAndAttributes) {
    // Each name's index within its kind is expected to equal its position in the list. For
    // example, mvp is matrix 0, and asking for it as a vector gives -1.
    struct Case {
        const char* name;
        std::vector<const char*> vectors;
        std::vector<const char*> matrices;
        std::vector<const char*> samplers;
        std::vector<const char*> attributes; // at locations 0 and 2
    };
    const Case cases[] = {
        {"default", {"color"}, {"mvp"}, {"tex"}, {"position", "texcoord0"}},
        {"debugcol", {"debug_color"}, {"mvp"}, {}, {"position"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string vertex = kDataShaders + c.name + ".vert";
        const std::string fragment = kDataShaders + c.name + ".frag";
        int32_t index = -1;
        // A successful build prints exactly one info line naming both stage files.
        EXPECT_EQ(stdoutOf([&] { index = m_registry.loadProgram(c.name, vertex, fragment); }),
                  "# info: compiled " + vertex + " " + fragment + "\n");
        const GLuint program = m_registry.glProgram(index);
        ASSERT_NE(program, 0u);
        for (size_t i = 0; i < c.vectors.size(); ++i) {
            EXPECT_EQ(m_registry.vectorIndex(index, c.vectors[i]), static_cast<int32_t>(i)) << c.vectors[i];
        }
        for (size_t i = 0; i < c.matrices.size(); ++i) {
            EXPECT_EQ(m_registry.matrixIndex(index, c.matrices[i]), static_cast<int32_t>(i)) << c.matrices[i];
        }
        for (size_t i = 0; i < c.samplers.size(); ++i) {
            EXPECT_EQ(m_registry.samplerIndex(index, c.samplers[i]), static_cast<int32_t>(i))
                << c.samplers[i];
        }
        EXPECT_EQ(m_registry.vectorIndex(index, "mvp"), -1);
        // These locations match the attribute numbers that drawScaledTriangle feeds.
        const GLint locations[] = {0, 2};
        for (size_t i = 0; i < c.attributes.size(); ++i) {
            EXPECT_EQ(gl.glGetAttribLocation(program, c.attributes[i]), locations[i]) << c.attributes[i];
        }
    }
}

TEST_F(ProgramRegistryGlTest, DebugColourProgramDrawsTheColourSetByName) {
    const int32_t index = loadData("debugcol");
    m_registry.useProgram(index);
    // Sets the matrix through program and uniform names rather than indices.
    m_registry.setMatrix("debugcol", "mvp", kScaleBy4);
    const float colours[][4] = {{0.25f, 0.5f, 1.0f, 1.0f}, {1.0f, 0.0f, 0.5f, 1.0f}};
    for (const auto& colour : colours) {
        m_registry.setVector("debugcol", "debug_color", colour);
        drawScaledTriangle();
        // Rounded to the nearest byte: 0.25*255 = 63.75 becomes 64, and 0.5 becomes 128.
        const Rgb expected{int(colour[0] * 255 + 0.5f), int(colour[1] * 255 + 0.5f),
                           int(colour[2] * 255 + 0.5f)};
        // Only the far pixels are checked, so a draw that skipped mvp would leave them black and
        // fail.
        for (const auto& xy : kFarPixels) {
            expectPixel(xy[0], xy[1], expected);
        }
    }
}

TEST_F(ProgramRegistryGlTest, DefaultProgramDrawsItsTextureTintedByItsColour) {
    const int32_t index = loadData("default");
    const Texture orange = solidTexture(255, 128, 0);
    m_registry.useProgram(index);
    // Sets by index looked up from the name, the other path besides setMatrix by names.
    m_registry.setMatrixAt(index, m_registry.matrixIndex(index, "mvp"), kScaleBy4);
    m_registry.setTexture("default", "tex", &orange);
    const float tint[4] = {1.0f, 0.5f, 1.0f, 1.0f};
    m_registry.setVectorAt(index, m_registry.vectorIndex(index, "color"), tint);
    drawScaledTriangle();
    for (const auto& xy : kFarPixels) {
        // The texel is multiplied by the tint: (255,128,0)*(1,0.5,1) gives (255,64,0).
        expectPixel(xy[0], xy[1], Rgb{255, 64, 0});
    }
}

TEST_F(ProgramRegistryGlTest, ABrokenVertexStageIsReportedWithTheDriversLogAndNotLinked) {
    const std::string vertex =
        m_dir.write("broken.vert", "void main() { gl_Position = undeclared_thing; }\n");
    const std::string fragment = m_dir.write("fine.frag", "out vec4 c;\nvoid main() { c = vec4(1.0); }\n");
    int32_t index = -1;
    const std::string out = stdoutOf([&] { index = m_registry.loadProgram("broken", vertex, fragment); });
    // The report names the failing file and its stage, followed by the driver's info log.
    const std::string head =
        "## ERRR: compilation of " + vertex + " failed\n# GL_VERTEX_SHADER_ARB\n## InfoLog:";
    EXPECT_EQ(out.substr(0, head.size()), head) << out;
    // The driver's log mentions the undeclared identifier.
    EXPECT_NE(out.find("undeclared_thing", head.size()), std::string::npos) << out;
    // A failed stage stops the build before linking, and no success line is printed.
    EXPECT_EQ(out.find("linking"), std::string::npos) << out;
    EXPECT_EQ(out.find("# info"), std::string::npos) << out;
    EXPECT_EQ(m_registry.glProgram(index), 0u);
    // The failed program stays registered under its name, with GL program 0.
    EXPECT_EQ(m_registry.find("broken"), index);
}

TEST_F(ProgramRegistryGlTest, TwoSamplersGetTheirOwnUnitsInGlOrder) {
    const std::string vertex = m_dir.write("full.vert", kFullscreenVertex);
    const std::string fragment = m_dir.write("two.frag", R"(
uniform sampler2D reds;
uniform sampler2D greens;
in vec2 v_texcoord;
out vec4 fragColor;
void main() {
    fragColor = vec4(texture(reds, v_texcoord).r, texture(greens, v_texcoord).g, 0.0, 1.0);
}
)");
    int32_t index = -1;
    stdoutOf([&] { index = m_registry.loadProgram("two", vertex, fragment); });
    const GLuint program = m_registry.glProgram(index);
    ASSERT_NE(program, 0u);

    // The order the driver lists them in is the order units are handed out.
    std::vector<std::string> glOrder;
    GLint active = 0;
    gl.glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &active);
    // Collects the 2D samplers in the driver's active-uniform order; the 64-byte buffer is ample
    // for these names.
    for (GLint i = 0; i < active; ++i) {
        char name[64] = {};
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        gl.glGetActiveUniform(program, static_cast<GLuint>(i), sizeof(name), &length, &size, &type, name);
        if (type == GL_SAMPLER_2D) {
            glOrder.push_back(name);
        }
    }
    ASSERT_EQ(glOrder.size(), 2u);

    const Texture red = solidTexture(255, 0, 0);
    const Texture green = solidTexture(0, 255, 0);
    m_registry.useProgram(index);
    m_registry.setTexture("two", "reds", &red);
    m_registry.setTexture("two", "greens", &green);
    // Each sampler's registry index and the texture unit stored in its uniform both equal its
    // position in the driver's order.
    for (size_t unit = 0; unit < glOrder.size(); ++unit) {
        SCOPED_TRACE(glOrder[unit]);
        EXPECT_EQ(m_registry.samplerIndex(index, glOrder[unit].c_str()), static_cast<int32_t>(unit));
        GLint value = -1;
        gl.glGetUniformiv(program, gl.glGetUniformLocation(program, glOrder[unit].c_str()), &value);
        EXPECT_EQ(value, static_cast<GLint>(unit));
    }
    // Sharing a unit, the second binding would replace the first and red would be lost.
    gl.glDrawArrays(GL_TRIANGLES, 0, 3);
    // Red from the reds unit and green from the greens unit combine to yellow.
    expectPixel(kSize / 2, kSize / 2, Rgb{255, 255, 0});
}

TEST_F(ProgramRegistryGlTest, AGeometryStageIsBuiltIntoTheProgram) {
    const std::string vertex = m_dir.write("full.vert", kFullscreenVertex);
    // The fragment stage reads a tint only the geometry stage writes.
    const std::string geometry = m_dir.write("tint.geom", R"(
layout(triangles) in;
layout(triangle_strip, max_vertices = 3) out;
out vec4 g_tint;
void main() {
    for (int i = 0; i < 3; ++i) {
        gl_Position = gl_in[i].gl_Position;
        g_tint = vec4(0.0, 1.0, 0.5, 1.0);
        EmitVertex();
    }
    EndPrimitive();
}
)");
    const std::string fragment = m_dir.write("tinted.frag", R"(
uniform vec4 fill;
in vec4 g_tint;
out vec4 fragColor;
void main() { fragColor = fill * g_tint; }
)");
    int32_t index = -1;
    // The info line names only the vertex and fragment files, not the geometry file.
    EXPECT_EQ(
        stdoutOf([&] { index = m_registry.loadProgramWithGeometry("tinted", vertex, geometry, fragment); }),
        "# info: compiled " + vertex + " " + fragment + "\n");
    ASSERT_NE(m_registry.glProgram(index), 0u);
    m_registry.useProgramByName("tinted");
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    m_registry.setVector("tinted", "fill", white);
    gl.glDrawArrays(GL_TRIANGLES, 0, 3);
    // White fill times the geometry tint (0,1,0.5) gives (0,255,128), since 0.5*255 + 0.5 rounds
    // down to 128.
    expectPixel(kSize / 2, kSize / 2, Rgb{0, 255, 128});
}

} // namespace

namespace {

// One uniform of every float type the registry sets, each painting one 8-pixel column.
const char* const kEveryTypeFragment = R"(
uniform float f;
uniform vec2 v2;
uniform vec3 v3;
uniform vec4 v4;
uniform mat2 m2;
uniform mat3 m3;
uniform mat3x4 m34;
uniform mat4 m4;
out vec4 fragColor;
void main() {
    int column = int(gl_FragCoord.x) / 8;
    vec3 c = vec3(0.0);
    if (column == 0) c = vec3(f, 0.0, 0.0);
    else if (column == 1) c = vec3(v2, 0.0);
    else if (column == 2) c = v3;
    else if (column == 3) c = v4.yzw;
    else if (column == 4) c = vec3(m2[1][0], m2[1][1], m2[0][1]);
    else if (column == 5) c = m3[2];
    else if (column == 6) c = m34[2].yzw;
    else c = m4[3].yzw;
    fragColor = vec4(c, 1.0);
}
)";

// Converts a 0..1 value to the nearest byte, as the framebuffer stores it; for example 0.4 gives
// 102.
int byte(float value) { return static_cast<int>(value * 255.0f + 0.5f); }

} // namespace

TEST_F(ProgramRegistryGlTest, EveryUniformTypeTakesItsValueAndShowsItInPixels) {
    const std::string vertex = m_dir.write("full.vert", kFullscreenVertex);
    const std::string fragment = m_dir.write("every.frag", kEveryTypeFragment);
    int32_t index = -1;
    stdoutOf([&] { index = m_registry.loadProgram("every", vertex, fragment); });
    ASSERT_NE(m_registry.glProgram(index), 0u);
    m_registry.useProgram(index);
    // Drains any pending GL errors, so the check below sees only errors from the set calls.
    while (gl.glGetError() != GL_NO_ERROR) {
    }

    const float vector[4] = {0.2f, 0.4f, 0.6f, 0.8f};
    // Column c, row r of the column-major 4x4 holds (10c + r) / 40.
    float matrix[16];
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            matrix[c * 4 + r] = static_cast<float>(10 * c + r) / 40.0f;
        }
    }
    // The same four floats go to every vector type. Each takes its leading components: v2 gets
    // (0.2,0.4) and f gets 0.2.
    for (const char* name : {"f", "v2", "v3", "v4"}) {
        m_registry.setVector("every", name, vector);
    }
    // Matrices half by position, half by name.
    m_registry.setMatrixAt(index, m_registry.matrixIndex(index, "m2"), matrix);
    m_registry.setMatrixAt(index, m_registry.matrixIndex(index, "m3"), matrix);
    m_registry.setMatrix("every", "m34", matrix);
    m_registry.setMatrix("every", "m4", matrix);
    EXPECT_EQ(gl.glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "every call matches its uniform's type";

    gl.glDrawArrays(GL_TRIANGLES, 0, 3);
    auto m = [&](int c, int r) { return byte(matrix[c * 4 + r]); };
    // Each matrix type is expected to receive the matching upper-left block of the column-major
    // 4x4. So m2[1][0] is matrix column 1 row 0, 10/40 = 0.25, byte 64, rather than the third
    // float of the array.
    const Rgb expected[8] = {
        {byte(0.2f), 0, 0},
        {byte(0.2f), byte(0.4f), 0},
        {byte(0.2f), byte(0.4f), byte(0.6f)},
        {byte(0.4f), byte(0.6f), byte(0.8f)},
        {m(1, 0), m(1, 1), m(0, 1)},
        {m(2, 0), m(2, 1), m(2, 2)},
        {m(2, 1), m(2, 2), m(2, 3)},
        {m(3, 1), m(3, 2), m(3, 3)},
    };
    const char* const names[8] = {"float", "vec2", "vec3", "vec4", "mat2", "mat3", "mat3x4", "mat4"};
    for (int column = 0; column < 8; ++column) {
        SCOPED_TRACE(names[column]);
        // Samples the centre of each 8-pixel column, at x = 8c + 4.
        expectPixel(column * 8 + 4, kSize / 2, expected[column]);
    }
}
