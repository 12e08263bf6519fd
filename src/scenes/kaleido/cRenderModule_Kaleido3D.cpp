// The "kaleido3d" scene: resources, camera, the plain and the kaleidoscope pass. The post chain is in
// kaleidoPost.cpp. Resources live in this copy of the plug-in for the whole run.
#include "scenes/kaleido/cRenderModule_Kaleido3D.h"

#include "contract/iModel.h"
#include "contract/iModuleInput.h"
#include "contract/igfxContext.h"
#include "scenes/common/cGuardedRenderTarget.h"
#include "scenes/common/kaleidoscopeTable.h"
#include "scenes/common/sceneCamera.h"
#include "scenes/common/sceneExports.h"
#include "scenes/common/sceneTracks.h"
#include "scenes/kaleido/kaleidoPost.h"

#include <cmath>

namespace {

const char* const kSceneName = "kaleido3d";
const char* const kRadial = "radial";
const char* const kRadialKal = "radial_kal";

// No mipmaps, clamped, uncompressed, size from the image.
constexpr int32_t kNoMipmaps = 0;
constexpr int32_t kClampToEdge = 2;
constexpr int32_t kUncompressed = 0;
constexpr int32_t kImageSize = 0;

constexpr int kModelCount = 3;

KaleidoPictures g_pictures;
iModel* g_models[kModelCount] = {};

// The eye turns about two axes as "camrot" runs: 7 degrees a unit about a tilted axis, then 11 about y.
Vector4 rotatedEye(const Vector4& eye, float camrot) {
    const float tilted = static_cast<float>(1.0 / std::sqrt(4.67));
    const Matrix4 r1 = axisAngleRotation(1.3f * tilted, 0.3f * tilted, 1.7f * tilted, camrot * 7.0f);
    const Matrix4 r2 = axisAngleRotation(0.0f, 1.0f, 0.0f, camrot * 11.0f);
    return (r2 * r1) * eye;
}

void cullBackFaces(RenderState& state) {
    state.cullFace = 1;
    state.cullBack = 1;
    state.frontFaceCcw = 1;
}

void drawModel(igfxContext* gfx, iModel* model) {
    if (model != nullptr) {
        model->draw(gfx);
    }
}

void plainPass(igfxContext* gfx, SceneCamera& camera, iModel* model, float timeSeconds) {
    cullBackFaces(gfx->renderState());
    gfx->useProgramByName(kRadial);
    const float time[4] = {timeSeconds, timeSeconds, timeSeconds, timeSeconds};
    gfx->setVector(kRadial, "time_s", time);
    gfx->setMatrix(kRadial, "vp", viewProjection(camera).data());
    gfx->setMatrix(kRadial, "modelmat", identityMatrix().data());
    drawModel(gfx, model);
}

// Sixteen copies of the model, each clipped to the mirror cell in kaleidoscope space and carried out
// of it by one entry of the table; mirrored copies flip the winding so they keep their outer faces.
void kaleidoscopePass(igfxContext* gfx, const cSceneTracks& tracks, SceneCamera& camera, iModel* model) {
    gfx->pushRenderState();
    cullBackFaces(gfx->renderState());

    const float offset = tracks("objofs") * 15.0f;
    const float angle = tracks("objrot");
    const Matrix4 objectToKaleido =
        axisAngleRotation(0.33f, 0.29f, 0.43f, angle) * translationMatrix(offset, 0.5f * offset, offset);

    const KaleidoscopeTable& table = kaleidoscopeTable();

    gfx->useProgramByName(kRadialKal);
    gfx->setMatrix(kRadialKal, "vp", viewProjection(camera).data());
    gfx->setVector(kRadialKal, "ks_planeeq0", kKaleidoscopePlanes[0].data());
    gfx->setVector(kRadialKal, "ks_planeeq1", kKaleidoscopePlanes[1].data());
    gfx->setVector(kRadialKal, "ks_planeeq2", kKaleidoscopePlanes[2].data());
    const float mainkick = tracks("mainkick");
    const float mindist = tracks("mindist");
    const float maxdist = tracks("maxdist");
    const float parms[4] = {mainkick, mindist, maxdist, 0.0f};
    gfx->setVector(kRadialKal, "parms", parms);

    gfx->renderState().clipPlanes = 0x7;
    for (int k = 0; k < 16; ++k) {
        gfx->renderState().frontFaceCcw = table.parity[k] != 0 ? 1 : 0;
        gfx->setMatrix(kRadialKal, "o_to_k", objectToKaleido.data());
        gfx->setMatrix(kRadialKal, "k_to_w", table.mirrors[k].data());
        drawModel(gfx, model);
    }
    gfx->popRenderState();
}

} // namespace

