// The stairs scene's drawer: box, texts, stair walls and light strips into one cube-map face.
#include "scenes/stairs/cStairsDrawer.h"

#include "contract/iModel.h"
#include "contract/iModuleInput.h"
#include "contract/igfxContext.h"
#include "report/engineAssert.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr const char* kBoxProgram = "stairs_box";
constexpr const char* kStairProgram = "stairs_repeat";
constexpr const char* kLightProgram = "stairs_light";

// Blend words (render-state bytes 3 and 4).
constexpr uint16_t kBoxBlend = 0x0145;    // colour ONE_MINUS_SRC_ALPHA, SRC_ALPHA; alpha ONE, ZERO
constexpr uint16_t kMaskBlend = 0x1101;   // colour ONE, ZERO; alpha ONE, ONE
constexpr uint16_t kBehindBlend = 0x1067; // colour ONE_MINUS_DST_ALPHA, DST_ALPHA; alpha ZERO, ONE

// Set by the first capped step count, so the cap warning appears once per loaded copy of the
// plug-in.
bool g_warnedStepCap = false;

// Packs four floats into a temporary array for setVector; the callers often repeat one scalar in
// all four lanes.
void setVector4(igfxContext* gfx, const char* program, const char* uniform, float x, float y, float z,
                float w) {
    const float values[4] = {x, y, z, w};
    gfx->setVector(program, uniform, values);
}

// A model pointer that is still null, as it is before init fills the module, draws nothing.
void drawModel(igfxContext* gfx, iModel* model) {
    if (model != nullptr) {
        model->draw(gfx);
    }
}

} // namespace

// One function-local instance, made on the first call and shared by init, render and every drawer.
StairsModule& stairsModule() {
    static StairsModule module;
    return module;
}

int32_t stairStepCount(float steps) {
    // Comparisons with NaN are false, so NaN lands here too. Example: 0.9 gives 0, and 3.7 later
    // gives 3.
    if (!(steps >= 1.0f)) { // NaN, negative and below one
        return 0;
    }
    // The test is against 257, so 256.9 still truncates to 256, while 257 and above, infinity
    // included, is capped.
    if (steps >= static_cast<float>(kMaxStairSteps + 1)) {
        if (!g_warnedStepCap) {
            g_warnedStepCap = true;
            reportWarning("collidostairs: steps capped at 256 per wall");
        }
        return kMaxStairSteps;
    }
    return static_cast<int32_t>(steps);
}

float stairStepPosition(int32_t i, int32_t n, float spacing, float phase) {
    // Example: with n 4, spacing 2 and phase -0.5, step 0 has u = -0.125, which wraps to 0.875 and
    // gives 5, and step 1 has u = 0.125, which gives -1, on a wall of length 8. Results run from
    // -spacing up to length less spacing. n must not be zero, and placeSteps makes sure of that.
    const float u = (static_cast<float>(i) + phase) / static_cast<float>(n);
    const float length = static_cast<float>(n) * spacing;
    return (u - std::floor(u)) * length - spacing;
}

void cStairsDrawer::placeSteps() {
    // Set before the early return, so an empty frame is not placed again for the other cube faces.
    m_placed = true;
    const StairsModule& module = stairsModule();
    const int32_t n = module.stepCount;
    m_steps.clear();
    // With no steps, m_steps stays empty, so drawWalls loops zero times and never takes a
    // remainder by a zero per-wall count.
    if (n < 1) {
        return;
    }
    // With column vectors, the step is stretched along X first (never below 0.01) and then tilted
    // about X by stairRotation degrees.
    const Matrix4 wall = axisAngleRotation(1.0f, 0.0f, 0.0f, stairRotation) *
                         scaleMatrix(std::max(stairScale, 0.01f), 1.0f, 1.0f);
    // Floor, right wall, ceiling, left wall: the same wall turned about the view axis, each pushed
    // out by its position track.
    const float offsets[4][2] = {
        {0.0f, -positionBottom}, {positionRight, 0.0f}, {0.0f, positionTop}, {-positionLeft, 0.0f}};
    m_steps.reserve(static_cast<size_t>(4 * n));
    for (int w = 0; w < 4; ++w) {
        // Wall w is turned by w quarter turns about Z before the step's translation, so all four
        // walls share one step shape.
        const Matrix4 turned = axisAngleRotation(0.0f, 0.0f, 1.0f, 90.0f * static_cast<float>(w)) * wall;
        for (int32_t i = 0; i < n; ++i) {
            const float p = stairStepPosition(i, n, module.stepSpacing, module.phase);
            Step step;
            step.model = translationMatrix(offsets[w][0], offsets[w][1], p) * turned;
            step.normal = inverseTranspose(step.model);
            m_steps.push_back(step);
        }
    }
}

