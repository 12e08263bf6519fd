// The "attractor" scene: one frame streams a batch of attractor points into the ring, draws the tubes
// into A, sharpens them into B, adds the points sixteen times through the kaleidoscope over them and
// runs the post chain back and forth between A and B. It calls OpenGL itself for the point buffer, so
// its init loads this plug-in's GL entry points first.
#include "scenes/attractor/cRenderSwirl.h"

#include "contract/iModuleInput.h"
#include "contract/iRenderTarget.h"
#include "contract/igfxContext.h"
#include "gfx/gl/glTable.h"
#include "post/post.h"
#include "scenes/attractor/cAttractorSystem.h"
#include "scenes/attractor/cTubesBackground.h"
#include "scenes/common/cGuardedRenderTarget.h"
#include "scenes/common/kaleidoscopeTable.h"
#include "scenes/common/sceneCamera.h"
#include "scenes/common/sceneGl.h"
#include "scenes/common/sceneMath.h"
#include "scenes/common/sceneTracks.h"

#include <memory>

namespace {

constexpr const char* kPointProgram = "kaleido3d_point";
constexpr const char* kTubesProgram = "debugcol";
constexpr const char* kTubesScene = "data/models/bg_tubes.dae";
// The float 0.001 widened, as the jitter of every frame after the first.
constexpr double kSteadyJitter = static_cast<double>(0.001f);
constexpr float kViolet[3] = {121.0f / 255.0f, 85.0f / 255.0f, 255.0f / 255.0f};
constexpr uint16_t kAdditiveBlend = 0x1111;
constexpr uint8_t kKaleidoscopeClipPlanes = 0x7;

std::unique_ptr<cAttractorSystem> g_system;
std::unique_ptr<cTubesBackground> g_tubes;

SceneCamera frameCamera(igfxContext* gfx, const cSceneTracks& track) {
    SceneCamera camera;
    const Vector4 centre = readPoint(track, "camctr_x", "camctr_y", "camctr_z");
    camera.setCentre(centre);
    camera.setEye(readPointTurnedAboutY(track, "campos_x", "campos_y", "campos_z", "camrot"));
    camera.setUp(Vector4(0.0f, 1.0f, 0.0f, 1.0f));
    const int32_t* viewport = gfx->getViewport();
    const float aspect = viewport[3] > 0 ? static_cast<float>(viewport[2]) / static_cast<float>(viewport[3]) : 1.0f;
    camera.setProjection(75.0f, aspect, 0.1f, 100.0f);
    return camera;
}

void drawTubes(igfxContext* gfx, const cSceneTracks& track, const Matrix4& viewProj) {
    const float animation = track("tubes_anim");
    const Matrix4 root = axisAngleRotation(1.0f, 0.0f, 0.0f, 90.0f);
    if (g_tubes != nullptr) {
        g_tubes->evaluate(root.data(), animation);
    }
    const float h = (1.4f - track("mainkick")) * 0.125f;
    gfx->useProgramByName(kTubesProgram);
    const float colour[4] = {h * kViolet[0], h * kViolet[1], h * kViolet[2], 1.0f};
    gfx->setVector(kTubesProgram, "debug_color", colour);
    if (g_tubes != nullptr) {
        g_tubes->draw(gfx, viewProj.data());
    }
}

void drawPoints(iModuleInput* input, const cSceneTracks& track, const Matrix4& viewProj, float alpha, float time) {
    igfxContext* gfx = input->getGfx();
    // The clip planes go on before the push, so the pop leaves them on; they are cleared after it.
    gfx->renderState().clipPlanes |= kKaleidoscopeClipPlanes;
    gfx->pushRenderState();
    RenderState& state = gfx->renderState();
    setBlendWord(state, kAdditiveBlend);
    state.depthFunction = kDepthAlways;
    state.depthWrite = 0;

    const float offset = track("objofs");
    const float rotation = track("objrot");
    const float planePosition = track("itspos");
    const float planeStrength = track("itsits");
    const float mainRotation = track("mainrot");
    const Matrix4 objectToKaleidoscope =
        axisAngleRotation(0.33f, 0.29f, 0.43f, rotation) * translationMatrix(offset, 0.5f * offset, offset);

    gfx->useProgramByName(kPointProgram);
    gfx->setMatrix(kPointProgram, "vp", viewProj.data());
    gfx->setVector(kPointProgram, "ks_planeeq0", kKaleidoscopePlanes[0].data());
    gfx->setVector(kPointProgram, "ks_planeeq1", kKaleidoscopePlanes[1].data());
    gfx->setVector(kPointProgram, "ks_planeeq2", kKaleidoscopePlanes[2].data());
    const float plane[4] = {0.0f, 0.0f, 1.0f, planePosition};
    gfx->setVector(kPointProgram, "ws_its_plane", plane);
    const float planeGlow[4] = {planeStrength, 0.0f, 0.0f, 0.0f};
    gfx->setVector(kPointProgram, "plane_its", planeGlow);
    const float diffuse[4] = {kViolet[0], kViolet[1], kViolet[2], alpha};
    gfx->setVector(kPointProgram, "diffcol", diffuse);
    const float times[4] = {time, time, time, time};
    gfx->setVector(kPointProgram, "time_s", times);

    // Smoothed points are drawn as small antialiased discs: on a software rasteriser that costs
    // several times the whole frame, and the cloud reads crisper from single pixels.
    const bool pointSmooth = gl.glIsEnabled(GL_POINT_SMOOTH) == GL_TRUE;
    gl.glDisable(GL_POINT_SMOOTH);
    const KaleidoscopeTable& table = kaleidoscopeTable();
    const Matrix4 spin = axisAngleRotation(0.0f, 0.0f, 1.0f, mainRotation);
    for (int k = 0; k < 16; ++k) {
        gfx->renderState().frontFaceCcw = table.parity[k] != 0 ? 1 : 0;
        gfx->setMatrix(kPointProgram, "o_to_k", objectToKaleidoscope.data());
        const Matrix4 kaleidoscopeToWorld = spin * table.mirrors[k];
        gfx->setMatrix(kPointProgram, "k_to_w", kaleidoscopeToWorld.data());
        if (g_system != nullptr) {
            g_system->draw(gfx);
        }
    }
    if (pointSmooth) {
        gl.glEnable(GL_POINT_SMOOTH);
    }
    gfx->popRenderState();
    // The post programs write no clip distances: planes left enabled would clip them by undefined values.
    gfx->renderState().clipPlanes &= static_cast<uint8_t>(~kKaleidoscopeClipPlanes);
}

} // namespace