int kaleidoModelIndex(float model) {
    // The comparison is false for NaN as well as for negative values.
    if (!(model >= 0.0f)) {
        return 0;
    }
    // Every float at or above 2^23 is already an integer; fmod of it is exact, with no conversion that
    // could overflow. Infinity has no integer part and gives NaN here.
    const double wrapped =
        std::fmod(std::trunc(static_cast<double>(model)), static_cast<double>(kModelCount));
    if (!(wrapped >= 0.0)) {
        return 0;
    }
    return static_cast<int>(wrapped);
}

void cRenderModule_Kaleido3D::init(iModuleInput* input) {
    igfxContext* gfx = input->getGfx();
    gfx->loadProgram(kRadial, "data/shaders/radiallight.vert", "data/shaders/radiallight.frag");
    gfx->loadProgram(kRadialKal, "data/shaders/radiallight_kal.vert", "data/shaders/radiallight_kal.frag");
    gfx->loadProgram("oren_nayar_notex", "data/shaders/oren_nayar_notex.vert",
                     "data/shaders/oren_nayar_notex.frag");
    gfx->loadProgram("blinn_notex", "data/shaders/blinn_notex.vert", "data/shaders/blinn_notex.frag");
    gfx->loadProgram("debugcol", "data/shaders/debugcol.vert", "data/shaders/debugcol.frag");
    // Loaded here too, so its first use in the show compiles nothing mid-frame.
    kaleidoLoadAngelProgram(gfx);

    g_pictures.logo = gfx->loadTexture("data/textures/zet_logo_ana.jpg", kNoMipmaps, kClampToEdge,
                                       kUncompressed, kImageSize);
    g_pictures.eventLogo = gfx->loadTexture("data/textures/zorblit_ana.jpg", kNoMipmaps, kClampToEdge,
                                            kUncompressed, kImageSize);
    g_pictures.stripes =
        gfx->loadTexture("data/textures/bg_stripes.jpg", kNoMipmaps, kClampToEdge, kUncompressed, kImageSize);

    g_models[0] = gfx->addModel("kmodel0", "data/models/sphere_explode2_r10.obj");
    g_models[1] = gfx->addModel("kmodel1", "data/models/quadsphere.obj");
    g_models[2] = gfx->addModel("kmodel2", "data/models/octaframe.obj");
}

void cRenderModule_Kaleido3D::render(iModuleInput* input) {
    igfxContext* gfx = input->getGfx();
    const cSceneTracks tracks(input, kSceneName);
    const float timeSeconds = input->getTimeSeconds();

    SceneCamera camera;
    const Vector4 centre = readPoint(tracks, "camctr_x", "camctr_y", "camctr_z");
    camera.setEye(readPoint(tracks, "campos_x", "campos_y", "campos_z"));
    camera.setCentre(centre);
    camera.setUp(Vector4(0.0f, 1.0f, 0.0f, 1.0f));
    const int32_t* viewport = gfx->getViewport();
    camera.setProjection(tracks("fovy"), static_cast<float>(viewport[2]) / static_cast<float>(viewport[3]),
                         0.1f, 150.0f);

    const float clearits = tracks("clearits");
    gfx->setClearColor(clearits, clearits, clearits, 1.0f);

    cGuardedRenderTarget a = guardedTempTarget(gfx, 1);
    a.rt()->bind(gfx, 3);

    camera.setEye(rotatedEye(camera.eye, tracks("camrot")));

    iModel* model = g_models[kaleidoModelIndex(tracks("model"))];
    if (tracks("version") > 0.5f) {
        kaleidoscopePass(gfx, tracks, camera, model);
    } else {
        plainPass(gfx, camera, model, timeSeconds);
    }
    a.rt()->unbind(gfx);

    kaleidoPostChain(gfx, tracks, timeSeconds, a, g_pictures);
}

FERROLUX_SCENE_EXPORTS(cRenderModule_Kaleido3D);
