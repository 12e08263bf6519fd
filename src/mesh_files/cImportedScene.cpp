// The scene tables and the checks that keep every index in them pointing inside them: parents come
// before children, and a mesh's indices name only its own vertices.
#include "mesh_files/cImportedScene.h"

#include <utility>

const MeshAttribute* SceneMesh::attribute(int32_t kind) const {
    for (const MeshAttribute& a : attributes) {
        if (a.kind == kind) {
            return &a;
        }
    }
    return nullptr;
}

bool SceneChannel::isComplete() const {
    const size_t n = times.size();
    return n > 0 && positions.size() >= 3 * n && scalings.size() >= 3 * n && rotations.size() >= 4 * n;
}

int32_t cImportedScene::addNode(const std::string& name, int32_t parent, const Matrix4& restTransform) {
    const int32_t index = static_cast<int32_t>(m_nodes.size());
    m_nodes.push_back(SceneNode{name, {}});
    m_nodeTransforms.push_back(restTransform);
    m_animationLinks.push_back(-1);
    // Parents before children keeps every walk up the chain finite.
    m_parents.push_back(parent >= 0 && parent < index ? parent : -1);
    m_nodeByName.emplace(name, index);
    return index;
}

int32_t cImportedScene::addMesh(int32_t node, SceneMesh mesh) {
    if (node < 0 || node >= static_cast<int32_t>(m_nodes.size()) || mesh.indices.size() % 3 != 0) {
        return -1;
    }
    const size_t vertices = mesh.vertexCount();
    for (const uint32_t index : mesh.indices) {
        if (index >= vertices) {
            return -1;
        }
    }
    const int32_t index = static_cast<int32_t>(m_meshes.size());
    m_meshes.push_back(std::move(mesh));
    m_nodes[static_cast<size_t>(node)].meshes.push_back(index);
    return index;
}

int32_t cImportedScene::addChannel(SceneChannel channel) {
    const int32_t index = static_cast<int32_t>(m_channels.size());
    const int32_t node = nodeIndex(channel.nodeName);
    if (node >= 0) {
        m_animationLinks[static_cast<size_t>(node)] = index;
    }
    m_channels.push_back(std::move(channel));
    return index;
}

int32_t cImportedScene::nodeIndex(const std::string& name) const {
    const auto found = m_nodeByName.find(name);
    return found == m_nodeByName.end() ? -1 : found->second;
}
