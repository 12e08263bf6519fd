// The base of every scene, and the two functions each plug-in exports. The declaration order of the
// virtual operations is the slot order shared with the host.
#pragma once

class iModuleInput;

class cRenderModuleBase {
public:
    virtual ~cRenderModuleBase() = default;              // 0: deleting form frees with the module's own delete
    virtual void init(iModuleInput* input) = 0;          // 1: once, before any render
    virtual void render(iModuleInput* input) = 0;        // 2: one frame at the current music time
    virtual void reserved() = 0;                         // 3: never called; keeps name in slot 4
    virtual const char* name() = 0;                      // 4: static string, also the prefix of the scene's tracks
};

// Plug-in exports (C linkage, resolved by name by the host).
extern "C" {
using CreateSceneFunction = cRenderModuleBase* (*)();
using DeleteSceneFunction = void (*)(cRenderModuleBase** scene);
}

// Names the host resolves.
constexpr const char* kCreateSceneExport = "CreateScene";
constexpr const char* kDeleteSceneExport = "DeleteScene";
