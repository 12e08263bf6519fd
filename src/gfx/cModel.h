// A model: an indexed triangle mesh from an OBJ file in static GPU buffers, drawn whole or part by
// part (a part is one group's index range). The CPU copies of the vertex arrays go once uploaded;
// the indices and the part list stay, since drawing by parts reads them.
#pragma once

#include "contract/iModel.h"
#include "gfx/gl/cVBO.h"
#include "mesh_files/obj/objMesh.h"

#include <cstdint>
#include <vector>

class cModel final : public iModel {
public:
    // Takes the mesh's arrays and creates the four buffer names; nothing is uploaded yet.
    explicit cModel(ObjMesh&& mesh);
    ~cModel() = default;
    cModel(const cModel&) = delete;
    cModel& operator=(const cModel&) = delete;

    // Fills the buffers, then releases the CPU copies of the vertex arrays.
    void upload();

    void draw(igfxContext* gfx) override;
    void drawParts(igfxContext* gfx, int32_t count, const int32_t* parts) override;
    int32_t partCount() override;
    BoundingBox boundingBox() override { return m_bounds; }
    // Part numbers outside 0 .. partCount() - 1 draw nothing.
    void drawPart(igfxContext* gfx, int32_t part) override;
    void bindBuffers() override;
    void unbindBuffers() override;

    uint8_t flags() const { return m_flags; }
    const std::vector<float>& positions() const { return m_positions; }
    const std::vector<uint32_t>& indices() const { return m_indices; }
    const std::vector<MeshPart>& parts() const { return m_parts; }

private:
    uint8_t m_flags;
    std::vector<float> m_positions;
    std::vector<float> m_normals;
    std::vector<float> m_texcoords;
    std::vector<uint32_t> m_indices;
    std::vector<MeshPart> m_parts;
    cVBO m_positionBuffer{3};
    cVBO m_normalBuffer{3};
    cVBO m_texcoordBuffer{2};
    cVBO m_indexBuffer{1};
    BoundingBox m_bounds;
};
