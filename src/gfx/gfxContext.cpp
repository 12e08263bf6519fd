// The graphics context: set-up, clearing, viewport, drawing helpers and forwarding.
#include "gfx/gfxContext.h"

#include "gfx/cRenderTarget_fbo.h"
#include "gfx/gl/glLoader.h"
#include "contract/glWindow.h"

#include <iostream>

namespace {

GlProcLookup g_lookup = nullptr;

// Texture-coordinate attribute locations of the drawing helpers.
constexpr uint32_t kPosition = 0;
constexpr uint32_t kTexCoord0 = 2;
constexpr uint32_t kTexCoord1 = 3;

} // namespace

void setGfxProcLookup(GlProcLookup lookup) {
    g_lookup = lookup;
}

// Members go in reverse declaration order: texture cache, pool (with its statistics), models, state,
// programs, which is the teardown order the engine wants.
gfxContext::~gfxContext() = default;

void gfxContext::init(GlWindow* window) {
    m_window = window;
    if (g_lookup != nullptr) {
        loadGlFunctions(g_lookup);
    } else if (!glCoreFunctionsSet()) {
        // Nothing to load the entry points with and none installed: every GL call would be a call
        // through null.
        std::cerr << "## ERRR: gfxContext::init: no GL entry-point lookup set" << std::endl;
        return;
    }
    setFixedState();
    const WindowSettings& s = window->settings;
    m_renderWidth = s.viewportWidth;
    m_renderHeight = s.fullHeight ? s.height : s.viewportHeight;
    const int32_t x = 0;
    setViewport(x, s.viewportY, m_renderWidth, m_renderHeight);
    setClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    clear(kClearColourDepth);
    m_pool.fill(this, m_renderWidth, m_renderHeight);
    m_programs.initialise();
    m_programs.create("debugcol", "data/shaders/debugcol.vert", "", "data/shaders/debugcol.frag", nullptr);
    // The two default textures stay in the cache for the whole run.
    m_textures.loadDefaults();
    if (gl.wglSwapIntervalEXT != nullptr) {
        gl.wglSwapIntervalEXT(1);
    }
}

void gfxContext::setFixedState() {
    RenderState& p = m_state.pending();
    gl.glEnable(GL_BLEND);
    p.colorMask = 0xF;
    setBlendFactors(p, kBlendOne, kBlendZero, kBlendOne, kBlendZero);
    gl.glDisable(GL_ALPHA_TEST);
    gl.glAlphaFunc(GL_ALWAYS, 0.0f);
    gl.glClearColor(0.5f, 0.6f, 0.7f, 1.0f);
    gl.glClearDepth(1.0);
    gl.glEnable(GL_DEPTH_TEST);
    p.depthWrite = 1;
    p.depthFunction = kDepthLess;
    p.polygonMode = kPolygonFill;
    p.cullFace = 1;
    p.cullBack = 1;
    p.frontFaceCcw = 1;
    gl.glShadeModel(GL_SMOOTH);
    gl.glHint(GL_POINT_SMOOTH_HINT, GL_NICEST);
    gl.glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    gl.glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    gl.glEnable(GL_LINE_SMOOTH);
    gl.glEnable(GL_POINT_SMOOTH);
    gl.glPointSize(1.0f);
    p.multisample = 0;
    gl.glActiveTexture(GL_TEXTURE0);
    for (GLenum target : {GL_TEXTURE_1D, GL_TEXTURE_2D, GL_TEXTURE_3D}) {
        gl.glBindTexture(target, 0);
    }
    for (GLenum target : {GL_TEXTURE_1D, GL_TEXTURE_2D, GL_TEXTURE_3D}) {
        gl.glDisable(target);
    }
    for (int plane = 0; plane < 8; ++plane) {
        gl.glDisable(GL_CLIP_PLANE0 + plane);
    }
    gl.glDisable(GL_LIGHTING);
    const GLfloat black[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    gl.glLightModelfv(GL_LIGHT_MODEL_AMBIENT, black);
    gl.glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 0);
    gl.glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, 0);
    gl.glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SEPARATE_SPECULAR_COLOR);
    gl.glEnable(GL_COLOR_SUM);
    gl.glDisable(GL_COLOR_MATERIAL);
    m_state.forgetApplied();
    m_state.apply();
}

