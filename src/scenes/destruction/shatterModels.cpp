// The destruction scene's greetings and towers: imported scenes, their GPU meshes and node matrices.
#include "scenes/destruction/shatterModels.h"

#include "contract/igfxContext.h"
#include "mesh_files/cGpuMesh.h"
#include "mesh_files/cImportedScene.h"
#include "mesh_files/sceneAnimation.h"
#include "sceneFiles.h"

#include <bit>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace {

// One imported scene with its meshes on the GPU; the tower's is shared by its three instances.
struct LoadedModel {
    // Null until the import succeeds, and left null when it fails; every later use checks it
    // first.
    const cImportedScene* scene = nullptr;
    // Null when the scene's meshes could not be built, which loadModel reports as a failure.
    std::unique_ptr<cGpuMesh> mesh;
};

// One placed instance of a model: its root transform and the world matrix of every node.
struct ModelInstance {
    // Points into g_models once loadShatterModels has run, even when that model failed to load;
    // the draw checks the model's scene and mesh instead.
    LoadedModel* model = nullptr;
    Matrix4 placement = identityTransform();
    // One world matrix per scene node, filled by evaluate; while its size differs from the scene's
    // node count, drawInstance draws nothing.
    std::vector<Matrix4> nodes;
    // The animation time the nodes were evaluated at; NaN until the first evaluation, which no time
    // equals, so the first frame evaluates every visible greeting.
    float evaluatedAt = std::bit_cast<float>(0x7FC00000u);
};

// All of the models' state sits in this one static object, so resetShatterModelsForTests clears it
// with a single assignment.
struct ShatterModels {
    bool loaded = false;
    LoadedModel greetings[kGreetingCount];
    LoadedModel tower;
    ModelInstance greetingInstances[kGreetingCount];
    ModelInstance towerInstances[kTowerCount];
};

ShatterModels g_models;

// The paths are built once, on the first call, and kept for the whole run, so the c_str handed out
// by greetingPath stays valid. The index is not checked here: callers check it with validGreeting.
const std::string& greetingPathString(int greeting) {
    static const std::vector<std::string> paths = [] {
        std::vector<std::string> list;
        for (const scenefiles::Greeting& g : scenefiles::kGreetings) {
            list.push_back(std::string("data/models/Greet_") + g.code + ".DAE");
        }
        return list;
    }();
    return paths[static_cast<size_t>(greeting)];
}

// Fails, with one error line, when the scene is missing or its meshes cannot be built; the two
// failures give different messages.
bool loadModel(igfxContext* gfx, const std::string& path, LoadedModel& model) {
    model.scene = gfx->loadScene(path);
    if (model.scene == nullptr) {
        std::cerr << "## ERRR: destruction: no scene \"" << path << "\"" << std::endl;
        return false;
    }
    model.mesh = cGpuMesh::build(*model.scene);
    if (model.mesh == nullptr) {
        std::cerr << "## ERRR: destruction: the meshes of \"" << path << "\" do not fit in GPU buffers"
                  << std::endl;
        return false;
    }
    return true;
}

// Without a scene this returns early and leaves evaluatedAt unchanged, so the next call with the
// same time tries again.
void evaluate(ModelInstance& instance, float t) {
    if (instance.model == nullptr || instance.model->scene == nullptr) {
        return;
    }
    nodeMatrices(*instance.model->scene, instance.placement, t, instance.nodes);
    instance.evaluatedAt = t;
}

void drawInstance(igfxContext* gfx, const ModelInstance& instance, uint32_t mask,
                  const PieceUniforms& setPiece) {
    const LoadedModel* model = instance.model;
    if (model == nullptr || model->scene == nullptr || model->mesh == nullptr) {
        return;
    }
    const std::vector<SceneNode>& nodes = model->scene->nodes();
    if (instance.nodes.size() != nodes.size()) {
        return; // never evaluated: nothing drawn rather than unset matrices
    }
    model->mesh->bind(gfx, mask);
    // All meshes of a node share that node's matrix, so setPiece runs once per node with meshes,
    // not once per mesh.
    for (size_t node = 0; node < nodes.size(); ++node) {
        if (nodes[node].meshes.empty()) {
            continue;
        }
        setPiece(instance.nodes[node].data());
        for (const int32_t mesh : nodes[node].meshes) {
            model->mesh->draw(gfx, mesh);
        }
    }
    model->mesh->unbind(gfx, mask);
}

bool validGreeting(int greeting) {
    return greeting >= 0 && greeting < kGreetingCount;
}
bool validTower(int instance) {
    return instance >= 0 && instance < kTowerCount;
}

} // namespace

const char* greetingPath(int greeting) {
    // An invalid index gives a static empty string rather than null.
    return validGreeting(greeting) ? greetingPathString(greeting).c_str() : "";
}

bool loadShatterModels(igfxContext* gfx) {
    if (g_models.loaded) {
        return true;
    }
    // Set before loading, so a failed load is never retried: later calls return true even if the
    // first call found a scene missing.
    g_models.loaded = true;
    bool complete = true;
    for (int i = 0; i < kGreetingCount; ++i) {
        // loadModel is called before the && is evaluated, so one failure does not stop the
        // remaining models from loading.
        complete = loadModel(gfx, greetingPathString(i), g_models.greetings[i]) && complete;
        g_models.greetingInstances[i].model = &g_models.greetings[i];
    }
    complete = loadModel(gfx, kTowerPath, g_models.tower) && complete;
    for (ModelInstance& instance : g_models.towerInstances) {
        instance.model = &g_models.tower;
    }
    return complete;
}

void setGreetingPlacement(int greeting, const NodeMatrix& placement) {
    if (validGreeting(greeting)) {
        // The new placement shows only after the next evaluate; for a greeting, that needs
        // updateGreeting with a time it has not just evaluated.
        std::memcpy(g_models.greetingInstances[greeting].placement.data(), placement.data(),
                    sizeof(float) * 16);
    }
}

void setTowerPlacement(int instance, const NodeMatrix& placement) {
    if (validTower(instance)) {
        std::memcpy(g_models.towerInstances[instance].placement.data(), placement.data(), sizeof(float) * 16);
    }
}

bool updateGreeting(int greeting, float t) {
    if (!validGreeting(greeting)) {
        return false;
    }
    ModelInstance& instance = g_models.greetingInstances[greeting];
    // The NaN start compares unequal to every time, so the first call evaluates. For example, t =
    // 1.5 followed by t = 1.5 evaluates once, and the second call returns false.
    if (t == instance.evaluatedAt) {
        return false;
    }
    evaluate(instance, t);
    return true;
}

void updateTower(int instance, float t) {
    if (validTower(instance)) {
        evaluate(g_models.towerInstances[instance], t);
    }
}

void drawGreeting(igfxContext* gfx, int greeting, uint32_t mask, const PieceUniforms& setPiece) {
    if (validGreeting(greeting)) {
        drawInstance(gfx, g_models.greetingInstances[greeting], mask, setPiece);
    }
}

void drawTower(igfxContext* gfx, int instance, uint32_t mask, const PieceUniforms& setPiece) {
    if (validTower(instance)) {
        drawInstance(gfx, g_models.towerInstances[instance], mask, setPiece);
    }
}

void resetShatterModelsForTests() {
    // A fresh ShatterModels frees the GPU meshes through their unique_ptrs, clears loaded and puts
    // every cached time back to NaN.
    g_models = ShatterModels{};
}
