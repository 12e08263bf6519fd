// A graphics context that records the calls post effects make on it, as text, in order. Temporary
// targets are fake targets of the requested size, numbered in the order they were made ("rt1",
// "rt2", ...); their texture names are 1000 + that number, so uniforms naming them can be checked.
// Render-state edits are visible through renderState(); push/pop are recorded and really kept, and
// every draw also records the pending render-state word it was drawn under (draws).
#pragma once

#include "support/cNullGfxContext.h"

#include "contract/iRenderTarget.h"

#include <memory>
#include <sstream>
#include <string>
#include <vector>

class cRecordingGfxContext;

class cFakeRenderTarget final : public iRenderTarget {
public:
    cFakeRenderTarget(cRecordingGfxContext* owner, int number, int32_t width, int32_t height);
    void initWithTexture(igfxContext*, Texture*, bool) override {}
    void initWithSize(igfxContext*, int32_t, int32_t, bool) override {}
    void bind(igfxContext* gfx, int32_t clearFlags) override;
    void unbind(igfxContext* gfx) override;
    Texture* texture() override { return &m_texture; }
    std::string label() const { return "rt" + std::to_string(m_number); }

private:
    cRecordingGfxContext* m_owner;
    int m_number;
    Texture m_texture;
};

class cRecordingGfxContext : public cNullGfxContext {
public:
    cRecordingGfxContext(int32_t screenWidth = 1920, int32_t screenHeight = 1080)
        : m_screenWidth(screenWidth), m_screenHeight(screenHeight) {}

    std::vector<std::string> calls;
    void record(std::string call) { calls.push_back(std::move(call)); }

    // One draw: its recorded call and the render-state word pending when it was made.
    struct Draw {
        std::string call;
        uint64_t state;
    };
    std::vector<Draw> draws;
    void recordDraw(std::string call) {
        draws.push_back(Draw{call, renderStateBits(m_pending)});
        record(std::move(call));
    }
    // Calls that start with a prefix, e.g. "setVector(fxaa".
    std::vector<std::string> callsStartingWith(const std::string& prefix) const;

    // A target of the given size that is not from the pool (an `out` for an effect).
    cFakeRenderTarget* makeTarget(int32_t width, int32_t height);
    // The texture of a named texture ("tex" + name) for inputs.
    static Texture textureOf(uint32_t name, int32_t width, int32_t height);

    RenderState& renderState() override { return m_pending; }
    void pushRenderState() override {
        record("pushRenderState");
        m_stack.push_back(m_pending);
    }
    void popRenderState() override {
        record("popRenderState");
        if (!m_stack.empty()) {
            m_pending = m_stack.back();
            m_stack.pop_back();
        }
    }
    int32_t loadProgram(const std::string& name, const std::string& vertex, const std::string& fragment) override {
        record("loadProgram(" + name + ", " + vertex + ", " + fragment + ")");
        return 0;
    }
    Texture* loadTexture(const std::string& path, int32_t mipmap, int32_t wrap, int32_t compressed,
                         int32_t dimensions) override;
    void useProgramByName(const char* name) override { record(std::string("useProgramByName(") + name + ")"); }
    void setVector(const std::string& program, const std::string& uniform, const float* v) override;
    void setTexture(const std::string& program, const std::string& uniform, const Texture* texture) override;
    void drawFullscreenQuad() override { recordDraw("drawFullscreenQuad"); }
    void drawFullscreenQuadUV(const float& u, const float& v) override;
    void drawQuad(const float& x0, const float& y0, const float& x1, const float& y1, const float& u,
                  const float& v) override;
    void setViewport(const int32_t& x, const int32_t& y, const int32_t& w, const int32_t& h) override {
        m_viewport[0] = x;
        m_viewport[1] = y;
        m_viewport[2] = w;
        m_viewport[3] = h;
    }
    TempRenderTarget tempRenderTarget(int32_t width, int32_t height) override;
    TempRenderTarget tempRenderTargetScaled(int32_t divisor) override;
    void releaseTempRenderTarget(TempRenderTarget& target) override;
    Texture* depthTexture(iRenderTarget* target) override;

    int outstandingTargets() const { return m_outstanding; }

private:
    int32_t m_screenWidth;
    int32_t m_screenHeight;
    RenderState m_pending{};
    std::vector<RenderState> m_stack;
    std::vector<std::unique_ptr<cFakeRenderTarget>> m_targets;
    std::vector<std::unique_ptr<Texture>> m_textures;
    int m_outstanding = 0;
};

// "%g"-style text of a float, as the recorder writes values.
std::string recordedFloat(float value);
