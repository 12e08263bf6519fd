// The meshes of an imported scene in GPU buffers: one index buffer, one position buffer and one
// buffer per attribute kind any mesh has, all meshes concatenated, so a scene binds once and draws
// each mesh as a range of the index buffer.
#pragma once

#include "gfx/gl/cVBO.h"
#include "mesh_files/cImportedScene.h"

#include <cstdint>
#include <memory>
#include <vector>

class igfxContext;

class cGpuMesh {
public:
    struct IndexRange {
        int32_t first = 0;
        int32_t end = 0;
    };

    // Creates, sizes and fills the buffers (dynamic-draw usage). Null when a buffer would be larger than
    // a GL size can say.
    static std::unique_ptr<cGpuMesh> build(const cImportedScene& scene);

    // Index and position buffers, then the present kinds whose mask bit (1 << kind) is set: normals at
    // attribute 1, texture-coordinate sets 0 and 1 at attributes 2 and 3.
    void bind(igfxContext* gfx, uint32_t mask);
    void unbind(igfxContext* gfx, uint32_t mask);
    // Applies the pending render state and draws the mesh's index range; an unknown mesh draws nothing,
    // and so does a mesh whose index buffer is not bound (never bound, unbound, or unbound since by
    // a client-memory drawing helper), with a log line. The buffers are deleted with the mesh.
    void draw(igfxContext* gfx, int32_t mesh);

    int32_t indexCount() const { return m_indexCount; }
    const std::vector<int32_t>& kinds() const { return m_kinds; }
    const std::vector<IndexRange>& ranges() const { return m_ranges; }
    bool isBound() const { return m_bound; }

private:
    cGpuMesh() = default;
    // The buffer of a present kind, bound or unbound by this mask; null otherwise.
    cVBO* maskedAttribute(size_t position, uint32_t mask) const;

    int32_t m_indexCount = 0;
    std::unique_ptr<cVBO> m_indices;
    std::unique_ptr<cVBO> m_positions;
    std::vector<int32_t> m_kinds;
    std::vector<std::unique_ptr<cVBO>> m_attributes; // one per entry of m_kinds
    std::vector<IndexRange> m_ranges;
    bool m_bound = false;
};
