// Upload, binding and drawing of a model. Attribute locations follow cVBO: position 0, normal 1,
// texture coordinate 2.
#include "gfx/cModel.h"

#include "contract/igfxContext.h"
#include "gfx/gl/glTable.h"
#include "mesh_files/obj/cObjLoader.h"

#include <cstdint>
#include <utility>

namespace {

const void* byteOffset(int32_t firstIndex) {
    return reinterpret_cast<const void*>(static_cast<uintptr_t>(firstIndex) * sizeof(uint32_t));
}

} // namespace

cModel::cModel(ObjMesh&& mesh)
    : m_flags(mesh.flags), m_positions(std::move(mesh.positions)), m_normals(std::move(mesh.normals)),
      m_texcoords(std::move(mesh.texcoords)), m_indices(std::move(mesh.indices)),
      m_parts(std::move(mesh.parts)), m_bounds(mesh.bounds) {}

void cModel::upload() {
    m_positionBuffer.upload(static_cast<int32_t>(m_positions.size() / 3), m_positions.data(),
                            GL_ARRAY_BUFFER);
    m_normalBuffer.upload(static_cast<int32_t>(m_normals.size() / 3), m_normals.data(), GL_ARRAY_BUFFER);
    m_texcoordBuffer.upload(static_cast<int32_t>(m_texcoords.size() / 2),
                            m_texcoords.empty() ? nullptr : m_texcoords.data(), GL_ARRAY_BUFFER);
    m_indexBuffer.upload(static_cast<int32_t>(m_indices.size()), m_indices.data(), GL_ELEMENT_ARRAY_BUFFER);
    // One zero float each remains, with the rest of the storage given back.
    m_positions = std::vector<float>(1, 0.0f);
    m_normals = std::vector<float>(1, 0.0f);
    m_texcoords = std::vector<float>(1, 0.0f);
}

void cModel::bindBuffers() {
    m_positionBuffer.bindPositions();
    if ((m_flags & cObjLoader::kHasNormals) != 0) {
        m_normalBuffer.bindNormals();
    }
    if ((m_flags & cObjLoader::kHasTexCoords) != 0) {
        m_texcoordBuffer.bindTexCoords(0);
    }
    m_indexBuffer.bindIndices();
}

void cModel::unbindBuffers() {
    m_positionBuffer.unbind();
    m_indexBuffer.unbind();
    if ((m_flags & cObjLoader::kHasTexCoords) != 0) {
        m_texcoordBuffer.unbind();
    }
    if ((m_flags & cObjLoader::kHasNormals) != 0) {
        m_normalBuffer.unbind();
    }
}

void cModel::draw(igfxContext* gfx) {
    gfx->applyRenderState();
    bindBuffers();
    if ((m_flags & cObjLoader::kHasMaterials) == 0) {
        gl.glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(m_indices.size()), GL_UNSIGNED_INT, nullptr);
    } else {
        const int32_t parts = partCount();
        for (int32_t part = 0; part < parts; ++part) {
            drawPart(gfx, part);
        }
    }
    unbindBuffers();
}

void cModel::drawParts(igfxContext* gfx, int32_t count, const int32_t* parts) {
    gfx->applyRenderState();
    bindBuffers();
    for (int32_t i = 0; parts != nullptr && i < count; ++i) {
        drawPart(gfx, parts[i]);
    }
    unbindBuffers();
}

int32_t cModel::partCount() {
    return m_parts.empty() ? 0 : static_cast<int32_t>(m_parts.size()) - 1;
}

void cModel::drawPart(igfxContext* gfx, int32_t part) {
    if (part < 0 || part >= partCount()) {
        return;
    }
    const int32_t first = m_parts[static_cast<size_t>(part)].firstIndex;
    const int32_t end = m_parts[static_cast<size_t>(part) + 1].firstIndex;
    if (first < 0 || end < first || static_cast<size_t>(end) > m_indices.size()) {
        return;
    }
    gfx->applyRenderState();
    gl.glDrawElements(GL_TRIANGLES, end - first, GL_UNSIGNED_INT, byteOffset(first));
}