void cStairsDrawer::drawScene(iModuleInput* input, const Matrix4& vp, const Vector4& eye) {
    igfxContext* gfx = input->getGfx();
    if (!m_placed) {
        placeSteps();
    }
    if (maskMode == 0) {
        drawBox(gfx, vp, eye, input->getTimeSeconds());
    }
    // drawBox sets its own blend word, so the blend for the texts and walls must be set after it.
    RenderState& state = gfx->renderState();
    if (maskMode != 0) {
        setBlendWord(state, kMaskBlend);
    } else {
        setBlendWord(state, kBehindBlend);
        drawTexts(gfx, vp);
    }
    drawWalls(gfx, vp, eye);
}

void cStairsDrawer::drawBox(igfxContext* gfx, const Matrix4& vp, const Vector4& eye, float time) {
    const StairsModule& module = stairsModule();
    setBlendWord(gfx->renderState(), kBoxBlend);
    // Clamping to 0.01 keeps the scale invertible for inverseTranspose when a track is zero.
    const Matrix4 scale = scaleMatrix(std::max(boxScaleX, 0.01f), std::max(boxScaleY, 0.01f), 1.0f);
    gfx->useProgramByName(kBoxProgram);
    gfx->setMatrix(kBoxProgram, "mvp", (vp * scale).data());
    gfx->setMatrix(kBoxProgram, "modelmat", scale.data());
    gfx->setMatrix(kBoxProgram, "modelmatIT", inverseTranspose(scale).data());
    gfx->setVector(kBoxProgram, "ws_viewpos", eye.data());
    setVector4(gfx, kBoxProgram, "diffcol", mainkick, mainkick, mainkick, mainkick);
    gfx->setTexture(kBoxProgram, "maintex", module.boxLight);
    setVector4(gfx, kBoxProgram, "time_s", time, time, time, time);
    setVector4(gfx, kBoxProgram, "fogdist", fogDistance, fogDistance, fogDistance, fogDistance);
    drawModel(gfx, module.box);
}

void cStairsDrawer::drawTexts(igfxContext* gfx, const Matrix4& vp) {
    const StairsModule& module = stairsModule();
    // The identity model matrix places the texts in world coordinates; black text is drawn first
    // with a zero colour, then white text lit by mainkick.
    const Matrix4 identity = identityMatrix();
    gfx->useProgramByName(kLightProgram);
    gfx->setMatrix(kLightProgram, "mvp", vp.data());
    gfx->setMatrix(kLightProgram, "modelmat", identity.data());
    setVector4(gfx, kLightProgram, "fogdist", fogDistance, fogDistance, fogDistance, fogDistance);
    setVector4(gfx, kLightProgram, "diffcol", 0.0f, 0.0f, 0.0f, 0.0f);
    drawModel(gfx, module.textBlack);
    setVector4(gfx, kLightProgram, "diffcol", mainkick, mainkick, mainkick, mainkick);
    drawModel(gfx, module.textWhite);
}

void cStairsDrawer::drawWalls(igfxContext* gfx, const Matrix4& vp, const Vector4& eye) {
    const StairsModule& module = stairsModule();
    gfx->useProgramByName(kStairProgram);
    gfx->setVector(kStairProgram, "ws_viewpos", eye.data());
    setVector4(gfx, kStairProgram, "fogdist", fogDistance, fogDistance, fogDistance, fogDistance);
    gfx->setTexture(kStairProgram, "maintex", module.stairLight);
    // Negative counts become 0. m_steps holds perWall steps for each of the four walls, so s %
    // perWall is the step's index within its wall.
    const size_t perWall = static_cast<size_t>(module.stepCount > 0 ? module.stepCount : 0);
    for (size_t s = 0; s < m_steps.size(); ++s) {
        const size_t i = s % perWall;
        const Step& step = m_steps[s];
        gfx->setMatrix(kStairProgram, "mvp", (vp * step.model).data());
        gfx->setMatrix(kStairProgram, "modelmat", step.model.data());
        gfx->setMatrix(kStairProgram, "modelmatIT", step.normal.data());
        // Example: step 5 of a wall gets light[1] and light[2], so neighbouring steps share one
        // light value.
        setVector4(gfx, kStairProgram, "diffcol", light[i % 4], light[(i + 1) % 4], 0.0f, 0.0f);
        drawModel(gfx, module.stairs);
    }
    // The light strips go in a second loop, so the program is switched once rather than once per
    // step. Each strip takes light[i % 4] at full alpha, so step 6 gets light[2].
    gfx->useProgramByName(kLightProgram);
    for (size_t s = 0; s < m_steps.size(); ++s) {
        const float l = light[(s % perWall) % 4];
        const Step& step = m_steps[s];
        setVector4(gfx, kLightProgram, "diffcol", l, l, l, 1.0f);
        gfx->setMatrix(kLightProgram, "mvp", (vp * step.model).data());
        gfx->setMatrix(kLightProgram, "modelmat", step.model.data());
        drawModel(gfx, module.light);
    }
}
