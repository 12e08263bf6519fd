// Building and drawing the GPU copy of an imported scene. Buffers are written through mapped
// pointers; a mesh that lacks a kind another mesh has gets zeros there, so every buffer stays aligned
// by vertex.
#include "mesh_files/cGpuMesh.h"

#include "contract/igfxContext.h"
#include "gfx/gl/glTable.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <limits>

namespace {

// Usage index of GL_DYNAMIC_DRAW.
constexpr int32_t kDynamicDraw = 6;

int32_t componentsOfKind(int32_t kind) {
    return kind <= 3 ? 3 : 2;
}

bool isBufferKind(int32_t kind) {
    return kind >= 1 && kind <= 5;
}

// Copies up to `count` floats of source and zero-fills the rest of the destination range.
void writeFloats(float* destination, size_t count, const std::vector<float>* source) {
    const size_t available = source != nullptr ? std::min(count, source->size()) : 0;
    if (available > 0) {
        std::memcpy(destination, source->data(), available * sizeof(float));
    }
    std::fill(destination + available, destination + count, 0.0f);
}

} // namespace

std::unique_ptr<cGpuMesh> cGpuMesh::build(const cImportedScene& scene) {
    size_t totalIndices = 0;
    size_t totalVertices = 0;
    std::vector<int32_t> kinds;
    for (const SceneMesh& mesh : scene.meshes()) {
        totalIndices += mesh.indices.size();
        totalVertices += mesh.vertexCount();
        for (const MeshAttribute& attribute : mesh.attributes) {
            if (isBufferKind(attribute.kind) &&
                std::find(kinds.begin(), kinds.end(), attribute.kind) == kinds.end()) {
                kinds.push_back(attribute.kind);
            }
        }
    }
    std::sort(kinds.begin(), kinds.end());
    // Sizes are 32-bit byte counts (cVBO and glBufferData's GLsizeiptr as the engine passes it).
    constexpr size_t kLargest = static_cast<size_t>(std::numeric_limits<int32_t>::max()) / 4 / 3;
    if (totalIndices > kLargest || totalVertices > kLargest) {
        return nullptr;
    }

    std::unique_ptr<cGpuMesh> gpu(new cGpuMesh());
    gpu->m_indexCount = static_cast<int32_t>(totalIndices);
    gpu->m_kinds = kinds;
    gpu->m_indices = std::make_unique<cVBO>(1);
    gpu->m_indices->setUsage(kDynamicDraw);
    gpu->m_indices->allocate(static_cast<int32_t>(totalIndices));
    gpu->m_positions = std::make_unique<cVBO>(3);
    gpu->m_positions->setUsage(kDynamicDraw);
    gpu->m_positions->allocate(static_cast<int32_t>(totalVertices));
    for (const int32_t kind : kinds) {
        gpu->m_attributes.push_back(std::make_unique<cVBO>(componentsOfKind(kind)));
        gpu->m_attributes.back()->setUsage(kDynamicDraw);
        gpu->m_attributes.back()->allocate(static_cast<int32_t>(totalVertices));
    }

    // A buffer the driver will not map is left unwritten rather than written through null.
    auto* indices = static_cast<uint32_t*>(gpu->m_indices->map());
    auto* positions = static_cast<float*>(gpu->m_positions->map());
    std::vector<float*> attributes;
    for (const auto& buffer : gpu->m_attributes) {
        attributes.push_back(static_cast<float*>(buffer->map()));
    }
    size_t indexOffset = 0;
    size_t vertexOffset = 0;
    for (const SceneMesh& mesh : scene.meshes()) {
        const size_t vertices = mesh.vertexCount();
        gpu->m_ranges.push_back(IndexRange{static_cast<int32_t>(indexOffset),
                                           static_cast<int32_t>(indexOffset + mesh.indices.size())});
        if (indices != nullptr) {
            for (size_t i = 0; i < mesh.indices.size(); ++i) {
                indices[indexOffset + i] = mesh.indices[i] + static_cast<uint32_t>(vertexOffset);
            }
        }
        if (positions != nullptr) {
            writeFloats(positions + vertexOffset * 3, vertices * 3, &mesh.positions);
        }
        for (size_t k = 0; k < kinds.size(); ++k) {
            if (attributes[k] != nullptr) {
                const size_t components = static_cast<size_t>(componentsOfKind(kinds[k]));
                const MeshAttribute* attribute = mesh.attribute(kinds[k]);
                writeFloats(attributes[k] + vertexOffset * components, vertices * components,
                            attribute != nullptr ? &attribute->values : nullptr);
            }
        }
        indexOffset += mesh.indices.size();
        vertexOffset += vertices;
    }
    gpu->m_indices->unmap();
    gpu->m_positions->unmap();
    for (const auto& buffer : gpu->m_attributes) {
        buffer->unmap();
    }
    // Mapping leaves the last buffer bound as the array buffer; the client-memory drawing helpers
    // need none bound.
    gl.glBindBufferARB(GL_ARRAY_BUFFER, 0);
    return gpu;
}

cVBO* cGpuMesh::maskedAttribute(size_t position, uint32_t mask) const {
    const int32_t kind = m_kinds[position];
    const bool bindable =
        kind == kAttributeNormals || kind == kAttributeTexCoords0 || kind == kAttributeTexCoords1;
    return bindable && (mask & (1u << kind)) != 0 ? m_attributes[position].get() : nullptr;
}

void cGpuMesh::bind(igfxContext*, uint32_t mask) {
    m_indices->bindIndices();
    m_positions->bindPositions();
    for (size_t k = 0; k < m_kinds.size(); ++k) {
        if (cVBO* buffer = maskedAttribute(k, mask)) {
            if (m_kinds[k] == kAttributeNormals) {
                buffer->bindNormals();
            } else {
                buffer->bindTexCoords(m_kinds[k] == kAttributeTexCoords0 ? 0 : 1);
            }
        }
    }
    m_bound = true;
}

void cGpuMesh::unbind(igfxContext*, uint32_t mask) {
    m_indices->unbind();
    m_positions->unbind();
    for (size_t k = 0; k < m_kinds.size(); ++k) {
        if (cVBO* buffer = maskedAttribute(k, mask)) {
            buffer->unbind();
        }
    }
    m_bound = false;
}

void cGpuMesh::draw(igfxContext* gfx, int32_t mesh) {
    if (mesh < 0 || static_cast<size_t>(mesh) >= m_ranges.size()) {
        return;
    }
    // Without its index buffer bound the draw would read client memory at a buffer offset. The
    // context's client-memory helpers unbind buffers a scene left bound, so the binding is asked for
    // rather than remembered.
    GLint indexBuffer = 0;
    if (m_bound) {
        gl.glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &indexBuffer);
    }
    if (!m_bound || static_cast<GLuint>(indexBuffer) != m_indices->name()) {
        std::cerr << "## ERRR: cGpuMesh::draw: mesh " << mesh << " drawn while the buffers are not bound"
                  << std::endl;
        return;
    }
    const IndexRange& range = m_ranges[static_cast<size_t>(mesh)];
    gfx->applyRenderState();
    gl.glDrawElements(GL_TRIANGLES, range.end - range.first, GL_UNSIGNED_INT,
                      reinterpret_cast<const void*>(static_cast<uintptr_t>(range.first) * 4));
}
