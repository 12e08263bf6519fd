// Breaking a mesh into pieces: groups stay whole, and the groups whose centres fall into the same
// cell of a grid become one piece. Each piece comes back with its vertices moved so that its own
// centre is the origin, and that centre, so it can be placed (and spun) by a node.
#pragma once

#include "genMesh.h"

#include <vector>

struct MeshPiece {
    Vec3 centre;
    cGenMesh mesh;
};

// Pieces in a stable order (by cell: x, then y, then z); cellSize > 0.
std::vector<MeshPiece> splitIntoPieces(const cGenMesh& mesh, float cellSize);
