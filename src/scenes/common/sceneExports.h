// The two functions every scene plug-in exports, written by one macro from the scene class:
//
//     FERROLUX_SCENE_EXPORTS(cRenderGlow)
//
// CreateScene allocates the scene with this module's new (null when that fails) and does nothing
// else. DeleteScene checks its argument ("(scene) " for a null pointer to the scene pointer,
// "(*scene) " for a null scene pointer), destroys the scene with this module's delete and nulls the
// caller's pointer. Everything else in a plug-in is hidden.
#pragma once

#include "contract/cRenderModuleBase.h"
#include "report/engineAssert.h"

#include <new>
#include <type_traits>

inline void deleteSceneChecked(cRenderModuleBase** scene) {
    if (scene == nullptr) {
        reportAssertion("(scene) ");
        return;
    }
    if (*scene == nullptr) {
        reportAssertion("(*scene) ");
    } else {
        delete *scene;
    }
    *scene = nullptr;
}

#define FERROLUX_PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))

#define FERROLUX_SCENE_EXPORTS(SceneClass)                                                                   \
    static_assert(std::is_base_of_v<cRenderModuleBase, SceneClass>, "a scene derives from cRenderModuleBase"); \
    FERROLUX_PLUGIN_EXPORT cRenderModuleBase* CreateScene() { return new (std::nothrow) SceneClass(); }       \
    FERROLUX_PLUGIN_EXPORT void DeleteScene(cRenderModuleBase** scene) { deleteSceneChecked(scene); }         \
    static_assert(std::is_same_v<decltype(&CreateScene), CreateSceneFunction>);                             \
    static_assert(std::is_same_v<decltype(&DeleteScene), DeleteSceneFunction>)
