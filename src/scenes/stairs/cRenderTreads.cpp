// The "collidostairs" scene: a camera spinning and rolling inside a tunnel of scrolling stairs,
// rendered into a cube map by the stairs drawer and unrolled as a fisheye, then god rays, radial blur
// and glow, drawn over the frame with an alpha-tested copy. It calls OpenGL itself (the cube-map
// pass), so its init loads this plug-in's GL entry points and makes the cube-map resources.
#include "scenes/stairs/cRenderTreads.h"

#include "contract/iModuleInput.h"
#include "contract/iRenderTarget.h"
#include "contract/igfxContext.h"
#include "contract/textureFormat.h"
#include "post/post.h"
#include "scenes/common/cubemapFisheye.h"
#include "scenes/common/sceneCamera.h"
#include "scenes/common/sceneExports.h"
#include "scenes/common/sceneGl.h"
#include "scenes/common/sceneTracks.h"
#include "scenes/stairs/cStairsDrawer.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr const char* kSceneName = "collidostairs";
constexpr const char* kFinalProgram = "post_passthrough_alphatest";

struct ProgramFiles {
    const char* name;
    const char* vertex;
    const char* fragment;
};

const ProgramFiles kPrograms[] = {
    {"stairs_repeat", "data/shaders/stairs_repeat.vert", "data/shaders/stairs_repeat.frag"},
    {"stairs_box", "data/shaders/stairs_box.vert", "data/shaders/stairs_box.frag"},
    {"stairs_light", "data/shaders/stairs_light.vert", "data/shaders/stairs_light.frag"},
    {kFinalProgram, "data/shaders/post_passthrough_alphatest.vert",
     "data/shaders/post_passthrough_alphatest.frag"},
};

iModel* addModel(igfxContext* gfx, const char* file) {
    return gfx->addModel(file, std::string("data/models/") + file);
}

Texture* loadLightTexture(igfxContext* gfx, const char* path) {
    // Mipmapped, clamped to the edge, uncompressed, dimensions from the image.
    return gfx->loadTexture(path, 1, kWrapClampToEdge, 0, 0);
}

// Eye spun about Y by quarter turns, up rolled by half turns; 125 degrees, near 1, far 256.
void buildCamera(const cSceneTracks& tracks, igfxContext* gfx, SceneCamera& camera) {
    const float centreY = tracks("camctr_y");
    const float centreZ = tracks("camctr_z");
    const float eyeY = tracks("campos_y");
    const float eyeZ = tracks("campos_z");
    camera.setCentre(Vector4(0.0f, centreY, centreZ, 1.0f));
    const Matrix4 spin = axisAngleRotation(0.0f, 1.0f, 0.0f, tracks("camspin") * 90.0f);
    Vector4 eye = spin * Vector4(0.0f, eyeY, eyeZ, 1.0f);
    camera.setEye(eye);
    const float roll = tracks("camrot") * 3.1415927f;
    camera.setUp(Vector4(std::sin(roll), std::cos(roll), 0.0f, 0.0f));
    const int32_t* viewport = gfx->getViewport();
    const float aspect =
        viewport[3] != 0 ? static_cast<float>(viewport[2]) / static_cast<float>(viewport[3]) : 1.0f;
    camera.setProjection(125.0f, aspect, 1.0f, 256.0f);
}

} // namespace

void cRenderTreads::init(iModuleInput* input) {
    // The cube-map pass calls GL through this plug-in's own table: empty until loaded here.
    loadSceneGl();
    igfxContext* gfx = input->getGfx();
    for (const ProgramFiles& program : kPrograms) {
        gfx->loadProgram(program.name, program.vertex, program.fragment);
    }
    StairsModule& module = stairsModule();
    module.stairs = addModel(gfx, "kolidostairs.obj");
    module.box = addModel(gfx, "kolidostairs_box.obj");
    module.light = addModel(gfx, "kolidostairs_light.obj");
    module.textWhite = addModel(gfx, "kolidostairs_textWhite.obj");
    module.textBlack = addModel(gfx, "kolidostairs_textBlack.obj");
    module.boxLight = loadLightTexture(gfx, "data/textures/box_light.png");
    module.stairLight = loadLightTexture(gfx, "data/textures/stair_light.png");
    // Made now, during loading: on the first frame they would stall the show.
    createCubemapResources(gfx);
}

void cRenderTreads::render(iModuleInput* input) {
    igfxContext* gfx = input->getGfx();
    const cSceneTracks tracks(input, kSceneName);
    const float time = input->getTimeSeconds();

    SceneCamera camera;
    buildCamera(tracks, gfx, camera);
    StairsModule& module = stairsModule();
    module.stepCount = stairStepCount(tracks("steps"));
    module.stepSpacing = tracks("offset");
    module.phase = -tracks("phase");

    cStairsDrawer drawer;
    drawer.boxScaleX = tracks("box_scale_x");
    drawer.boxScaleY = tracks("box_scale_y");
    drawer.stairScale = tracks("scale");
    drawer.stairRotation = tracks("rotation");
    drawer.positionLeft = tracks("position_left");
    drawer.positionRight = tracks("position_right");
    drawer.positionBottom = tracks("position_bottom");
    drawer.positionTop = tracks("position_top");
    drawer.mainkick = tracks("mainkick");
    drawer.fogDistance = tracks("fogdist");
    drawer.light[0] = tracks("light_0");
    drawer.light[1] = tracks("light_1");
    drawer.light[2] = tracks("light_2");
    drawer.light[3] = tracks("light_3");
    drawer.maskMode = tracks("usemask") < 0.5f ? 1 : 0;

    TempRenderTarget a = gfx->tempRenderTargetScaled(1);
    cubemapFisheyePass(input, camera, tracks("viewwidth"), a, drawer);
    TempRenderTarget b = gfx->tempRenderTargetScaled(1);
    if (a.target == nullptr || b.target == nullptr) {
        return; // the pool has said why
    }
    if (drawer.maskMode == 0) {
        post_fxaa(gfx, a.target->texture(), b.target, 0.75f);
        post_godrays(gfx, b.target->texture(), a.target, time, tracks("godrays"));
    }
    post_radialblur(gfx, a.target->texture(), b.target, time, std::clamp(tracks("radialdist"), 0.0f, 1.0f));
    const glow_levels glowLevels = {64.0f, 255.0f, 1.0f};
    const glow_weights glowWeights = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
    post_glow(gfx, b.target->texture(), a.target, &glowLevels, &glowWeights, time, 0.25f);

    // Over the frame: ONE, SRC_ALPHA lets what lies below show where the scene is see-through.
    gfx->pushRenderState();
    post_set_state(gfx);
    setBlendFactors(gfx->renderState(), kBlendOne, kBlendSrcAlpha, kBlendOne, kBlendOne);
    gfx->pushRenderState();
    gfx->useProgramByName(kFinalProgram);
    gfx->setTexture(kFinalProgram, "tex0", a.target->texture());
    gfx->drawFullscreenQuad();
    gfx->popRenderState();
    gfx->popRenderState();
    gfx->releaseTempRenderTarget(b);
    gfx->releaseTempRenderTarget(a);
}

FERROLUX_SCENE_EXPORTS(cRenderTreads);
