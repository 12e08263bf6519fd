// A graphics context that does nothing: for tests of code that only needs an igfxContext to exist
// (its frame counter, its viewport) or counts on no drawing at all.
#pragma once

#include "contract/igfxContext.h"

// Every override is a no-op, and each method that returns something reports failure or absence.
// Program loads and uniform lookups give -1, hasProgram gives false, model, scene, texture and
// target factories give null, and temporary targets are an empty TempRenderTarget. Recording
// contexts derive from it and override only what they observe.
class cNullGfxContext : public igfxContext {
public:
    void init(GlWindow*) override {}
    void setClearColor(float, float, float, float) override {}
    void setClearDepth(float) override {}
    void setClearStencil(int32_t) override {}
    void clear(int32_t) override {}
    void setViewport(const int32_t&, const int32_t&, const int32_t&, const int32_t&) override {}
    void drawTriangles(const float*, int32_t) override {}
    void drawIndexedTriangles2(const uint32_t*, const float*, const float*, const float*, int32_t) override {}
    void drawIndexedTriangles1(const uint32_t*, const float*, const float*, int32_t) override {}
    void drawIndexedTriangles(const uint32_t*, const float*, int32_t) override {}
    void drawPoints3(const float*, int32_t) override {}
    void drawPoints(const float*, int32_t) override {}
    void drawLines(const float*, int32_t) override {}
    void drawLineStrip(const float*, int32_t) override {}
    void drawQuad(const float&, const float&, const float&, const float&, const float&, const float&) override {}
    void drawFullscreenQuad() override {}
    void drawFullscreenQuadUV(const float&, const float&) override {}
    void drawBox(const BoundingBox&) override {}
    // The same member is returned on every call, so edits made through renderState() persist
    // between calls. applyRenderState, push and pop do nothing with those edits.
    RenderState& renderState() override { return m_state; }
    void applyRenderState() override {}
    void pushRenderState() override {}
    void popRenderState() override {}
    void loadProgramWithPreamble(const std::string&, const std::string&, const std::string&, const char*) override {}
    int32_t loadProgramWithGeometry(const std::string&, const std::string&, const std::string&,
                                    const std::string&) override {
        // -1 tells callers the program was not loaded, the same answer loadProgram gives.
        return -1;
    }
    int32_t loadProgram(const std::string&, const std::string&, const std::string&) override { return -1; }
    bool hasProgram(const std::string&, const char*) override { return false; }
    void useProgram(int32_t) override {}
    void useProgramByName(const char*) override {}
    void setTextureAt(int32_t, int32_t, const Texture*) override {}
    void setMatrixAt(int32_t, int32_t, const float*) override {}
    void setVectorAt(int32_t, int32_t, const float*) override {}
    void setTexture(const std::string&, const std::string&, const Texture*) override {}
    void setMatrix(const std::string&, const std::string&, const float*) override {}
    void setVector(const std::string&, const std::string&, const float*) override {}
    // -1 for every vector, matrix and sampler lookup, whatever the program or name.
    int32_t vectorIndex(int32_t, const char*) override { return -1; }
    int32_t matrixIndex(int32_t, const char*) override { return -1; }
    int32_t samplerIndex(int32_t, const char*) override { return -1; }
    iModel* addModel(const std::string&, const std::string&) override { return nullptr; }
    iModel* model(const std::string&) override { return nullptr; }
    cImportedScene* loadScene(const std::string&) override { return nullptr; }
    Texture* loadTexture(const std::string&, int32_t, int32_t, int32_t, int32_t) override { return nullptr; }
    Texture* createTexture1D(int32_t, int32_t, int32_t, const void*) override { return nullptr; }
    Texture* createTexture2D(int32_t, int32_t, int32_t, int32_t, int32_t, const void*) override { return nullptr; }
    Texture* createTexture3D(int32_t, int32_t, int32_t, int32_t, int32_t, const void*) override { return nullptr; }
    void updateTexture2D(Texture*, int32_t, int32_t, int32_t, int32_t, int32_t, const void*) override {}
    // A default-constructed handle, so its fields hold whatever TempRenderTarget's defaults are.
    TempRenderTarget tempRenderTarget(int32_t, int32_t) override { return {}; }
    TempRenderTarget tempRenderTargetScaled(int32_t) override { return {}; }
    iRenderTarget* createRenderTarget(Texture*, bool) override { return nullptr; }
    // The only override with an effect: it counts the release and empties both fields of the
    // handle. A test can then check that each temporary target was handed back. Releasing an
    // already empty handle still counts.
    void releaseTempRenderTarget(TempRenderTarget& target) override {
        ++releases;
        target.target = nullptr;
        target.owner = nullptr;
    }
    Texture* depthTexture(iRenderTarget*) override { return nullptr; }

    // Number of releaseTempRenderTarget calls, empty handles included. It is public so tests can
    // read and reset it directly.
    int releases = 0;

private:
    // Value-initialised, so renderState() starts from a zeroed RenderState.
    RenderState m_state{};
};
