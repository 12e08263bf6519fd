// What draws a scene's content for the cube-map fisheye pass: the pass calls these for each face it
// renders. The declaration order of the virtual operations is the slot order. No virtual
// destructor: drawers live on the scene's stack.
#pragma once

#include "scenes/common/sceneMath.h"

class iModuleInput;

class iSceneDrawer {
public:
    // Before the face is bound.
    virtual void prepare(iModuleInput* input, const Matrix4& faceViewProjection) = 0;               // 0
    // With the face bound and cleared, depth test on.
    virtual void drawScene(iModuleInput* input, const Matrix4& faceViewProjection, const Vector4& eye) = 0; // 1
    // Right after drawScene, the face still bound.
    virtual void captureDepth(iModuleInput* input) = 0;                                              // 2
    // In a second binding of the same face.
    virtual void drawAfterDepth(iModuleInput* input, const Vector4& eye, const Matrix4& faceViewProjection,
                                const Matrix4& faceProjection, const Matrix4& faceView) = 0;          // 3

protected:
    ~iSceneDrawer() = default;
};
