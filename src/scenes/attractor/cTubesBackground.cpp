// The tubes background of the attractor scene.
#include "scenes/attractor/cTubesBackground.h"

#include "contract/igfxContext.h"
#include "report/engineAssert.h"
#include "mesh_files/cGpuMesh.h"
#include "mesh_files/cImportedScene.h"
#include "mesh_files/sceneAnimation.h"

#include <algorithm>

namespace {
// Every bit set, so bind and unbind in draw cover every vertex attribute the mesh has.
constexpr uint32_t kAllAttributes = 0xFFFFFFFFu;
constexpr const char* kProgram = "debugcol";

// Copies exactly 16 floats in their given order, so the caller must supply at least 16; no
// transpose is done.
Matrix4 matrixFrom(const float* values) {
    Matrix4 m{};
    std::copy(values, values + 16, m.begin());
    return m;
}
} // namespace

cTubesBackground::cTubesBackground() = default;
cTubesBackground::~cTubesBackground() = default;

// A scene found but a mesh that fails to build leaves m_scene set and loaded() false, so draw
// still does nothing.
bool cTubesBackground::load(igfxContext* gfx, const char* path) {
    m_scene = gfx->loadScene(path);
    if (m_scene == nullptr) {
        return false;
    }
    m_mesh = cGpuMesh::build(*m_scene);
    return m_mesh != nullptr;
}

size_t cTubesBackground::nodeCount() const { return m_scene != nullptr ? m_scene->nodes().size() : 0; }

// With no scene the world table is emptied; otherwise m_world is handed to nodeMatrices as the
// output for this time.
void cTubesBackground::evaluate(const float* root, float animationTime) {
    if (m_scene == nullptr) {
        m_world.clear();
        return;
    }
    nodeMatrices(*m_scene, matrixFrom(root), animationTime, m_world);
}

void cTubesBackground::draw(igfxContext* gfx, const float* viewProjection) {
    if (!loaded()) {
        return;
    }
    const std::vector<SceneNode>& nodes = m_scene->nodes();
    if (nodes.size() != m_scene->nodeTransforms().size()) {
        reportAssertion("(scenedata->models.size() == scenedata->models_transforms.size()) ");
    }
    // m_world only changes in evaluate, so drawing before any evaluate reports here and then draws
    // no node.
    if (nodes.size() != m_world.size()) {
        reportAssertion("(scenedata->models.size() == frame_os_to_ws.size()) ");
    }
    const Matrix4 vp = matrixFrom(viewProjection);
    m_mesh->bind(gfx, kAllAttributes);
    // Drawing goes on after a failed check, but never past the matrices there are.
    const size_t drawable = std::min(nodes.size(), m_world.size());
    for (size_t node = 0; node < drawable; ++node) {
        const Matrix4 mvp = multiply(vp, m_world[node]);
        for (const int32_t mesh : nodes[node].meshes) {
            // Set again for each mesh of the node, with the same mvp each time.
            gfx->setMatrix(kProgram, "mvp", mvp.data());
            // The report does not skip the draw: a negative index still goes to the mesh.
            if (mesh < 0) {
                reportAssertion("(mdl.surfindices.at( i ) >= 0) ");
            }
            m_mesh->draw(gfx, mesh);
        }
    }
    m_mesh->unbind(gfx, kAllAttributes);
}
