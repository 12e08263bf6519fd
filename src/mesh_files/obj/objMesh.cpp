// The model code's sequence over the OBJ loader, and the bounds of the result. The bounds cover the
// vertices the triangles use, not every position the file lists.
#include "mesh_files/obj/objMesh.h"

#include "mesh_files/obj/cObjLoader.h"

#include <algorithm>

BoundingBox boundsOfPositions(const std::vector<float>& positions) {
    BoundingBox box;
    if (positions.size() < 3) {
        return box;
    }
    box.minX = box.maxX = positions[0];
    box.minY = box.maxY = positions[1];
    box.minZ = box.maxZ = positions[2];
    for (size_t i = 3; i + 3 <= positions.size(); i += 3) {
        box.minX = std::min(box.minX, positions[i]);
        box.minY = std::min(box.minY, positions[i + 1]);
        box.minZ = std::min(box.minZ, positions[i + 2]);
        box.maxX = std::max(box.maxX, positions[i]);
        box.maxY = std::max(box.maxY, positions[i + 1]);
        box.maxZ = std::max(box.maxZ, positions[i + 2]);
    }
    return box;
}

void loadObjMesh(const std::string& path, ObjMesh& mesh, std::ostream& out, std::ostream& err) {
    cObjLoader loader(out, err);
    loader.load_file(path);
    loader.triangulate();
    loader.build(mesh);
    mesh.bounds = boundsOfPositions(mesh.positions);
}
