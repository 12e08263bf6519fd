// A scene for tests of the plug-in loader and the demo driver: it draws one flat colour, read from
// its own tracks "<name>#r", "<name>#g" and "<name>#b", over the whole frame. The scene name comes
// from the build (FERROLUX_TEST_SCENE_NAME), so one source gives several plug-ins.
#include "contract/cRenderModuleBase.h"
#include "contract/iModuleInput.h"
#include "contract/igfxContext.h"
#include "post/post_common.h"
#include "scenes/common/kaleidoscopeTable.h"
#include "scenes/common/sceneExports.h"
#include "scenes/common/sceneTracks.h"

#include <string>

namespace {

int g_initCalls = 0; // module state: each loaded copy of the plug-in has its own

class cFlatColourScene final : public cRenderModuleBase {
public:
    ~cFlatColourScene() override = default;

    void init(iModuleInput* /*input*/) override { ++g_initCalls; }

    void render(iModuleInput* input) override {
        igfxContext* gfx = input->getGfx();
        const cSceneTracks track(input, name());
        const float r = track("r");
        const float g = track("g");
        const float b = track("b");
        // A scissor-free flat fill: clear the colour buffer with the track colour.
        gfx->setClearColor(r, g, b, 1.0f);
        gfx->clear(1);
    }

    void reserved() override {}

    const char* name() override { return FERROLUX_TEST_SCENE_NAME; }
};

} // namespace

FERROLUX_SCENE_EXPORTS(cFlatColourScene);

// For the tests only: where this copy keeps its module state (the post library's random cursor and
// the scene helpers' kaleidoscope table and break-on-assert flag).
FERROLUX_PLUGIN_EXPORT const void* FerroluxTestModuleState() { return &rnd_cursor; }
FERROLUX_PLUGIN_EXPORT const void* FerroluxTestKaleidoscopeTable() { return &kaleidoscopeTable(); }
FERROLUX_PLUGIN_EXPORT void FerroluxTestSetBreakOnAssert(bool enabled) { setBreakOnAssert(enabled); }
FERROLUX_PLUGIN_EXPORT bool FerroluxTestBreakOnAssert() { return breakOnAssert(); }
FERROLUX_PLUGIN_EXPORT int FerroluxTestInitCalls() { return g_initCalls; }
