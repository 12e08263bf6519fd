// The indexed triangle mesh an OBJ file becomes, as the model code uploads it, and the one sequence
// that makes it: read, triangulate, build, measure. The model cache and the tool both go through
// loadObjMesh, so what the tool reports is what the show draws.
#pragma once

#include "contract/renderRecords.h"

#include <cstdint>
#include <iostream>
#include <string>
#include <vector>

// Where a group's triangles start in the index list, and the group; the list closes with
// (index count, -1), so n + 1 records describe n parts.
struct MeshPart {
    int32_t firstIndex = 0;
    int32_t group = 0;
};

static_assert(sizeof(MeshPart) == 8);

struct ObjMesh {
    uint8_t flags = 0;
    std::vector<float> positions; // 3 per vertex
    std::vector<float> normals;   // 3 per vertex
    std::vector<float> texcoords; // 2 per vertex, empty without `vt` lines
    std::vector<uint32_t> indices;
    std::vector<MeshPart> parts;
    BoundingBox bounds;
};

// Component-wise minimum and maximum of xyz triples; all zeros when there are none.
BoundingBox boundsOfPositions(const std::vector<float>& positions);

// Loads the file as the model code does. A missing file or an empty path ends the process (the
// loader's fatal exits); everything else in the file is reported on err and read as far as it makes
// sense.
void loadObjMesh(const std::string& path, ObjMesh& mesh, std::ostream& out = std::cout,
                 std::ostream& err = std::cerr);
