// Models and imported-scene meshes on a real driver (Mesa under Xvfb): an OBJ model loaded through
// the context, uploaded and drawn whole or part by part shows in the pixels with its normals, and a
// scene's GPU mesh written through mapped buffers draws exactly the mesh asked for. Both leave no
// array buffer bound.
#include "gfx/cModel.h"

#include "gfx/gfxContext.h"
#include "mesh_files/cGpuMesh.h"
#include "support/glContext.h"
#include "support/cTempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kSize = 64;

// Colours each pixel by the absolute value of its interpolated normal.
const char* const kVertexShader = "#version 120\n"
                                  "attribute vec3 position;\n"
                                  "attribute vec3 normal;\n"
                                  "varying vec3 v_normal;\n"
                                  "void main() { v_normal = normal; gl_Position = vec4(position, 1.0); }\n";
const char* const kFragmentShader = "#version 120\n"
                                    "varying vec3 v_normal;\n"
                                    "void main() { gl_FragColor = vec4(abs(v_normal), 1.0); }\n";

GLuint compile(GLenum stage, const char* source) {
    const GLuint shader = gl.glCreateShader(stage);
    gl.glShaderSource(shader, 1, &source, nullptr);
    gl.glCompileShader(shader);
    GLint ok = GL_FALSE;
    gl.glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    EXPECT_EQ(ok, GL_TRUE);
    return shader;
}

// Left half (x -1..0) faces +z, right half (0..1) faces +x, each a quad in its own material group.
const char* const kTwoHalves = "v -1 -1 0\nv 0 -1 0\nv 0 1 0\nv -1 1 0\nv 1 -1 0\nv 1 1 0\n"
                               "vn 0 0 1\nvn 1 0 0\n"
                               "g left\nusemtl blue\nf 1//1 2//1 3//1 4//1\n"
                               "g right\nusemtl red\nf 2//2 5//2 6//2 3//2\n";

struct Rgb {
    int r;
    int g;
    int b;
};

Rgb pixelAt(int x, int y) {
    const std::vector<uint8_t> p = readPixels(x, y, 1, 1);
    return Rgb{p[0], p[1], p[2]};
}

void expectColour(int x, int y, const Rgb& expected) {
    const Rgb actual = pixelAt(x, y);
    EXPECT_NEAR(actual.r, expected.r, 2) << "pixel " << x << "," << y;
    EXPECT_NEAR(actual.g, expected.g, 2) << "pixel " << x << "," << y;
    EXPECT_NEAR(actual.b, expected.b, 2) << "pixel " << x << "," << y;
}

GLint arrayBufferBinding() {
    GLint bound = -1;
    gl.glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &bound);
    return bound;
}

class ModelGlTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(ensureGlContext(kSize, kSize));
        gl.glDisable(GL_DEPTH_TEST);
        gl.glDisable(GL_BLEND);
        gl.glDisable(GL_CULL_FACE);
        gl.glViewport(0, 0, kSize, kSize);
        m_program = gl.glCreateProgram();
        gl.glAttachShader(m_program, compile(GL_VERTEX_SHADER, kVertexShader));
        gl.glAttachShader(m_program, compile(GL_FRAGMENT_SHADER, kFragmentShader));
        gl.glBindAttribLocation(m_program, 0, "position");
        gl.glBindAttribLocation(m_program, 1, "normal");
        gl.glLinkProgram(m_program);
        GLint linked = GL_FALSE;
        gl.glGetProgramiv(m_program, GL_LINK_STATUS, &linked);
        ASSERT_EQ(linked, GL_TRUE);
        gl.glUseProgram(m_program);
        // The context applies its pending state before every draw: all colour channels written.
        m_context.renderState().colorMask = 0xF;
        m_context.renderState().depthFunction = kDepthAlways;
        setBlendFactors(m_context.renderState(), kBlendOne, kBlendZero, kBlendOne, kBlendZero);
        clear();
    }

    void TearDown() override {
        gl.glUseProgram(0);
        gl.glDeleteProgram(m_program);
    }

    static void clear() {
        gl.glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        gl.glClear(GL_COLOR_BUFFER_BIT);
    }

    cTempDir m_dir;
    gfxContext m_context;
    GLuint m_program = 0;
};

