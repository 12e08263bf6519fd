// One GL buffer object and how it was last bound, so that exactly that binding can be undone. Fixes
// the engine's vertex-attribute locations: position 0, normal 1, texture-coordinate set n at 2 + n.
#pragma once

#include <cstdint>

class cVBO {
public:
    enum BindingKind : int32_t { kNever = 0, kPositions = 1, kNormals = 2, kTexCoords0 = 3, kTexCoords1 = 4, kIndices = 5 };

    explicit cVBO(int32_t componentsPerAttribute);
    // Deletes the GL buffer unless it was released already.
    ~cVBO();
    cVBO(const cVBO&) = delete;
    cVBO& operator=(const cVBO&) = delete;

    // Usage index 0..8: stream/static/dynamic × draw/read/copy.
    void setUsage(int32_t usageIndex);
    // size = elements × components × 4 bytes; a null data pointer allocates without contents.
    void upload(int32_t elementCount, const void* data, uint32_t target);
    void allocate(int32_t vertexCount);

    void bindPositions();
    void bindNormals();
    void bindTexCoords(int32_t set);
    void bindIndices();
    void unbind();

    void* map();
    bool unmap();
    void release();

    int32_t components() const { return m_componentsPerAttribute; }
    int32_t size() const { return m_size; }
    uint32_t name() const { return m_name; }
    uint32_t usage() const { return m_usage; }
    int32_t bindingKind() const { return m_bindingKind; }

private:
    void bindAttribute(int32_t kind, uint32_t location);

    int32_t m_componentsPerAttribute;
    int32_t m_size = 0;
    uint32_t m_name = 0;
    uint32_t m_usage;
    int32_t m_bindingKind = kNever;
};
