// The "destruction" scene: twelve greetings shattering on their animation tracks and three towers
// inside a sky sphere, lit by a moving spot light that casts shadows through a volumetric fog, all
// seen through the cube-map fisheye pass and finished with FXAA, levels, radial blur, glow, streaks
// and a colour offset. It calls OpenGL itself, so its init loads this plug-in's GL entry points.
#include "scenes/destruction/cRenderShatter.h"

#include "contract/iModel.h"
#include "contract/iModuleInput.h"
#include "contract/iRenderTarget.h"
#include "contract/igfxContext.h"
#include "contract/textureFormat.h"
#include "report/engineAssert.h"
#include "gfx/gl/glTable.h"
#include "post/post.h"
#include "scenes/common/cubemapFisheye.h"
#include "scenes/common/sceneCamera.h"
#include "scenes/common/sceneGl.h"
#include "scenes/common/sceneTracks.h"
#include "scenes/destruction/cDestructionDrawer.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// The track key prefix, so this scene's tracks read as "destruction#anim_t0" and so on.
constexpr const char* kSceneName = "destruction";
// The width and height, in texels, of the square shadow depth texture.
constexpr int32_t kShadowMapSize = 1024;

// Greetings 2, 3 and 6 stand turned round; the towers stand outside the ring.
constexpr int kTurnedGreetings[] = {2, 3, 6};
// Row k is the world-space translation of tower k; towers get no rotation.
constexpr float kTowerOffsets[kTowerCount][3] = {
    {75.0f, 0.0f, 0.0f}, {-75.0f, 0.0f, 0.0f}, {50.0f, 0.0f, 50.0f}};

// This is set once the placements are written and keeps its value across frames, so placeModels
// runs once; only resetShatterSceneForTests clears it.
bool g_placed = false;
// This limits the non-finite light warning to once, until the test reset clears it.
bool g_warnedLight = false;

NodeMatrix nodeMatrix(const Matrix4& m) {
    NodeMatrix out{};
    // The 16 floats are copied as they lie, so the node matrix keeps the column-major layout.
    std::memcpy(out.data(), m.data(), sizeof(float) * 16);
    return out;
}

void placeModels() {
    for (int i = 0; i < kGreetingCount; ++i) {
        // A linear scan of the three-entry list: greetings 2, 3 and 6 get a 180 degree turn about
        // Y, and the rest get the identity.
        const bool turned = std::find(std::begin(kTurnedGreetings), std::end(kTurnedGreetings), i) !=
                            std::end(kTurnedGreetings);
        setGreetingPlacement(
            i, nodeMatrix(turned ? axisAngleRotation(0.0f, 1.0f, 0.0f, 180.0f) : identityMatrix()));
    }
    for (int k = 0; k < kTowerCount; ++k) {
        setTowerPlacement(
            k, nodeMatrix(translationMatrix(kTowerOffsets[k][0], kTowerOffsets[k][1], kTowerOffsets[k][2])));
    }
    g_placed = true;
}

// A depth texture (pixel format 12, internal format 13), clamped at its edges.
Texture* depthTexture(igfxContext* gfx, int32_t width, int32_t height) {
    return gfx->createTexture2D(width, height, kFormatDepth, kFormatDepth16, kWrapClampToEdge, nullptr);
}

// Three tracks read in order (x, y, z), as a point.
std::string indexedTrack(const char* prefix, int index) {
    // For example, ("anim_t", 3) gives "anim_t3", which trackKey then turns into
    // "destruction#anim_t3".
    return prefix + std::to_string(index);
}

} // namespace

