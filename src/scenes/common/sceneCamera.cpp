// The look-at camera.
#include "scenes/common/sceneCamera.h"

#include "report/engineAssert.h"

#include <cmath>

// Returns the cached view while viewValid is set, and otherwise checks the inputs, rebuilds the
// view and sets the flag. A caller that writes eye, centre or up directly must call markStale
// first, or it gets the old matrix.
const Matrix4& lookAt(SceneCamera& camera) {
    if (camera.viewValid) {
        return camera.view;
    }
    // There is one message per component, picked by the loop counter, so each NaN component raises
    // its own assertion. Checking carries on after every report.
    static const char* const kEyeNan[3] = {"(!vmx_isnan(&_eye[0])) ", "(!vmx_isnan(&_eye[1])) ",
                                           "(!vmx_isnan(&_eye[2])) "};
    static const char* const kCentreNan[3] = {"(!vmx_isnan(&_ctr[0])) ", "(!vmx_isnan(&_ctr[1])) ",
                                              "(!vmx_isnan(&_ctr[2])) "};
    static const char* const kUpNan[3] = {"(!vmx_isnan(&_up[0])) ", "(!vmx_isnan(&_up[1])) ",
                                          "(!vmx_isnan(&_up[2])) "};
    for (int i = 0; i < 3; ++i) {
        if (std::isnan(camera.eye[i])) {
            reportAssertion(kEyeNan[i]);
        }
        if (std::isnan(camera.centre[i])) {
            reportAssertion(kCentreNan[i]);
        }
        if (std::isnan(camera.up[i])) {
            reportAssertion(kUpNan[i]);
        }
    }
    // This is an exact float comparison: only an identical eye and centre warn, and any nonzero
    // separation passes.
    if (camera.eye.x == camera.centre.x && camera.eye.y == camera.centre.y && camera.eye.z == camera.centre.z) {
        reportWarning("lookat: eye == ctr");
    }
    camera.view = lookAtMatrix(camera.eye, camera.centre, camera.up);
    camera.viewValid = 1;
    return camera.view;
}

const Matrix4& viewProjection(SceneCamera& camera) {
    if (camera.viewProjectionValid) {
        return camera.viewProjection;
    }
    // The projection has its own flag, so it is reused while only the view is stale. markStale,
    // however, clears all three flags together.
    if (!camera.projectionValid) {
        camera.projection = perspective(camera.fovy, camera.aspect, camera.zNear, camera.zFar);
        camera.projectionValid = 1;
    }
    // The projection goes on the left so that the view acts first on a column vector. lookAt may
    // itself rebuild the view inside this call.
    camera.viewProjection = camera.projection * lookAt(camera);
    camera.viewProjectionValid = 1;
    return camera.viewProjection;
}
