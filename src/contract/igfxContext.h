// The drawing interface scenes see. The declaration order of the virtual operations is the slot
// order shared with every plug-in: never reorder, insert or remove one. The host's implementation
// is gfxContext.
#pragma once

#include "contract/renderRecords.h"

#include <cstdint>
#include <string>

struct GlWindow;
class iModel;
class iRenderTarget;
class cImportedScene;

// The flags of clear and of a render target's bind, combined with |; 0 clears nothing.
enum ClearFlags : int32_t {
    kClearNone = 0,
    kClearColour = 1,
    kClearDepth = 2,
    kClearStencil = 4,
    kClearColourDepth = kClearColour | kClearDepth,
};

class igfxContext {
public:
    virtual ~igfxContext();                                                                     // 0
    virtual void init(GlWindow* window) = 0;                                                    // 1
    virtual void setClearColor(float r, float g, float b, float a) = 0;                         // 2
    virtual void setClearDepth(float depth) = 0;                                                // 3
    virtual void setClearStencil(int32_t stencil) = 0;                                          // 4
    virtual void clear(int32_t flags) = 0;                                                      // 5: ClearFlags
    virtual int32_t* getViewport();                                                             // 6
    virtual void setViewport(const int32_t& x, const int32_t& y, const int32_t& width,
                             const int32_t& height) = 0;                                        // 7
    virtual void drawTriangles(const float* xyzw, int32_t vertexCount) = 0;                     // 8
    virtual void drawIndexedTriangles2(const uint32_t* indices, const float* xyzw, const float* uv0,
                                       const float* uv1, int32_t indexCount) = 0;               // 9
    virtual void drawIndexedTriangles1(const uint32_t* indices, const float* xyzw, const float* uv,
                                       int32_t indexCount) = 0;                                 // 10
    virtual void drawIndexedTriangles(const uint32_t* indices, const float* xyzw, int32_t indexCount) = 0; // 11
    virtual void drawPoints3(const float* xyz, int32_t count) = 0;                              // 12
    virtual void drawPoints(const float* xyzw, int32_t count) = 0;                              // 13
    virtual void drawLines(const float* xyzw, int32_t vertexCount) = 0;                         // 14
    virtual void drawLineStrip(const float* xyzw, int32_t vertexCount) = 0;                     // 15
    virtual void drawQuad(const float& x0, const float& y0, const float& x1, const float& y1, const float& u,
                          const float& v) = 0;                                                  // 16
    virtual void drawFullscreenQuad() = 0;                                                      // 17
    virtual void drawFullscreenQuadUV(const float& u, const float& v) = 0;                      // 18
    virtual void drawBox(const BoundingBox& box) = 0;                                           // 19
    virtual RenderState& renderState() = 0;                                                     // 20
    virtual void applyRenderState() = 0;                                                        // 21
    virtual void pushRenderState() = 0;                                                         // 22
    virtual void popRenderState() = 0;                                                          // 23
    virtual void loadProgramWithPreamble(const std::string& name, const std::string& vertexPath,
                                         const std::string& fragmentPath, const char* preamble) = 0; // 24
    virtual int32_t loadProgramWithGeometry(const std::string& name, const std::string& vertexPath,
                                            const std::string& geometryPath,
                                            const std::string& fragmentPath) = 0;               // 25
    virtual int32_t loadProgram(const std::string& name, const std::string& vertexPath,
                                const std::string& fragmentPath) = 0;                           // 26
    virtual bool hasProgram(const std::string& name, const char* preamble) = 0;                 // 27
    virtual void useProgram(int32_t program) = 0;                                               // 28
    virtual void useProgramByName(const char* name) = 0;                                        // 29
    virtual void setTextureAt(int32_t program, int32_t sampler, const Texture* texture) = 0;    // 30
    virtual void setMatrixAt(int32_t program, int32_t matrix, const float* values) = 0;         // 31
    virtual void setVectorAt(int32_t program, int32_t vector, const float* values) = 0;         // 32
    virtual void setTexture(const std::string& program, const std::string& uniform,
                            const Texture* texture) = 0;                                        // 33
    virtual void setMatrix(const std::string& program, const std::string& uniform, const float* values) = 0; // 34
    virtual void setVector(const std::string& program, const std::string& uniform, const float* values) = 0; // 35
    virtual int32_t vectorIndex(int32_t program, const char* uniform) = 0;                      // 36
    virtual int32_t matrixIndex(int32_t program, const char* uniform) = 0;                      // 37
    virtual int32_t samplerIndex(int32_t program, const char* uniform) = 0;                     // 38
    virtual iModel* addModel(const std::string& name, const std::string& path) = 0;            // 39
    virtual iModel* model(const std::string& name) = 0;                                         // 40
    virtual cImportedScene* loadScene(const std::string& path) = 0;                             // 41
    virtual Texture* loadTexture(const std::string& path, int32_t mipmap, int32_t wrap, int32_t compressed,
                                 int32_t dimensions) = 0;                                       // 42
    virtual Texture* createTexture1D(int32_t width, int32_t pixelFormat, int32_t internalFormat,
                                     const void* data) = 0;                                     // 43
    virtual Texture* createTexture2D(int32_t width, int32_t height, int32_t pixelFormat, int32_t internalFormat,
                                     int32_t wrap, const void* data) = 0;                       // 44
    virtual Texture* createTexture3D(int32_t width, int32_t height, int32_t depth, int32_t pixelFormat,
                                     int32_t internalFormat, const void* data) = 0;             // 45
    virtual void updateTexture2D(Texture* texture, int32_t x, int32_t y, int32_t width, int32_t height,
                                 int32_t pixelFormat, const void* data) = 0;                    // 46
    virtual TempRenderTarget tempRenderTarget(int32_t width, int32_t height) = 0;               // 47
    virtual TempRenderTarget tempRenderTargetScaled(int32_t divisor) = 0;                       // 48
    virtual iRenderTarget* createRenderTarget(Texture* texture, bool withDepth) = 0;            // 49
    virtual void releaseTempRenderTarget(TempRenderTarget& target) = 0;                         // 50
    virtual Texture* depthTexture(iRenderTarget* target) = 0;                                   // 51

    // Advanced once a frame by the main loop, wrapping from 2147483647 to 0.
    int32_t frameCounter = 0;

protected:
    // x, y, width, height of the current viewport.
    int32_t m_viewport[4] = {-1, -1, -1, -1};
};