void cRenderShatter::init(iModuleInput* input) {
    igfxContext* gfx = input->getGfx();
    ShatterResources& r = shatterResources();

    // The GL entry points are loaded first, because the shadow map set-up below calls gl directly.
    loadSceneGl();
    createCubemapResources(gfx);
    loadShatterModels(gfx);

    // Each program's uniform indices are looked up right after it loads and kept in
    // ShatterResources, so the drawer sets uniforms by index on every face.
    r.greetsTower =
        gfx->loadProgram("greets_tower", "data/shaders/greets_tower.vert", "data/shaders/greets_tower.frag");
    r.towerVp = gfx->matrixIndex(r.greetsTower, "vp");
    r.towerModelmat = gfx->matrixIndex(r.greetsTower, "modelmat");
    r.towerModelmatIT = gfx->matrixIndex(r.greetsTower, "modelmatIT");
    r.towerDiffcol = gfx->vectorIndex(r.greetsTower, "diffcol");
    r.towerLightpos = gfx->vectorIndex(r.greetsTower, "ws_lightpos");

    r.greetsText =
        gfx->loadProgram("greetstext", "data/shaders/greetstext.vert", "data/shaders/greetstext.frag");
    r.textVp = gfx->matrixIndex(r.greetsText, "vp");
    r.textModelmat = gfx->matrixIndex(r.greetsText, "modelmat");
    r.textModelmatIT = gfx->matrixIndex(r.greetsText, "modelmatIT");
    r.textParms = gfx->vectorIndex(r.greetsText, "parms");
    r.textLightpos = gfx->vectorIndex(r.greetsText, "ws_lightpos");

    r.sphere = gfx->addModel("inv_sphere_r10_vert_uv.obj", "data/models/inv_sphere_r10_vert_uv.obj");
    r.background = gfx->loadTexture("data/textures/bg_purple.png", 1, kWrapClampToEdge, 0, 0);

    // These two programs keep no handle: the drawer reaches them by name through useProgramByName,
    // setMatrix and setVector.
    gfx->loadProgram("bgsphere", "data/shaders/bgsphere.vert", "data/shaders/bgsphere.frag");
    gfx->loadProgram("volshadow_depth", "data/shaders/volume_shadow_depth.vert",
                     "data/shaders/volume_shadow_depth.frag");
    r.depthOutput =
        gfx->loadProgram("depth_output", "data/shaders/depth_output.vert", "data/shaders/depth_output.frag");
    r.depthOsToWs = gfx->matrixIndex(r.depthOutput, "os_to_ws");
    r.depthVp = gfx->matrixIndex(r.depthOutput, "vp");

    // The shadow map compares in the fog's sampler2DShadow lookups.
    r.shadowMap = depthTexture(gfx, kShadowMapSize, kShadowMapSize);
    // Without the texture no shadow target is made, and shadowPass returns early on a null target.
    if (r.shadowMap != nullptr) {
        gl.glBindTexture(GL_TEXTURE_2D, r.shadowMap->name);
        // With compare-to-reference and LEQUAL, each lookup returns 1 where the reference depth is
        // at or before the stored depth, and 0 elsewhere.
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        gl.glTexParameteri(GL_TEXTURE_2D, GL_DEPTH_TEXTURE_MODE, GL_INTENSITY);
        // The 2D binding is cleared so that no later GL work runs with the shadow map still bound.
        gl.glBindTexture(GL_TEXTURE_2D, 0);
        r.shadowTarget = gfx->createRenderTarget(r.shadowMap, false);
    }

    // Elements 2 and 3 of the viewport are its width and height, read once at init. A later
    // viewport change does not resize the front-depth texture.
    const int32_t* viewport = gfx->getViewport();
    r.frontDepth = depthTexture(gfx, viewport[2], viewport[3]);
    if (r.frontDepth != nullptr) {
        r.frontTarget = gfx->createRenderTarget(r.frontDepth, false);
    }
    // The faces' depth, copied after each face's colour pass; as large as a face.
    r.backgroundDepth = depthTexture(gfx, cubemapFaceSize(), cubemapFaceSize());
}