void gfxContext::setClearColor(float r, float g, float b, float a) {
    gl.glClearColor(r, g, b, a);
}

void gfxContext::setClearDepth(float depth) {
    gl.glClearDepth(static_cast<double>(depth));
}

void gfxContext::setClearStencil(int32_t stencil) {
    gl.glClearStencil(stencil & 0xFF);
}

void gfxContext::clear(int32_t flags) {
    if (flags <= 0) {
        return;
    }
    m_state.apply();
    GLbitfield bits = 0;
    if ((flags & kClearColour) != 0) {
        bits |= GL_COLOR_BUFFER_BIT;
    }
    if ((flags & kClearDepth) != 0) {
        bits |= GL_DEPTH_BUFFER_BIT;
    }
    if ((flags & kClearStencil) != 0) {
        bits |= GL_STENCIL_BUFFER_BIT;
    }
    gl.glClear(bits);
}

void gfxContext::setViewport(const int32_t& x, const int32_t& y, const int32_t& width,
                             const int32_t& height) {
    const int32_t values[4] = {x, y, width, height};
    for (int i = 0; i < 4; ++i) {
        m_viewport[i] = values[i];
    }
    gl.glViewport(values[0], values[1], values[2], values[3]);
}

void gfxContext::enableAttribute(uint32_t location, int32_t components, const float* data) {
    gl.glVertexAttribPointer(location, components, GL_FLOAT, GL_FALSE, 0, data);
    gl.glEnableVertexAttribArray(location);
}

// A buffer left bound turns the helpers' client pointers into offsets into that buffer. Scenes bind
// buffers through their own copies of the buffer helper and GL table, so the driver's binding is the
// one record every deliverable shares: it is read (answered from client-side state, no round trip)
// and 0 bound only where a buffer is.
void gfxContext::releaseBufferBindings(bool indexed) {
    const GLenum targets[2][2] = {{GL_ARRAY_BUFFER, GL_ARRAY_BUFFER_BINDING},
                                  {GL_ELEMENT_ARRAY_BUFFER, GL_ELEMENT_ARRAY_BUFFER_BINDING}};
    for (size_t i = 0; i < (indexed ? 2u : 1u); ++i) {
        GLint bound = 0;
        gl.glGetIntegerv(targets[i][1], &bound);
        if (bound != 0) {
            gl.glBindBufferARB(targets[i][0], 0);
        }
    }
}

void gfxContext::drawArrays(uint32_t mode, int32_t components, const float* vertices, int32_t count) {
    releaseBufferBindings(false);
    enableAttribute(kPosition, components, vertices);
    m_state.apply();
    gl.glDrawArrays(mode, 0, count);
    gl.glDisableVertexAttribArray(kPosition);
}

void gfxContext::drawIndexed(const uint32_t* indices, const float* xyzw, const float* uv0, const float* uv1,
                             int32_t indexCount) {
    releaseBufferBindings(true);
    if (uv1 != nullptr) {
        enableAttribute(kTexCoord1, 2, uv1);
    }
    if (uv0 != nullptr) {
        enableAttribute(kTexCoord0, 2, uv0);
    }
    enableAttribute(kPosition, 4, xyzw);
    m_state.apply();
    gl.glDrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_INT, indices);
    gl.glDisableVertexAttribArray(kPosition);
    if (uv0 != nullptr) {
        gl.glDisableVertexAttribArray(kTexCoord0);
    }
    if (uv1 != nullptr) {
        gl.glDisableVertexAttribArray(kTexCoord1);
    }
}

void gfxContext::drawTriangles(const float* xyzw, int32_t vertexCount) {
    drawArrays(GL_TRIANGLES, 4, xyzw, vertexCount);
}

// A null texture-coordinate array would be a null attribute pointer: the caller's fault, drawn
// without that attribute rather than read from address 0.
void gfxContext::drawIndexedTriangles2(const uint32_t* indices, const float* xyzw, const float* uv0,
                                       const float* uv1, int32_t indexCount) {
    drawIndexed(indices, xyzw, uv0, uv1, indexCount);
}