TEST_F(ModelGlTest, AnUploadedModelDrawsWholeAndPartByPart) {
    const std::string path = m_dir.write("halves.obj", kTwoHalves);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    iModel* model = m_context.addModel("halves", path);
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->partCount(), 2);

    model->draw(&m_context);
    expectColour(kSize / 4, kSize / 2, Rgb{0, 0, 255});
    expectColour(3 * kSize / 4, kSize / 2, Rgb{255, 0, 0});
    EXPECT_EQ(arrayBufferBinding(), 0);

    clear();
    const int32_t rightOnly[] = {1};
    model->drawParts(&m_context, 1, rightOnly);
    expectColour(kSize / 4, kSize / 2, Rgb{0, 0, 0});
    expectColour(3 * kSize / 4, kSize / 2, Rgb{255, 0, 0});

    clear();
    model->bindBuffers();
    model->drawPart(&m_context, 0);
    model->unbindBuffers();
    expectColour(kSize / 4, kSize / 2, Rgb{0, 0, 255});
    expectColour(3 * kSize / 4, kSize / 2, Rgb{0, 0, 0});
    EXPECT_EQ(arrayBufferBinding(), 0);
    EXPECT_EQ(gl.glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(ModelGlTest, AGpuMeshDrawsTheMeshAskedFor) {
    cImportedScene scene;
    const int32_t node = scene.addNode("root", -1, Matrix4{});
    SceneMesh left;
    left.positions = {-1, -1, 0, 0, -1, 0, 0, 1, 0, -1, 1, 0};
    left.indices = {0, 1, 2, 2, 3, 0};
    left.attributes = {{kAttributeNormals, {0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0}}};
    SceneMesh right;
    right.positions = {0, -1, 0, 1, -1, 0, 1, 1, 0, 0, 1, 0};
    right.indices = {0, 1, 2, 2, 3, 0};
    right.attributes = {{kAttributeNormals, {1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0}}};
    scene.addMesh(node, left);
    scene.addMesh(node, right);

    const auto gpu = cGpuMesh::build(scene);
    ASSERT_NE(gpu, nullptr);
    EXPECT_EQ(arrayBufferBinding(), 0) << "building maps every buffer; none stays bound";
    gpu->bind(&m_context, 0xFFFFFFFFu);
    gpu->draw(&m_context, 1);
    gpu->unbind(&m_context, 0xFFFFFFFFu);
    expectColour(kSize / 4, kSize / 2, Rgb{0, 0, 0});
    expectColour(3 * kSize / 4, kSize / 2, Rgb{255, 0, 0});

    gpu->bind(&m_context, 0xFFFFFFFFu);
    gpu->draw(&m_context, 0);
    gpu->unbind(&m_context, 0xFFFFFFFFu);
    expectColour(kSize / 4, kSize / 2, Rgb{0, 255, 0});
    EXPECT_EQ(arrayBufferBinding(), 0);
    EXPECT_EQ(gl.glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Colours each pixel by its texture coordinate: red 1, green u, blue v.
const char* const kUvVertexShader = "#version 120\n"
                                    "attribute vec4 position;\n"
                                    "attribute vec2 texcoord0;\n"
                                    "varying vec2 v_uv;\n"
                                    "void main() { v_uv = texcoord0; gl_Position = position; }\n";
const char* const kUvFragmentShader = "#version 120\n"
                                      "varying vec2 v_uv;\n"
                                      "void main() { gl_FragColor = vec4(1.0, v_uv, 1.0); }\n";

TEST_F(ModelGlTest, ClientMemoryQuadDrawsRightWhateverBufferASceneLeftBound) {
    const GLuint uvProgram = gl.glCreateProgram();
    gl.glAttachShader(uvProgram, compile(GL_VERTEX_SHADER, kUvVertexShader));
    gl.glAttachShader(uvProgram, compile(GL_FRAGMENT_SHADER, kUvFragmentShader));
    gl.glBindAttribLocation(uvProgram, 0, "position");
    gl.glBindAttribLocation(uvProgram, 2, "texcoord0");
    gl.glLinkProgram(uvProgram);

    cImportedScene scene;
    const int32_t node = scene.addNode("root", -1, Matrix4{});
    SceneMesh mesh;
    mesh.positions = {-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0};
    mesh.indices = {0, 1, 2, 2, 3, 0};
    mesh.attributes = {{kAttributeNormals, {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1}}};
    scene.addMesh(node, mesh);
    const auto gpu = cGpuMesh::build(scene);
    ASSERT_NE(gpu, nullptr);
    cVBO streamed(3);
    streamed.setUsage(6);
    streamed.allocate(4);

    struct Case {
        const char* what;
        std::function<void()> leaveBound;
        std::function<void()> cleanUp;
        Rgb right; // the right half, which the quad leaves as the scene drew it
    };
    const Case cases[] = {
        {"after a mapped and unmapped buffer",
         [&] {
             if (void* data = streamed.map()) {
                 std::memset(data, 0, 48);
             }
             streamed.unmap();
         },
         [] {}, Rgb{0, 0, 0}},
        {"after a bound mesh, drawn and left bound",
         [&] {
             gl.glUseProgram(m_program);
             gpu->bind(&m_context, 0xFFFFFFFFu);
             gpu->draw(&m_context, 0);
         },
         [&] { gpu->unbind(&m_context, 0xFFFFFFFFu); }, Rgb{0, 0, 255}},
    };
    // Texture coordinates at a pixel centre of the quad, 32 pixels wide and 64 high, as bytes.
    auto uvAt = [](int x, int y) {
        return Rgb{255, static_cast<int>((x + 0.5f) / 32.0f * 255.0f + 0.5f),
                   static_cast<int>((y + 0.5f) / 64.0f * 255.0f + 0.5f)};
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clear();
        c.leaveBound();
        EXPECT_NE(arrayBufferBinding(), 0) << "the scene left a buffer bound";
        gl.glUseProgram(uvProgram);
        // The left half only, texture coordinates running 0..1 across it.
        const float x0 = -1.0f;
        const float y0 = -1.0f;
        const float x1 = 0.0f;
        const float y1 = 1.0f;
        const float u = 1.0f;
        const float v = 1.0f;
        m_context.drawQuad(x0, y0, x1, y1, u, v);
        for (const auto& xy : {std::pair{16, 32}, std::pair{4, 4}, std::pair{28, 60}}) {
            expectColour(xy.first, xy.second, uvAt(xy.first, xy.second));
        }
        expectColour(3 * kSize / 4, kSize / 2, c.right);
        c.cleanUp();
        EXPECT_EQ(gl.glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
    gl.glUseProgram(m_program);
    gl.glDeleteProgram(uvProgram);
}

} // namespace
