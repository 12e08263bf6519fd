// Fuzz target: any bytes as an OBJ file, taken through everything the model code and the loader's
// other users do with it. The built mesh must index only its own vertices and its parts must tile
// the index list; anything else traps.
#include "mesh_files/obj/cObjLoader.h"

#include <cmath>
#include <cstdint>
#include <sstream>
#include <string_view>

namespace {

void check(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::ostringstream log;

    cObjLoader loader(log, log);
    loader.parse(text);
    loader.triangulate();
    ObjMesh mesh;
    loader.build(mesh);
    const size_t vertices = mesh.positions.size() / 3;
    check(mesh.positions.size() % 3 == 0 && mesh.normals.size() == mesh.positions.size());
    check(mesh.texcoords.empty() || mesh.texcoords.size() == vertices * 2);
    check(mesh.indices.size() % 3 == 0);
    for (const uint32_t index : mesh.indices) {
        check(index < vertices);
    }
    for (const float n : mesh.normals) {
        check(std::isfinite(n));
    }
    check(mesh.parts.size() >= 2 &&
          mesh.parts.back().firstIndex == static_cast<int32_t>(mesh.indices.size()));
    for (size_t i = 1; i < mesh.parts.size(); ++i) {
        check(mesh.parts[i - 1].firstIndex <= mesh.parts[i].firstIndex);
    }

    cObjLoader unified(log, log);
    unified.parse(text);
    unified.triangulate();
    unified.unify_indices();
    check(unified.normals().size() / 3 == unified.positions().size() / 4);
    return 0;
}