void gfxContext::drawIndexedTriangles1(const uint32_t* indices, const float* xyzw, const float* uv,
                                       int32_t indexCount) {
    drawIndexed(indices, xyzw, uv, nullptr, indexCount);
}

void gfxContext::drawIndexedTriangles(const uint32_t* indices, const float* xyzw, int32_t indexCount) {
    drawIndexed(indices, xyzw, nullptr, nullptr, indexCount);
}

void gfxContext::drawPoints3(const float* xyz, int32_t count) {
    drawArrays(GL_POINTS, 3, xyz, count);
}

void gfxContext::drawPoints(const float* xyzw, int32_t count) {
    drawArrays(GL_POINTS, 4, xyzw, count);
}

void gfxContext::drawLines(const float* xyzw, int32_t vertexCount) {
    drawArrays(GL_LINES, 4, xyzw, vertexCount);
}

void gfxContext::drawLineStrip(const float* xyzw, int32_t vertexCount) {
    drawArrays(GL_LINE_STRIP, 4, xyzw, vertexCount);
}

void gfxContext::drawQuad(const float& x0, const float& y0, const float& x1, const float& y1, const float& u,
                          const float& v) {
    const float positions[16] = {x0, y0, 0.0f, 1.0f, x1, y0, 0.0f, 1.0f,
                                 x1, y1, 0.0f, 1.0f, x0, y1, 0.0f, 1.0f};
    const float uvs[8] = {0.0f, 0.0f, u, 0.0f, u, v, 0.0f, v};
    static const uint32_t kIndices[6] = {0, 1, 2, 2, 3, 0};
    drawIndexedTriangles1(kIndices, positions, uvs, 6);
}

void gfxContext::drawFullscreenQuad() {
    const float one = 1.0f;
    drawFullscreenQuadUV(one, one);
}

void gfxContext::drawFullscreenQuadUV(const float& u, const float& v) {
    const float low = -1.0f;
    const float high = 1.0f;
    drawQuad(low, low, high, high, u, v);
}

void gfxContext::drawBox(const BoundingBox& b) {
    const float corners[4][2] = {{b.minX, b.minY}, {b.maxX, b.minY}, {b.maxX, b.maxY}, {b.minX, b.maxY}};
    float lines[24 * 4];
    int n = 0;
    auto vertex = [&](float x, float y, float z) {
        lines[n++] = x;
        lines[n++] = y;
        lines[n++] = z;
        lines[n++] = 1.0f;
    };
    for (float z : {b.minZ, b.maxZ}) {
        for (int i = 0; i < 4; ++i) {
            vertex(corners[i][0], corners[i][1], z);
            vertex(corners[(i + 1) % 4][0], corners[(i + 1) % 4][1], z);
        }
    }
    const float edges[4][2] = {{b.minX, b.minY}, {b.minX, b.maxY}, {b.maxX, b.minY}, {b.maxX, b.maxY}};
    for (const auto& edge : edges) {
        vertex(edge[0], edge[1], b.minZ);
        vertex(edge[0], edge[1], b.maxZ);
    }
    drawLines(lines, 24);
}

void gfxContext::loadProgramWithPreamble(const std::string& name, const std::string& vertexPath,
                                         const std::string& fragmentPath, const char* preamble) {
    m_programs.loadProgramWithPreamble(name, vertexPath, fragmentPath, preamble);
}

int32_t gfxContext::loadProgramWithGeometry(const std::string& name, const std::string& vertexPath,
                                            const std::string& geometryPath,
                                            const std::string& fragmentPath) {
    return m_programs.loadProgramWithGeometry(name, vertexPath, geometryPath, fragmentPath);
}

int32_t gfxContext::loadProgram(const std::string& name, const std::string& vertexPath,
                                const std::string& fragmentPath) {
    return m_programs.loadProgram(name, vertexPath, fragmentPath);
}

bool gfxContext::hasProgram(const std::string& name, const char* preamble) {
    return m_programs.hasProgram(name, preamble);
}

void gfxContext::useProgram(int32_t program) {
    m_programs.useProgram(program);
}

void gfxContext::useProgramByName(const char* name) {
    m_programs.useProgramByName(name);
}