void cRenderShatter::render(iModuleInput* input) {
    igfxContext* gfx = input->getGfx();
    // One reader serves the whole frame, so every track below is read at the same music time, in
    // the order written.
    const cSceneTracks tracks(input, kSceneName);

    // Camera: centre, position turned about the centre by the yaw, up rolled about z.
    SceneCamera camera;
    const Vector4 centre = readPoint(tracks, "camctr_x", "camctr_y", "camctr_z");
    const Vector4 position = readPoint(tracks, "campos_x", "campos_y", "campos_z");
    const float yaw = tracks("camroty");
    const float roll = tracks("camrotz");
    // The offset from centre to position is a direction (w = 0), rotated about Y by the yaw and
    // added back. For example, centre (0,0,0), position (0,0,5) and yaw 90 give eye (5,0,0).
    const Vector4 offset = axisAngleRotation(0.0f, 1.0f, 0.0f, yaw) *
                           Vector4(position.x - centre.x, position.y - centre.y, position.z - centre.z, 0.0f);
    camera.setEye(Vector4(centre.x + offset.x, centre.y + offset.y, centre.z + offset.z, 1.0f));
    camera.setCentre(centre);
    // Up starts as (0,1,0) and is rolled about Z; a roll of 90 gives (-1,0,0).
    camera.setUp(axisAngleRotation(0.0f, 0.0f, 1.0f, roll) * Vector4(0.0f, 1.0f, 0.0f, 0.0f));
    const int32_t* viewport = gfx->getViewport();
    // A viewport height of 0 or below falls back to an aspect of 1 instead of dividing by it.
    const float aspect =
        viewport[3] > 0 ? static_cast<float>(viewport[2]) / static_cast<float>(viewport[3]) : 1.0f;
    camera.setProjection(75.0f, aspect, 1.0f, 1000.0f);

    // The drawer is built fresh on the stack each frame, so no per-frame state carries over
    // between renders.
    cDestructionDrawer drawer;
    drawer.timeMs = tracks.timeMs();
    for (int i = 0; i < kGreetingCount; ++i) {
        // t is capped at 1, but visibility tests the raw value. A raw value of -1 hides the
        // greeting, -0.5 shows it with t = -0.5, and 3 shows it with t = 1.
        const float raw = tracks(indexedTrack("anim_t", i).c_str());
        drawer.t[i] = std::min(raw, 1.0f);
        drawer.visible[i] = raw >= -0.5f ? 1 : 0;
    }
    for (int k = 0; k < kTowerCount; ++k) {
        // Tower times are clamped to 0 to 1 at both ends, for example -2 becomes 0.
        drawer.bg[k] = std::clamp(tracks(indexedTrack("anim_bg", k).c_str()), 0.0f, 1.0f);
    }
    drawer.volume = tracks("vol_lightits");

    // The shatter: a greeting is evaluated only when its time has changed; the towers every frame.
    if (!g_placed) {
        // Placements must be written before the first greeting or tower update.
        placeModels();
    }
    for (int i = 0; i < kGreetingCount; ++i) {
        if (drawer.visible[i] != 0) {
            updateGreeting(i, drawer.t[i]);
        }
    }
    for (int k = 0; k < kTowerCount; ++k) {
        updateTower(k, drawer.bg[k]);
    }

    const float fov = tracks("lfov");
    const Vector4 lightTarget = readPoint(tracks, "lctr_x", "lctr_y", "lctr_z");
    const Vector4 lightPosition = readPoint(tracks, "lpos_x", "lpos_y", "lpos_z");
    // setLight has to come before the warning, lightPassesOn and shadowPass, since all of them
    // read the matrices it computes.
    drawer.setLight(makeLightRecord(fov, lightTarget, lightPosition));
    // The warning fires only when the volume would otherwise have run the light passes, and only
    // the first time.
    if (!drawer.lightMatricesOfFrame().finite && drawer.volume >= kVolumeThreshold && !g_warnedLight) {
        reportWarning(
            "destruction: the light's matrices are not finite (light at its target or straight above "
            "or below it, or a field of view of 0), so no shadow and no fog");
        g_warnedLight = true;
    }
    // The shadow map is drawn once, before the faces, because each face's fog pass samples it.
    if (drawer.lightPassesOn()) {
        drawer.shadowPass(input);
    }

    TempRenderTarget a = gfx->tempRenderTargetScaled(1);
    const float fisheyeness = tracks("fisheyeness");
    // The coverage gets the same camera and fisheyeness as the pass, so the drawer's faceRect
    // limits each face to the part the fisheye samples.
    drawer.coverage.setRays(camera, fisheyeness, viewport[2], viewport[3]);
    // a is handed to the fisheye pass and then read as the input of FXAA.
    cubemapFisheyePass(input, camera, fisheyeness, a, drawer);

    // b is requested only after the fisheye pass, and the check below covers both targets.
    TempRenderTarget b = gfx->tempRenderTargetScaled(1);
    if (a.target == nullptr || b.target == nullptr) {
        return; // the pool has said why
    }
    const float time = input->getTimeSeconds();
    // The post chain ping-pongs: FXAA a to b, levels b to a, radial blur a to b, glow b to a,
    // streaks a to b, colour offset b to a. post_copy then puts out a.
    post_fxaa(gfx, a.target->texture(), b.target, 0.75f);
    const float fadeout = tracks("fadeout");
    // The fadeout track is scaled by 255 into the last field; for example, fadeout 0.5 gives
    // 127.5.
    const levels_params levels = {0.0f, 255.0f, 1.0f, 0.0f, fadeout * 255.0f};
    post_levels(gfx, b.target->texture(), a.target, &levels, time);
    post_radialblur(gfx, a.target->texture(), b.target, time, 0.004861111f);
    const glow_levels glowLevels = {64.0f, 255.0f, 1.5f};
    const glow_weights glowWeights = {0.5f, 0.5f, 0.5f, 0.125f, 0.125f};
    post_glow(gfx, b.target->texture(), a.target, &glowLevels, &glowWeights, time, 0.0f);
    const glow_levels streakLevels = {190.0f, 190.0f, 1.3f};
    const float streakDirection[2] = {1.0f, 0.0f};
    post_streaks_add(gfx, a.target->texture(), b.target, time, &streakLevels, 0.2f, streakDirection);
    post_coloffset(gfx, b.target->texture(), a.target, 5.0f, 1.13f);
    post_copy(gfx, a.target->texture());
}

// This resets the cube-map resources, sets the face size, resets the models and puts the resources
// back to their defaults (handles -1, pointers null). Clearing both flags makes the next render
// place the models again and allows the warning again.
void resetShatterSceneForTests(int32_t faceSize) {
    resetCubemapResourcesForTests();
    setCubemapFaceSize(faceSize);
    resetShatterModelsForTests();
    shatterResources() = ShatterResources{};
    g_placed = false;
    g_warnedLight = false;
}
