// The "raymarch" scene. It draws only through the graphics context and the post library: one
// full-screen ray-marching pass in one of two variants, then sharpen, FXAA, optional streaks, glow
// and colour offset, and the result copied into whatever target was bound when render began.
#include "scenes/raymarch/cRenderGlow.h"

#include "contract/iModuleInput.h"
#include "contract/iRenderTarget.h"
#include "post/post.h"
#include "post/post_effects.h"
#include "scenes/common/sceneExports.h"
#include "scenes/common/sceneMath.h"
#include "scenes/common/sceneTracks.h"

namespace {

const char* const kScene = "raymarch";
const char* const kVariant1 = "raymarch01";
const char* const kVariant2 = "raymarch02";

// Colour ONE, ONE_MINUS_SRC_ALPHA; alpha ONE, ONE: premultiplied colour over the target.
void setPremultipliedBlend(RenderState& state) {
    state.blendSrcColor = kBlendOne;
    state.blendDstColor = kBlendOneMinusSrcAlpha;
    state.blendSrcAlpha = kBlendOne;
    state.blendDstAlpha = kBlendOne;
}

bool isVariant2(float sceneVersion) { return sceneVersion >= 0.5f; }

// Draws the ray-marched picture of the frame into `out`, through a scratch target of the same size.
void rayMarchPass(iModuleInput* input, const cSceneTracks& track, PostTarget& out) {
    igfxContext* gfx = input->getGfx();

    // Tracks are read one statement at a time: their order is part of the scene's contract, and the
    // arguments of one call may be evaluated in any order.
    const Vector4 centre = readPoint(track, "camctr_x", "camctr_y", "camctr_z");
    // The camera position sent to the programs: campos turned about the world Y axis by camrot degrees.
    const Vector4 eye = readPointTurnedAboutY(track, "campos_x", "campos_y", "campos_z", "camrot");

    const float syncTime = track("synctime_s");
    const float glowIntensity = track("glowintensity");
    const float globeLow = track("globelo");
    const float topGlow = track("topglow");
    const float topGlowPos = track("topglowpos");
    const float mainDistOfs = track("main_distofs");
    const float sceneVersion = track("sceneversion");

    const char* program = kVariant1;
    Vector4 parms2;
    Vector4 parms3;
    if (!isVariant2(sceneVersion)) {
        const float isectSize = track("isect_siz");
        const float middleOfs = track("middle_ofs");
        const float bottomCutoff = track("bot_cutoff");
        parms2 = Vector4(isectSize, glowIntensity, mainDistOfs, middleOfs);
        parms3 = Vector4(bottomCutoff, 0.0f, 0.0f, 0.0f);
    } else {
        program = kVariant2;
        const float logoAnim = track("logoanim");
        const float logoDepth = track("logodepth");
        const float volumeRotation = track("volrot");
        const float volumeSize = track("volsiz");
        const float aspectLerp = track("aspectlerp");
        const float circleScale = track("circlescale");
        parms2 = Vector4(aspectLerp, glowIntensity, mainDistOfs, circleScale);
        parms3 = Vector4(logoAnim, logoDepth, volumeRotation, volumeSize);
    }
    gfx->useProgramByName(program);

    const Vector4 time(syncTime, input->getTimeSeconds(), 0.0f, 1.0f);
    const Vector4 parms(globeLow, topGlow, topGlowPos, 0.0f);
    gfx->setVector(program, "time_s", time.data());
    gfx->setVector(program, "parms", parms.data());
    gfx->setVector(program, "camctr", centre.data());
    gfx->setVector(program, "campos", eye.data());
    gfx->setVector(program, "parms2", parms2.data());
    gfx->setVector(program, "parms3", parms3.data());

    TempRenderTarget scratch = gfx->tempRenderTargetScaled(1);
    const Texture* scratchTexture = scratch.target->texture();
    const int32_t zero = 0;
    const int32_t width = scratchTexture->width;
    const int32_t height = scratchTexture->height;

    gfx->pushRenderState();
    setPremultipliedBlend(gfx->renderState());
    gfx->setClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    scratch.target->bind(gfx, 3);
    gfx->setViewport(zero, zero, width, height);
    gfx->drawFullscreenQuad();
    gfx->setViewport(zero, zero, width, height);
    scratch.target->unbind(gfx);
    gfx->popRenderState();

    out->bind(gfx, 3);
    // The scratch target is the size of out, so the whole of it is used.
    post_passthrough_uvclamp(gfx, scratchTexture, 1.0f, 1.0f);
    out->unbind(gfx);
}

} // namespace

