// What the "collidostairs" scene draws into each cube-map face: the lit box, the two texts and four
// walls of stair steps with their light strips. The plug-in's resources and this frame's stair
// parameters (count, spacing, phase) are module-level; the drawer holds the rest of the frame's track
// values and is built on the stack each frame.
#pragma once

#include "scenes/common/iSceneDrawer.h"
#include "scenes/common/sceneMath.h"

#include <cstdint>
#include <vector>

class iModel;
class igfxContext;
struct Texture;

// The largest step count per wall: 8 draws a step per face, so this bounds a face at 2048 draws.
constexpr int32_t kMaxStairSteps = 256;

// Loaded by the scene's init; the stair parameters are written every frame from the tracks.
struct StairsModule {
    iModel* stairs = nullptr;
    iModel* box = nullptr;
    iModel* light = nullptr;
    iModel* textWhite = nullptr;
    iModel* textBlack = nullptr;
    Texture* boxLight = nullptr;
    Texture* stairLight = nullptr;
    int32_t stepCount = 0;
    float stepSpacing = 0.0f;
    float phase = 0.0f; // the negated "phase" track
};

StairsModule& stairsModule();

// The step count from the "steps" track: its integer part; NaN and negative values give 0, and
// counts above kMaxStairSteps (however large, infinity included) give kMaxStairSteps with one warning
// line the first time.
int32_t stairStepCount(float steps);

// Where step i of n lies along a wall: u = (i + phase) / n wrapped to 0..1, times the wall's length
// n * spacing, less one spacing. Equal to ((i + phase) * spacing) / (n * spacing) when the spacing is
// not 0, and still defined (all steps at 0) when it is.
float stairStepPosition(int32_t i, int32_t n, float spacing, float phase);

class cStairsDrawer final : public iSceneDrawer {
public:
    void prepare(iModuleInput*, const Matrix4&) override {}
    void drawScene(iModuleInput* input, const Matrix4& faceViewProjection, const Vector4& eye) override;
    void captureDepth(iModuleInput*) override {}
    void drawAfterDepth(iModuleInput*, const Vector4&, const Matrix4&, const Matrix4&,
                        const Matrix4&) override {}

    float mainkick = 0.0f;
    float boxScaleX = 0.0f;
    float boxScaleY = 0.0f;
    float stairScale = 0.0f;
    float stairRotation = 0.0f; // degrees about X
    float positionLeft = 0.0f;
    float positionRight = 0.0f;
    float positionBottom = 0.0f;
    float positionTop = 0.0f;
    float light[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float fogDistance = 0.0f;
    uint8_t maskMode = 0; // "usemask" below 0.5: no box, no text, stairs replace rather than blend

private:
    // A step's model matrix and its inverse transpose: the same for every face, so made once a frame.
    struct Step {
        Matrix4 model;
        Matrix4 normal;
    };

    void placeSteps();
    void drawBox(igfxContext* gfx, const Matrix4& vp, const Vector4& eye, float time);
    void drawTexts(igfxContext* gfx, const Matrix4& vp);
    void drawWalls(igfxContext* gfx, const Matrix4& vp, const Vector4& eye);

    std::vector<Step> m_steps; // wall by wall, step by step
    bool m_placed = false;
};
