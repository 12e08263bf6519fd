// The destruction scene's drawer and shadow pass.
#include "scenes/destruction/cDestructionDrawer.h"

#include "contract/iModel.h"
#include "contract/iModuleInput.h"
#include "contract/iRenderTarget.h"
#include "contract/igfxContext.h"
#include "gfx/gl/glTable.h"
#include "scenes/common/cubemapFisheye.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr const char* kBackgroundProgram = "bgsphere";
constexpr const char* kFogProgram = "volshadow_depth";
// The sky sphere model has radius 10; the scene stands inside it at radius 500.
constexpr float kSphereScale = 50.0f;
// The towers' colour: the show's violet, darkened, so the light makes their highlights.
constexpr float kTowerColour[4] = {121.0f / 255.0f * 0.45f, 85.0f / 255.0f * 0.45f, 0.45f, 1.0f};

// The box of the light's frustum in light space, with its 36 indices.
struct LightBox {
    float corners[8][4];
};

LightBox lightBox(const LightRecord& light) {
    LightBox box{};
    lightFrustumCorners(light, box.corners);
    return box;
}

void drawLightBox(igfxContext* gfx, const LightRecord& light) {
    const LightBox box = lightBox(light);
    gfx->drawIndexedTriangles(lightFrustumIndices(), &box.corners[0][0], kLightBoxIndexCount);
}

// The depth-only state of the shadow and front-depth passes: depth LESS with writes, culling on,
// ONE/ZERO blending. frontFaceCcw chooses which faces count as front.
void setDepthPassState(igfxContext* gfx, bool frontFaceCcw) {
    RenderState& state = gfx->renderState();
    state.depthFunction = kDepthLess;
    state.depthWrite = 1;
    state.cullFace = 1;
    state.cullBack = 1;
    state.frontFaceCcw = frontFaceCcw ? 1 : 0;
    setBlendWord(state, 0x0101);
}

// Limits drawing to the covered part of the bound face; the render state does not hold the scissor,
// so it is switched off again by the same code that switched it on.
class cFaceScissor {
public:
    explicit cFaceScissor(const FaceRect& rect) {
        gl.glEnable(GL_SCISSOR_TEST);
        gl.glScissor(rect.x, rect.y, rect.width, rect.height);
    }
    ~cFaceScissor() { gl.glDisable(GL_SCISSOR_TEST); }
    cFaceScissor(const cFaceScissor&) = delete;
    cFaceScissor& operator=(const cFaceScissor&) = delete;
};

} // namespace

ShatterResources& shatterResources() {
    static ShatterResources resources;
    return resources;
}

const FaceRect& cDestructionDrawer::faceRect(const Matrix4& faceViewProjection) {
    if (std::memcmp(m_rectFor.m, faceViewProjection.m, sizeof(m_rectFor.m)) != 0) {
        m_rect = coverage.rectFor(faceViewProjection, cubemapFaceSize());
        m_rectFor = faceViewProjection;
    }
    return m_rect;
}

void cDestructionDrawer::setLight(const LightRecord& record) {
    light = record;
    m_light = lightMatrices(record);
}

void cDestructionDrawer::shadowPass(iModuleInput* input) {
    igfxContext* gfx = input->getGfx();
    const ShatterResources& r = shatterResources();
    if (r.shadowTarget == nullptr) {
        return;
    }
    gfx->pushRenderState();
    // Clockwise front faces: the models' outward faces are culled, so the map holds their far sides
    // and lit surfaces do not shadow themselves.
    setDepthPassState(gfx, false);
    r.shadowTarget->bind(gfx, 2);
    gfx->useProgram(r.depthOutput);
    gfx->setMatrixAt(r.depthOutput, r.depthVp, m_light.viewProjection.data());
    const auto setPiece = [&](const float* node) { gfx->setMatrixAt(r.depthOutput, r.depthOsToWs, node); };
    for (int i = 0; i < kGreetingCount; ++i) {
        if (visible[i] != 0) {
            drawGreeting(gfx, i, kMaskPositions, setPiece);
        }
    }
    for (int k = 0; k < kTowerCount; ++k) {
        drawTower(gfx, k, kMaskPositions, setPiece);
    }
    r.shadowTarget->unbind(gfx);
    gfx->popRenderState();
}

void cDestructionDrawer::prepare(iModuleInput* input, const Matrix4& faceViewProjection) {
    const ShatterResources& r = shatterResources();
    if (!lightPassesOn() || r.frontTarget == nullptr || !faceRect(faceViewProjection).any) {
        return;
    }
    igfxContext* gfx = input->getGfx();
    gfx->pushRenderState();
    setDepthPassState(gfx, true);
    r.frontTarget->bind(gfx, 2);
    gfx->useProgram(r.depthOutput);
    gfx->setMatrixAt(r.depthOutput, r.depthOsToWs, m_light.box.data());
    gfx->setMatrixAt(r.depthOutput, r.depthVp, faceViewProjection.data());
    drawLightBox(gfx, light);
    r.frontTarget->unbind(gfx);
    gfx->popRenderState();
}