void cRenderGlow::init(iModuleInput* input) {
    igfxContext* gfx = input->getGfx();
    gfx->loadProgram(kVariant1, "data/shaders/raymarch01.vert", "data/shaders/raymarch01.frag");
    gfx->loadProgram(kVariant2, "data/shaders/raymarch02.vert", "data/shaders/raymarch02.frag");
}

void cRenderGlow::render(iModuleInput* input) {
    igfxContext* gfx = input->getGfx();
    const cSceneTracks track(input, kScene);
    const float seconds = input->getTimeSeconds();
    setPremultipliedBlend(gfx->renderState());

    TempRenderTarget a = gfx->tempRenderTargetScaled(1);
    rayMarchPass(input, track, a.target);
    TempRenderTarget b = gfx->tempRenderTargetScaled(1);

    const float sharpMono = track("sharp_mono");
    const float sharpenIterations = track("sharpenits");
    // Compared in double precision: a track value of 0.01 is stored as the float just below 0.01 and
    // so counts as "not above".
    const bool mono = static_cast<double>(sharpMono) > 0.01;
    if (mono) {
        post_sharpen(gfx, a.target->texture(), b.target, sharpenIterations, 0.05f, 0.9f, seconds, 0, sharpMono);
    } else {
        const float grain = isVariant2(track("sceneversion")) ? 0.025f : 0.0125f;
        post_sharpen(gfx, a.target->texture(), b.target, sharpenIterations, grain, 1.0f, seconds, 1, 0.0f);
    }

    post_fxaa(gfx, b.target->texture(), a.target, 0.75f);

    TempRenderTarget c = gfx->tempRenderTargetScaled(1);
    const float streakOpacity = track("streakits");
    if (streakOpacity > 0.0f) {
        static const glow_levels kStreakLevels = {240.0f, 255.0f, 1.3f};
        static const float kStreakDirection[2] = {1.0f, 0.0f};
        static const float kNoHslChange[3] = {0.0f, 0.0f, 0.0f};
        post_streaks(gfx, a.target->texture(), b.target, seconds, &kStreakLevels, kStreakDirection);
        post_hsl(gfx, b.target->texture(), c.target, kNoHslChange);
        post_sharpen(gfx, c.target->texture(), b.target, 1.0f, 0.0125f, 0.8f, seconds, 0, 0.0f);
        post_comp(gfx, b.target->texture(), a.target->texture(), c.target, comp_add_dither, streakOpacity, 1.0f);
    } else {
        post_copy_to(gfx, a.target->texture(), c.target);
    }

    const Texture* result = nullptr;
    if (mono) {
        const float glowWeight = track("glowits");
        static const glow_levels kGlowLevels = {64.0f, 255.0f, 1.3f};
        const glow_weights weights = {glowWeight, glowWeight, glowWeight, glowWeight, glowWeight};
        post_glow(gfx, c.target->texture(), a.target, &kGlowLevels, &weights, seconds, 0.0f);
        post_coloffset(gfx, a.target->texture(), b.target, 5.0f, 2.0f);
        result = b.target->texture();
    } else {
        static const glow_levels kFixedGlowLevels = {220.0f, 255.0f, 2.0f};
        static const glow_weights kFixedGlowWeights = {0.0f, 0.0f, 0.0f, 0.0f, 1.0f};
        post_glow(gfx, c.target->texture(), a.target, &kFixedGlowLevels, &kFixedGlowWeights, seconds, 0.0f);
        result = a.target->texture();
    }
    post_copy(gfx, result);
}

FERROLUX_SCENE_EXPORTS(cRenderGlow);