void gfxContext::setTextureAt(int32_t program, int32_t sampler, const Texture* texture) {
    m_programs.setTextureAt(program, sampler, texture);
}

void gfxContext::setMatrixAt(int32_t program, int32_t matrix, const float* values) {
    m_programs.setMatrixAt(program, matrix, values);
}

void gfxContext::setVectorAt(int32_t program, int32_t vector, const float* values) {
    m_programs.setVectorAt(program, vector, values);
}

void gfxContext::setTexture(const std::string& program, const std::string& uniform, const Texture* texture) {
    m_programs.setTexture(program, uniform, texture);
}

void gfxContext::setMatrix(const std::string& program, const std::string& uniform, const float* values) {
    m_programs.setMatrix(program, uniform, values);
}

void gfxContext::setVector(const std::string& program, const std::string& uniform, const float* values) {
    m_programs.setVector(program, uniform, values);
}

int32_t gfxContext::vectorIndex(int32_t program, const char* uniform) {
    return m_programs.vectorIndex(program, uniform);
}

int32_t gfxContext::matrixIndex(int32_t program, const char* uniform) {
    return m_programs.matrixIndex(program, uniform);
}

int32_t gfxContext::samplerIndex(int32_t program, const char* uniform) {
    return m_programs.samplerIndex(program, uniform);
}

iModel* gfxContext::addModel(const std::string& name, const std::string& path) {
    return m_models.addModel(name, path);
}

iModel* gfxContext::model(const std::string& name) {
    return m_models.model(name);
}

cImportedScene* gfxContext::loadScene(const std::string& path) {
    return m_models.loadScene(path);
}

Texture* gfxContext::loadTexture(const std::string& path, int32_t mipmap, int32_t wrap, int32_t compressed,
                                 int32_t dimensions) {
    return m_textures.loadTexture(path, mipmap, wrap, compressed, dimensions);
}

Texture* gfxContext::createTexture1D(int32_t width, int32_t pixelFormat, int32_t internalFormat,
                                     const void* data) {
    return ::createTexture1D(width, pixelFormat, internalFormat, data);
}

Texture* gfxContext::createTexture2D(int32_t width, int32_t height, int32_t pixelFormat,
                                     int32_t internalFormat, int32_t wrap, const void* data) {
    return ::createTexture2D(width, height, pixelFormat, internalFormat, wrap, data);
}

Texture* gfxContext::createTexture3D(int32_t width, int32_t height, int32_t depth, int32_t pixelFormat,
                                     int32_t internalFormat, const void* data) {
    return ::createTexture3D(width, height, depth, pixelFormat, internalFormat, data);
}

void gfxContext::updateTexture2D(Texture* texture, int32_t x, int32_t y, int32_t width, int32_t height,
                                 int32_t pixelFormat, const void* data) {
    ::updateTexture2D(texture, x, y, width, height, pixelFormat, data);
}

TempRenderTarget gfxContext::tempRenderTarget(int32_t width, int32_t height) {
    return m_pool.take(this, width, height);
}

TempRenderTarget gfxContext::tempRenderTargetScaled(int32_t divisor) {
    if (divisor <= 0) {
        // A zero divisor would divide by zero; the full render area is the nearest sensible answer.
        std::cerr << "## ERRR: tempRenderTargetScaled: divisor " << divisor << " must be above 0"
                  << std::endl;
        divisor = 1;
    }
    return m_pool.take(this, m_renderWidth / divisor, m_renderHeight / divisor);
}

iRenderTarget* gfxContext::createRenderTarget(Texture* texture, bool withDepth) {
    if (texture == nullptr) {
        std::cerr << "## ERRR: createRenderTarget without a texture" << std::endl;
        return nullptr;
    }
    auto* target = new cRenderTarget_fbo;
    target->initWithTexture(this, texture, withDepth);
    return target;
}

void gfxContext::releaseTempRenderTarget(TempRenderTarget& target) {
    m_pool.release(target);
}

Texture* gfxContext::depthTexture(iRenderTarget* target) {
    if (target == nullptr) {
        return nullptr;
    }
    return depthTextureOf(this, static_cast<cRenderTarget_fbo*>(target));
}