void cDestructionDrawer::drawScene(iModuleInput* input, const Matrix4& faceViewProjection,
                                   const Vector4& /*eye*/) {
    const FaceRect& rect = faceRect(faceViewProjection);
    if (!rect.any) {
        return; // the fisheye never looks here: the face stays cleared
    }
    const cFaceScissor scissor(rect);
    igfxContext* gfx = input->getGfx();
    const ShatterResources& r = shatterResources();

    gfx->useProgramByName(kBackgroundProgram);
    const Matrix4 sphereMatrix = scaleMatrix(kSphereScale, kSphereScale, kSphereScale);
    gfx->setMatrix(kBackgroundProgram, "modelmat", sphereMatrix.data());
    gfx->setMatrix(kBackgroundProgram, "vp", faceViewProjection.data());
    gfx->setTexture(kBackgroundProgram, "bgtex", r.background);
    if (r.sphere != nullptr) {
        r.sphere->draw(gfx);
    }

    const float lightPosition[4] = {light.position.x, light.position.y, light.position.z, 1.0f};
    gfx->useProgram(r.greetsText);
    gfx->setMatrixAt(r.greetsText, r.textVp, faceViewProjection.data());
    gfx->setVectorAt(r.greetsText, r.textLightpos, lightPosition);
    for (int i = 0; i < kGreetingCount; ++i) {
        if (visible[i] == 0) {
            continue;
        }
        const float parms[4] = {one, t[i], 0.0f, 0.0f};
        gfx->setVectorAt(r.greetsText, r.textParms, parms);
        drawGreeting(gfx, i, kMaskLit, [&](const float* node) {
            Matrix4 model;
            std::copy(node, node + 16, model.m);
            gfx->setMatrixAt(r.greetsText, r.textModelmat, model.data());
            gfx->setMatrixAt(r.greetsText, r.textModelmatIT, inverseTranspose(model).data());
        });
    }

    gfx->useProgram(r.greetsTower);
    gfx->setMatrixAt(r.greetsTower, r.towerVp, faceViewProjection.data());
    gfx->setVectorAt(r.greetsTower, r.towerDiffcol, kTowerColour);
    gfx->setVectorAt(r.greetsTower, r.towerLightpos, lightPosition);
    for (int k = 0; k < kTowerCount; ++k) {
        drawTower(gfx, k, kMaskLit, [&](const float* node) {
            Matrix4 model;
            std::copy(node, node + 16, model.m);
            gfx->setMatrixAt(r.greetsTower, r.towerModelmat, model.data());
            gfx->setMatrixAt(r.greetsTower, r.towerModelmatIT, inverseTranspose(model).data());
        });
    }
}

void cDestructionDrawer::captureDepth(iModuleInput* /*input*/) {
    const Texture* depth = shatterResources().backgroundDepth;
    if (depth == nullptr) {
        return;
    }
    gl.glBindTexture(GL_TEXTURE_2D, depth->name);
    gl.glCopyTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT, 0, 0, depth->width, depth->height, 0);
    gl.glBindTexture(GL_TEXTURE_2D, 0);
}

void cDestructionDrawer::drawAfterDepth(iModuleInput* input, const Vector4& /*eye*/,
                                        const Matrix4& faceViewProjection, const Matrix4& faceProjection,
                                        const Matrix4& faceView) {
    const FaceRect& rect = faceRect(faceViewProjection);
    if (!lightPassesOn() || !rect.any) {
        return;
    }
    const cFaceScissor scissor(rect);
    igfxContext* gfx = input->getGfx();
    const ShatterResources& r = shatterResources();
    gfx->pushRenderState();
    RenderState& state = gfx->renderState();
    // The box's far side, drawn whatever lies in front: the program marches from the front depth to
    // whichever is nearer, that far side or the scene, and adds the light it gathers (a screen blend).
    state.cullFace = 1;
    state.cullBack = 0;
    state.frontFaceCcw = 1;
    state.blendSrcColor = kBlendOne;
    state.blendDstColor = kBlendOneMinusSrcColor;
    state.depthWrite = 0;
    state.colorMask = 0xF;
    state.depthFunction = kDepthAlways;

    gfx->useProgramByName(kFogProgram);
    const Matrix4 mvp = faceViewProjection * m_light.box;
    gfx->setMatrix(kFogProgram, "mvp", mvp.data());
    gfx->setTexture(kFogProgram, "bgdepth_tex", r.backgroundDepth);
    gfx->setTexture(kFogProgram, "shadowmap_tex", r.shadowMap);
    gfx->setTexture(kFogProgram, "frontpos_tex", r.frontDepth);
    // Both times come from the frame's clock, so a frame drawn twice at one music time is the same.
    const float time[4] = {static_cast<float>(timeMs), static_cast<float>(timeMs), 0.0f, 0.0f};
    gfx->setVector(kFogProgram, "time_ms", time);
    const Matrix4 projToShadow = m_light.projection * m_light.view * inverse(faceProjection * faceView);
    gfx->setMatrix(kFogProgram, "mat_projtoshadow", projToShadow.data());
    gfx->setMatrix(kFogProgram, "mat_objectToShadowmap", m_light.projection.data());
    const float face = static_cast<float>(cubemapFaceSize());
    const float resolution[4] = {face, face, 1.0f / face, 1.0f / face};
    gfx->setVector(kFogProgram, "resolution", resolution);
    const float fogColor[4] = {volume * 0.57254905f, volume * 0.42745098f, volume, 1.0f};
    gfx->setVector(kFogProgram, "fogColor", fogColor);
    drawLightBox(gfx, light);
    gfx->popRenderState();
}
