// A scene for tests of plug-ins that call OpenGL themselves: init loads this plug-in's own GL entry
// points, render fills the left half of the viewport with the colour of its tracks "gldirect#r",
// "gldirect#g" and "gldirect#b" by direct calls through that table (no graphics context involved).
#include "contract/cRenderModuleBase.h"
#include "contract/iModuleInput.h"
#include "contract/igfxContext.h"
#include "gfx/gl/glTable.h"
#include "scenes/common/sceneExports.h"
#include "scenes/common/sceneGl.h"
#include "scenes/common/sceneTracks.h"

namespace {

class cGlDirectScene final : public cRenderModuleBase {
public:
    void init(iModuleInput* /*input*/) override { loadSceneGl(); }

    void render(iModuleInput* input) override {
        const cSceneTracks track(input, name());
        GLint viewport[4] = {0, 0, 0, 0};
        gl.glGetIntegerv(GL_VIEWPORT, viewport);
        gl.glEnable(GL_SCISSOR_TEST);
        gl.glScissor(viewport[0], viewport[1], viewport[2] / 2, viewport[3]);
        gl.glClearColor(track("r"), track("g"), track("b"), 1.0f);
        gl.glClear(GL_COLOR_BUFFER_BIT);
        gl.glDisable(GL_SCISSOR_TEST);
    }

    void reserved() override {}

    const char* name() override { return "gldirect"; }
};

} // namespace

FERROLUX_SCENE_EXPORTS(cGlDirectScene);

// For the tests only: whether this copy's GL table was loaded.
FERROLUX_PLUGIN_EXPORT bool FerroluxTestGlLoaded() { return sceneGlLoaded(); }
