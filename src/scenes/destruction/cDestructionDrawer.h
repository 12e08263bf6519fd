// What the destruction scene draws for each cube-map face: the light frustum's front depth (prepare),
// the background sphere with the lit greetings and towers (drawScene), a copy of the face's depth
// (captureDepth) and the volumetric fog ray-marched through the light's frustum (drawAfterDepth).
// Also the shadow pass, drawn once a frame before the faces. Lives on the scene's stack.
#pragma once

#include "scenes/common/iSceneDrawer.h"
#include "scenes/destruction/fisheyeCoverage.h"
#include "scenes/destruction/shatterLight.h"
#include "scenes/destruction/shatterModels.h"

#include <cstdint>

class iModel;
class iRenderTarget;
struct Texture;

// The light passes run only for a volumetric strength of at least 2^-23.
constexpr float kVolumeThreshold = 1.1920929e-7f;

// The scene's module-level resources, made by init in this order: programs with their uniform
// indices, the sphere and its picture, the shadow map, the front-depth target and the background
// depth texture.
struct ShatterResources {
    int32_t greetsTower = -1;
    int32_t towerVp = -1, towerModelmat = -1, towerModelmatIT = -1, towerDiffcol = -1, towerLightpos = -1;
    int32_t greetsText = -1;
    int32_t textVp = -1, textModelmat = -1, textModelmatIT = -1, textParms = -1, textLightpos = -1;
    iModel* sphere = nullptr;
    Texture* background = nullptr;
    int32_t depthOutput = -1;
    int32_t depthOsToWs = -1, depthVp = -1;
    Texture* shadowMap = nullptr;
    iRenderTarget* shadowTarget = nullptr;
    Texture* frontDepth = nullptr;
    iRenderTarget* frontTarget = nullptr;
    Texture* backgroundDepth = nullptr;
};

ShatterResources& shatterResources();

class cDestructionDrawer final : public iSceneDrawer {
public:
    void prepare(iModuleInput* input, const Matrix4& faceViewProjection) override;
    void drawScene(iModuleInput* input, const Matrix4& faceViewProjection, const Vector4& eye) override;
    void captureDepth(iModuleInput* input) override;
    void drawAfterDepth(iModuleInput* input, const Vector4& eye, const Matrix4& faceViewProjection,
                        const Matrix4& faceProjection, const Matrix4& faceView) override;

    // The greetings and towers from the light's view into the shadow map.
    void shadowPass(iModuleInput* input);

    // Sets the light and works out its matrices; a light whose matrices are not finite switches the
    // shadow pass and the fog off for the frame.
    void setLight(const LightRecord& record);
    // The light passes run this frame: strength above the threshold and finite light matrices.
    bool lightPassesOn() const { return volume >= kVolumeThreshold && m_light.finite; }
    const LightMatrices& lightMatricesOfFrame() const { return m_light; }

    float t[kGreetingCount] = {}; // animation times, at most 1
    float bg[kTowerCount] = {};   // tower animation times, 0 ... 1
    uint8_t visible[kGreetingCount] = {};
    LightRecord light;
    float one = 1.0f;    // first component of "parms"
    float volume = 0.0f; // volumetric light strength
    int64_t timeMs = 0;  // the frame's music time, for the fog's noise
    // The parts of the faces the fisheye samples; without rays every face is drawn whole.
    cFisheyeCoverage coverage;

private:
    // The covered rectangle of the face with this view-projection (worked out once per face).
    const FaceRect& faceRect(const Matrix4& faceViewProjection);

    LightMatrices m_light;
    Matrix4 m_rectFor;
    FaceRect m_rect;
};
