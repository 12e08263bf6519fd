// The host's graphics context: the one implementation of the drawing interface. It owns the program
// registry, the render-state tracker, the model registry, the render-target pool and the texture
// cache, implements set-up, clearing, the viewport and the client-memory drawing helpers itself and
// forwards the rest.
#pragma once

#include "contract/igfxContext.h"
#include "gfx/cModelRegistry.h"
#include "gfx/cProgramRegistry.h"
#include "gfx/gl/cRenderStateTracker.h"
#include "gfx/cRenderTargetPool.h"
#include "gfx/textures.h"

#include <string>
#include <unordered_map>

class gfxContext final : public igfxContext {
public:
    gfxContext() = default;
    // Tears down in reverse order: textures, pool (with its statistics), models, programs.
    ~gfxContext() override;

    void init(GlWindow* window) override;
    void setClearColor(float r, float g, float b, float a) override;
    void setClearDepth(float depth) override;
    void setClearStencil(int32_t stencil) override;
    void clear(int32_t flags) override;
    void setViewport(const int32_t& x, const int32_t& y, const int32_t& width, const int32_t& height) override;
    void drawTriangles(const float* xyzw, int32_t vertexCount) override;
    void drawIndexedTriangles2(const uint32_t* indices, const float* xyzw, const float* uv0, const float* uv1,
                               int32_t indexCount) override;
    void drawIndexedTriangles1(const uint32_t* indices, const float* xyzw, const float* uv,
                               int32_t indexCount) override;
    void drawIndexedTriangles(const uint32_t* indices, const float* xyzw, int32_t indexCount) override;
    void drawPoints3(const float* xyz, int32_t count) override;
    void drawPoints(const float* xyzw, int32_t count) override;
    void drawLines(const float* xyzw, int32_t vertexCount) override;
    void drawLineStrip(const float* xyzw, int32_t vertexCount) override;
    void drawQuad(const float& x0, const float& y0, const float& x1, const float& y1, const float& u,
                  const float& v) override;
    void drawFullscreenQuad() override;
    void drawFullscreenQuadUV(const float& u, const float& v) override;
    void drawBox(const BoundingBox& box) override;
    RenderState& renderState() override { return m_state.pending(); }
    void applyRenderState() override { m_state.apply(); }
    void pushRenderState() override { m_state.push(); }
    void popRenderState() override { m_state.pop(); }

    void loadProgramWithPreamble(const std::string& name, const std::string& vertexPath,
                                 const std::string& fragmentPath, const char* preamble) override;
    int32_t loadProgramWithGeometry(const std::string& name, const std::string& vertexPath,
                                    const std::string& geometryPath, const std::string& fragmentPath) override;
    int32_t loadProgram(const std::string& name, const std::string& vertexPath,
                        const std::string& fragmentPath) override;
    bool hasProgram(const std::string& name, const char* preamble) override;
    void useProgram(int32_t program) override;
    void useProgramByName(const char* name) override;
    void setTextureAt(int32_t program, int32_t sampler, const Texture* texture) override;
    void setMatrixAt(int32_t program, int32_t matrix, const float* values) override;
    void setVectorAt(int32_t program, int32_t vector, const float* values) override;
    void setTexture(const std::string& program, const std::string& uniform, const Texture* texture) override;
    void setMatrix(const std::string& program, const std::string& uniform, const float* values) override;
    void setVector(const std::string& program, const std::string& uniform, const float* values) override;
    int32_t vectorIndex(int32_t program, const char* uniform) override;
    int32_t matrixIndex(int32_t program, const char* uniform) override;
    int32_t samplerIndex(int32_t program, const char* uniform) override;

    iModel* addModel(const std::string& name, const std::string& path) override;
    iModel* model(const std::string& name) override;
    cImportedScene* loadScene(const std::string& path) override;

    Texture* loadTexture(const std::string& path, int32_t mipmap, int32_t wrap, int32_t compressed,
                         int32_t dimensions) override;
    Texture* createTexture1D(int32_t width, int32_t pixelFormat, int32_t internalFormat, const void* data) override;
    Texture* createTexture2D(int32_t width, int32_t height, int32_t pixelFormat, int32_t internalFormat, int32_t wrap,
                             const void* data) override;
    Texture* createTexture3D(int32_t width, int32_t height, int32_t depth, int32_t pixelFormat,
                             int32_t internalFormat, const void* data) override;
    void updateTexture2D(Texture* texture, int32_t x, int32_t y, int32_t width, int32_t height, int32_t pixelFormat,
                         const void* data) override;

    TempRenderTarget tempRenderTarget(int32_t width, int32_t height) override;
    TempRenderTarget tempRenderTargetScaled(int32_t divisor) override;
    iRenderTarget* createRenderTarget(Texture* texture, bool withDepth) override;
    void releaseTempRenderTarget(TempRenderTarget& target) override;
    Texture* depthTexture(iRenderTarget* target) override;

    // The render area: viewportWidth × (height when fullHeight is set, else viewportHeight).
    int32_t renderWidth() const { return m_renderWidth; }
    int32_t renderHeight() const { return m_renderHeight; }
    cProgramRegistry& programs() { return m_programs; }
    cRenderTargetPool& pool() { return m_pool; }
    cTextureCache& textures() { return m_textures; }

private:
    void setFixedState();
    // Client-memory vertices (attribute 0) drawn with glDrawArrays under the applied state.
    void drawArrays(uint32_t mode, int32_t components, const float* vertices, int32_t count);
    // Client-memory indexed triangles: the optional second and first texture-coordinate arrays
    // (attributes 3 and 2), then positions (attribute 0); disabled again in reverse order.
    void drawIndexed(const uint32_t* indices, const float* xyzw, const float* uv0, const float* uv1,
                     int32_t indexCount);
    // Binds 0 to GL_ARRAY_BUFFER (and GL_ELEMENT_ARRAY_BUFFER for indexed draws) where a buffer is
    // bound, so the helpers' pointers address client memory.
    static void releaseBufferBindings(bool indexed);
    // Points attribute `location` at client memory and enables it.
    static void enableAttribute(uint32_t location, int32_t components, const float* data);

    GlWindow* m_window = nullptr;
    int32_t m_renderWidth = 0;
    int32_t m_renderHeight = 0;
    cProgramRegistry m_programs;
    cRenderStateTracker m_state;
    cModelRegistry m_models;
    cRenderTargetPool m_pool;
    cTextureCache m_textures;
};

// The GL entry-point lookup the context's init loads through; the host sets its platform's lookup.
void setGfxProcLookup(GlProcLookup lookup);
