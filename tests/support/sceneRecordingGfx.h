// A graphics context for scene tests that records every slot a scene uses, in order, as structured
// events: render-state words at each clear, bind and draw; matrices, vectors and textures with the
// program they went to (by name or by index, mapped back to names); programs by name and index;
// clears; targets taken, bound, unbound and released; model draws. Targets, textures and models are
// fakes with readable labels ("rt1", the texture's path, the model's name).
#pragma once

#include "support/cNullGfxContext.h"

#include "contract/iModel.h"
#include "contract/iRenderTarget.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

struct SceneGfxEvent {
    std::string op;       // the operation: "clear", "draw", "drawModel", "setMatrix", "bind", ...
    std::string name;     // uniform, program, model, target label, texture path or draw kind
    std::string program;  // the program in use when it happened ("" before any)
    std::string detail;   // texture label of setTexture, paths of loads
    int32_t number = -1;  // clear flags, bind flags, vertex/index counts, program and uniform indices
    std::vector<float> values;
    uint64_t state = 0;   // the pending render-state word at that moment

    std::string text() const; // one line, for failure messages
};

class cSceneRecordingGfx : public cNullGfxContext {
public:
    explicit cSceneRecordingGfx(int32_t width = 1280, int32_t height = 544);
    ~cSceneRecordingGfx() override;

    std::vector<SceneGfxEvent> events;
    // Events of one operation, in order.
    std::vector<SceneGfxEvent> eventsOf(const std::string& op) const;
    // The last value set for a uniform (setMatrix/setVector/...At); empty when never set.
    std::vector<float> lastValues(const std::string& op, const std::string& uniform) const;
    // All events as text, one per line.
    std::string transcript() const;
    int outstandingTargets() const { return m_outstanding; }
    const std::string& textureLabel(const Texture* texture) const;

    void setClearColor(float r, float g, float b, float a) override;
    void setClearDepth(float depth) override;
    void clear(int32_t flags) override;
    void setViewport(const int32_t& x, const int32_t& y, const int32_t& width, const int32_t& height) override;
    void drawTriangles(const float*, int32_t count) override { recordDraw("triangles", count); }
    void drawIndexedTriangles2(const uint32_t*, const float*, const float*, const float*, int32_t count) override {
        recordDraw("indexedTriangles2", count);
    }
    void drawIndexedTriangles1(const uint32_t*, const float*, const float*, int32_t count) override {
        recordDraw("indexedTriangles1", count);
    }
    void drawIndexedTriangles(const uint32_t*, const float*, int32_t count) override {
        recordDraw("indexedTriangles", count);
    }
    void drawPoints3(const float*, int32_t count) override { recordDraw("points3", count); }
    void drawPoints(const float*, int32_t count) override { recordDraw("points", count); }
    void drawLines(const float*, int32_t count) override { recordDraw("lines", count); }
    void drawLineStrip(const float*, int32_t count) override { recordDraw("lineStrip", count); }
    void drawQuad(const float& x0, const float& y0, const float& x1, const float& y1, const float& u,
                  const float& v) override;
    void drawFullscreenQuad() override { recordDraw("fullscreenQuad", 4); }
    void drawFullscreenQuadUV(const float& u, const float& v) override;
    void drawBox(const BoundingBox&) override { recordDraw("box", 24); }
    RenderState& renderState() override { return m_pending; }
    void applyRenderState() override { record("applyRenderState"); }
    void pushRenderState() override;
    void popRenderState() override;
    void loadProgramWithPreamble(const std::string& name, const std::string& vertex, const std::string& fragment,
                                 const char* preamble) override;
    int32_t loadProgramWithGeometry(const std::string& name, const std::string& vertex, const std::string& geometry,
                                    const std::string& fragment) override;
    int32_t loadProgram(const std::string& name, const std::string& vertex, const std::string& fragment) override;
    bool hasProgram(const std::string& name, const char*) override { return programIndex(name) >= 0; }
    void useProgram(int32_t program) override;
    void useProgramByName(const char* name) override;
    void setTextureAt(int32_t program, int32_t sampler, const Texture* texture) override;
    void setMatrixAt(int32_t program, int32_t matrix, const float* values) override;
    void setVectorAt(int32_t program, int32_t vector, const float* values) override;
    void setTexture(const std::string& program, const std::string& uniform, const Texture* texture) override;
    void setMatrix(const std::string& program, const std::string& uniform, const float* values) override;
    void setVector(const std::string& program, const std::string& uniform, const float* values) override;
    int32_t vectorIndex(int32_t program, const char* uniform) override { return uniformIndex(program, 'v', uniform); }
    int32_t matrixIndex(int32_t program, const char* uniform) override { return uniformIndex(program, 'm', uniform); }
    int32_t samplerIndex(int32_t program, const char* uniform) override { return uniformIndex(program, 's', uniform); }
    iModel* addModel(const std::string& name, const std::string& path) override;
    iModel* model(const std::string& name) override;
    Texture* loadTexture(const std::string& path, int32_t mipmap, int32_t wrap, int32_t compressed,
                         int32_t dimensions) override;
    Texture* createTexture1D(int32_t width, int32_t, int32_t, const void*) override;
    Texture* createTexture2D(int32_t width, int32_t height, int32_t, int32_t, int32_t, const void*) override;
    Texture* createTexture3D(int32_t width, int32_t height, int32_t, int32_t, int32_t, const void*) override;
    TempRenderTarget tempRenderTarget(int32_t width, int32_t height) override;
    TempRenderTarget tempRenderTargetScaled(int32_t divisor) override;
    iRenderTarget* createRenderTarget(Texture* texture, bool withDepth) override;
    void releaseTempRenderTarget(TempRenderTarget& target) override;
    Texture* depthTexture(iRenderTarget* target) override;

    // Used by the fake targets and models.
    SceneGfxEvent& record(const std::string& op, const std::string& name = std::string());

private:
    class cFakeTarget;
    class cFakeModel;

    void recordDraw(const char* kind, int32_t count);
    int32_t programIndex(const std::string& name) const;
    int32_t registerProgram(const std::string& name, const std::string& paths);
    int32_t uniformIndex(int32_t program, char kind, const char* uniform);
    std::string uniformName(char kind, int32_t index) const;
    void recordUniform(const char* op, const std::string& program, const std::string& uniform, const float* values,
                       int count);
    Texture* newTexture(const std::string& label, int32_t width, int32_t height);
    cFakeTarget* newTarget(int32_t width, int32_t height);

    int32_t m_width;
    int32_t m_height;
    RenderState m_pending{};
    std::vector<RenderState> m_stack;
    std::vector<std::string> m_programs;
    std::map<std::pair<int32_t, char>, std::vector<std::string>> m_uniforms;
    std::string m_currentProgram;
    int32_t m_currentIndex = -1;
    std::vector<std::unique_ptr<Texture>> m_textures;
    std::map<const Texture*, std::string> m_textureLabels;
    std::vector<std::unique_ptr<cFakeTarget>> m_targets;
    std::map<std::string, std::unique_ptr<cFakeModel>> m_models;
    int m_outstanding = 0;
};
