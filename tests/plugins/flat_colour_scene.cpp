// A scene for tests of the plug-in loader and the demo driver: it draws one flat colour, read from
// its own tracks "<name>#r", "<name>#g" and "<name>#b", over the whole frame. The scene name comes
// from the build (FERROLUX_TEST_SCENE_NAME), so one source gives several plug-ins.
#include "contract/cRenderModuleBase.h"
#include "contract/iModuleInput.h"
#include "contract/iSync.h"
#include "contract/igfxContext.h"
#include "post/post_common.h"

#include <string>

#define FERROLUX_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

int g_initCalls = 0; // module state: each loaded copy of the plug-in has its own

class cFlatColourScene final : public cRenderModuleBase {
public:
    ~cFlatColourScene() override = default;

    void init(iModuleInput* /*input*/) override { ++g_initCalls; }

    void render(iModuleInput* input) override {
        igfxContext* gfx = input->getGfx();
        iSync* sync = input->getSync();
        const int64_t now = input->getTimeMs();
        const std::string prefix = std::string(name()) + "#";
        const float r = sync->getValue(prefix + "r", now);
        const float g = sync->getValue(prefix + "g", now);
        const float b = sync->getValue(prefix + "b", now);
        // A scissor-free flat fill: clear the colour buffer with the track colour.
        gfx->setClearColor(r, g, b, 1.0f);
        gfx->clear(1);
    }

    void reserved() override {}

    const char* name() override { return FERROLUX_TEST_SCENE_NAME; }
};

} // namespace

FERROLUX_EXPORT cRenderModuleBase* CreateScene() { return new cFlatColourScene; }

FERROLUX_EXPORT void DeleteScene(cRenderModuleBase** scene) {
    if (*scene != nullptr) {
        delete *scene;
    }
    *scene = nullptr;
}

// For the tests only: where this copy keeps its module state.
FERROLUX_EXPORT const void* FerroluxTestModuleState() { return &rnd_cursor; }
FERROLUX_EXPORT int FerroluxTestInitCalls() { return g_initCalls; }
