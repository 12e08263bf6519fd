// The attractor's background: the imported tubes scene ("bg_tubes.dae") in a GPU mesh, its nodes
// animated by a normalised time and drawn in one flat colour with "debugcol". Kept apart from the
// scene's own matrices: the import works with its own matrix type.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <vector>

class cGpuMesh;
class cImportedScene;
class igfxContext;

class cTubesBackground {
public:
    cTubesBackground();
    ~cTubesBackground();
    cTubesBackground(const cTubesBackground&) = delete;
    cTubesBackground& operator=(const cTubesBackground&) = delete;

    // The context's imported scene for the path and its GPU mesh; false (nothing to draw) when the
    // context has no scene for it or the mesh cannot be built.
    bool load(igfxContext* gfx, const char* path);
    bool loaded() const { return m_scene != nullptr && m_mesh != nullptr; }

    // World matrices of every node at the normalised animation time, under the root matrix
    // (16 floats, column-major).
    void evaluate(const float* root, float animationTime);
    // With "debugcol" selected: checks the tables, binds the mesh with every attribute, and draws
    // each mesh of each node with "mvp" = viewProjection * the node's world matrix.
    void draw(igfxContext* gfx, const float* viewProjection);

    size_t nodeCount() const;

private:
    cImportedScene* m_scene = nullptr; // owned by the context's scene cache
    std::unique_ptr<cGpuMesh> m_mesh;
    std::vector<std::array<float, 16>> m_world; // one per node, from the last evaluate
};
