// Model and scene registries with the log lines the show's authors know from the console. Scenes
// that are replaced stay owned here, since a plug-in may still hold the record it was given.
#include "gfx/cModelRegistry.h"

#include "host/fileHelpers.h"
#include "mesh_files/sceneImport.h"

#include <iostream>
#include <utility>

iModel* cModelRegistry::addModel(const std::string& name, const std::string& path) {
    if (m_models.find(name) != m_models.end()) {
        std::cerr << "# already inserted model " << name << "\n";
        return model(name);
    }
    const std::string extension = extensionOf(path);
    if (extension != "obj" && extension != ".obj") {
        return model(name);
    }
    ObjMesh mesh;
    loadObjMesh(path, mesh);
    auto created = std::make_unique<cModel>(std::move(mesh));
    std::cerr << "uploading " << path << "... ";
    created->upload();
    m_models[name] = created.get();
    m_ownedModels.push_back(std::move(created));
    std::cerr << "done\n";
    return model(name);
}

iModel* cModelRegistry::model(const std::string& name) {
    return m_models.emplace(name, nullptr).first->second;
}

cImportedScene* cModelRegistry::loadScene(const std::string& path) {
    const int64_t time = fileModificationTime(path);
    const auto found = m_scenes.find(path);
    if (found != m_scenes.end() && found->second.modificationTime == time) {
        std::cerr << "# scene already loaded \"" << path << "\"\n";
        return found->second.scene;
    }
    std::unique_ptr<cImportedScene> scene = importScene(path);
    if (scene == nullptr) {
        return nullptr;
    }
    cImportedScene* imported = scene.get();
    m_ownedScenes.push_back(std::move(scene));
    m_scenes[path] = SceneEntry{time, imported};
    return imported;
}
