// A scene imported from a model file, flattened into tables: nodes in depth-first pre-order with their
// parents, rest transforms and animation links; one mesh record per (node, mesh) use; and the node
// animations resampled onto merged, normalised key times. Scenes read it; only the importer (or a
// test) fills it, through the add operations that keep the tables in step.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

// 4 x 4 floats in column-major order (OpenGL's convention): element (row r, column c) at [c * 4 + r].
using Matrix4 = std::array<float, 16>;

// Vertex-attribute kinds of a mesh; a kind k is selected by the mask bit 1 << k.
enum AttributeKind : int32_t {
    kAttributePositions = 0,
    kAttributeNormals = 1,
    kAttributeTexCoords0 = 4,
    kAttributeTexCoords1 = 5,
};

struct SceneNode {
    std::string name;
    std::vector<int32_t> meshes; // indices into the mesh table
};

struct MeshAttribute {
    int32_t kind = 0;
    std::vector<float> values; // 3 per vertex for normals, 2 for texture coordinates
};

struct SceneMesh {
    std::vector<uint32_t> indices; // 3 per triangle, local to this mesh's vertices
    std::vector<float> positions;  // 3 per vertex
    std::vector<MeshAttribute> attributes;
    uint32_t materialIndex = 0;

    size_t vertexCount() const { return positions.size() / 3; }
    // The attribute of that kind, or null.
    const MeshAttribute* attribute(int32_t kind) const;
};

struct SceneChannel {
    std::string nodeName;
    std::vector<float> times;     // ascending, distinct, normalised to 0..1
    std::vector<float> positions; // 3 per time
    std::vector<float> scalings;  // 3 per time
    std::vector<float> rotations; // unit quaternions x, y, z, w per time

    size_t sampleCount() const { return times.size(); }
    // True when every array holds its values for every time (and there is at least one).
    bool isComplete() const;
};

class cImportedScene {
public:
    // Appends a node with no meshes and no animation; returns its index. The parent must come
    // earlier (pre-order); anything else makes the node a root.
    int32_t addNode(const std::string& name, int32_t parent, const Matrix4& restTransform);
    // Appends a mesh record used by the node and returns its index; -1 (nothing added) for an unknown
    // node or a mesh whose indices are not whole triangles of its own vertices.
    int32_t addMesh(int32_t node, SceneMesh mesh);
    // Appends a channel; the first node of its name (if any) is driven by it from now on.
    int32_t addChannel(SceneChannel channel);

    const std::vector<SceneNode>& nodes() const { return m_nodes; }
    const std::vector<Matrix4>& nodeTransforms() const { return m_nodeTransforms; }
    const std::vector<int32_t>& animationLinks() const { return m_animationLinks; }
    const std::vector<int32_t>& parents() const { return m_parents; }
    const std::vector<SceneMesh>& meshes() const { return m_meshes; }
    const std::vector<SceneChannel>& channels() const { return m_channels; }
    // The first node of that name, or -1.
    int32_t nodeIndex(const std::string& name) const;

private:
    std::vector<SceneNode> m_nodes;
    std::vector<Matrix4> m_nodeTransforms;
    std::vector<int32_t> m_animationLinks;
    std::vector<int32_t> m_parents;
    std::vector<SceneMesh> m_meshes;
    std::vector<SceneChannel> m_channels;
    std::unordered_map<std::string, int32_t> m_nodeByName;
};