cAttractorSystem* swirlAttractorSystem() { return g_system.get(); }
cTubesBackground* swirlTubes() { return g_tubes.get(); }

void cRenderSwirl::init(iModuleInput* input) {
    loadSceneGl();
    igfxContext* gfx = input->getGfx();
    gfx->loadProgram(kPointProgram, "data/shaders/kaleido3d_point.vert", "data/shaders/kaleido3d_point.frag");
    gfx->loadProgram(kTubesProgram, "data/shaders/debugcol.vert", "data/shaders/debugcol.frag");
    g_tubes = std::make_unique<cTubesBackground>();
    g_tubes->load(gfx, kTubesScene);
    g_system = std::make_unique<cAttractorSystem>();
}

void cRenderSwirl::render(iModuleInput* input) {
    igfxContext* gfx = input->getGfx();
    const cSceneTracks track(input, name());
    const float time = input->getTimeSeconds();

    // 1. Camera, parameters, the frame's batch of points; the first frame ran with the initial jitter.
    SceneCamera camera = frameCamera(gfx, track);
    const float p0 = track("p0");
    const float p1 = track("p1");
    const float p2 = track("p2");
    const float p3 = track("p3");
    if (g_system != nullptr) {
        g_system->setParameters(p0, p1, p2, p3);
        g_system->update();
        g_system->calculator().setJitter(kSteadyJitter);
    }
    const Matrix4 viewProj = viewProjection(camera);
    const float alpha = 0.1f * track("alpha") + 0.1f * track("alphaadd");

    // 2. The tubes into A.
    cGuardedRenderTarget a = guardedTempTarget(gfx);
    if (a.rt() == nullptr) {
        return; // reported by the guard; nothing can be drawn this frame
    }
    a.rt()->bind(gfx, 3);
    drawTubes(gfx, track, viewProj);
    a.rt()->unbind(gfx);

    // 3. Sharpened tubes into B, the points added over them.
    cGuardedRenderTarget b = guardedTempTarget(gfx);
    if (b.rt() == nullptr) {
        return;
    }
    post_sharpen(gfx, a.texture(), b.rt(), 0.2f, 0.0f, 1.0f, time, 1, 0.0f);
    b.rt()->bind(gfx, 0);
    drawPoints(input, track, viewProj, alpha, time);
    b.rt()->unbind(gfx);

    // 4. Post chain.
    post_fxaa(gfx, b.texture(), a.rt(), 0.75f);
    post_modulate_rnd(gfx, a.texture(), b.rt(), 0.5f, time);
    const glow_levels glowLevels = {190.0f, 255.0f, 1.3f};
    const glow_weights glowWeights = {1.0f, 1.0f, 2.0f, 2.0f, 2.0f};
    post_glow(gfx, b.texture(), a.rt(), &glowLevels, &glowWeights, time, 2.0f);
    const glow_levels streakLevels = {230.0f, 255.0f, 1.0f};
    const float streakDirection[2] = {0.0f, 1.0f};
    post_streaks_add(gfx, a.texture(), b.rt(), time, &streakLevels, 0.7f, streakDirection);
    const float glitch = track("scrdist");
    post_digiglitch2(gfx, b.texture(), a.rt(), time, glitch);
    post_copy(gfx, a.texture());
    b.release();
    a.release();
}
