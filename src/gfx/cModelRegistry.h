// The graphics context's models by name (OBJ files, uploaded once and never replaced) and imported
// scenes by path (imported again when the file's time changes). Both live until the context goes;
// GL buffers are not deleted, the process ends right after.
#pragma once

#include "contract/iModel.h"
#include "gfx/cModel.h"
#include "mesh_files/cImportedScene.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class cModelRegistry {
public:
    // Loads, uploads and registers an OBJ model unless the name is taken; a path that is not an OBJ
    // file registers the name with no model. Returns model(name).
    iModel* addModel(const std::string& name, const std::string& path);
    // The registered model; an unknown name is entered with none and null is returned.
    iModel* model(const std::string& name);
    // The scene of the path, imported unless the file is unchanged since the last import. A file that
    // cannot be imported ends the process.
    cImportedScene* loadScene(const std::string& path);

private:
    struct SceneEntry {
        int64_t modificationTime = 0;
        cImportedScene* scene = nullptr;
    };

    std::unordered_map<std::string, iModel*> m_models;
    std::vector<std::unique_ptr<cModel>> m_ownedModels;
    std::unordered_map<std::string, SceneEntry> m_scenes;
    // Every scene ever imported, replaced ones included: a plug-in may still hold one.
    std::vector<std::unique_ptr<cImportedScene>> m_ownedScenes;
};
