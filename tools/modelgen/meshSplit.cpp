/*
 * Breaks a grouped mesh into pieces in three passes. It averages each group's triangle corners
 * into a centre and floors that centre by cellSize into a grid cell. It copies every triangle into
 * the piece of its group's cell, then moves each piece so its bounding-box centre sits at the
 * origin. Cells are std::map keys compared as tuples, which gives the x, y, z order of the result.
 */
#include "meshSplit.h"

#include <cmath>
#include <map>
#include <tuple>

std::vector<MeshPiece> splitIntoPieces(const cGenMesh& mesh, float cellSize) {
    // The centre of each group: the mean of its triangles' corners.
    std::map<int32_t, std::pair<Vec3, int>> sums;
    for (size_t t = 0; t < mesh.triangles().size(); ++t) {
        // A vertex shared by two triangles of one group is added twice, so the centre weighs
        // corners, not distinct vertices.
        auto& [sum, count] = sums[mesh.groups()[t]];
        for (const uint32_t v : mesh.triangles()[t]) {
            sum = sum + mesh.positions()[v];
            ++count;
        }
    }
    using Cell = std::tuple<int, int, int>;
    std::map<int32_t, Cell> cellOfGroup;
    for (const auto& [group, sumCount] : sums) {
        const Vec3 c = sumCount.first * (1.0f / static_cast<float>(sumCount.second));
        // floor keeps negative centres apart: with cellSize 1, x = -0.3 goes to cell -1 and x =
        // 0.3 to cell 0.
        cellOfGroup[group] = Cell{static_cast<int>(std::floor(c.x / cellSize)), static_cast<int>(std::floor(c.y / cellSize)),
                                  static_cast<int>(std::floor(c.z / cellSize))};
    }
    // Triangles into their cell's piece, vertices copied once per piece.
    std::map<Cell, std::pair<cGenMesh, std::map<uint32_t, uint32_t>>> pieces;
    for (size_t t = 0; t < mesh.triangles().size(); ++t) {
        auto& [piece, remap] = pieces[cellOfGroup[mesh.groups()[t]]];
        uint32_t corner[3];
        for (int k = 0; k < 3; ++k) {
            const uint32_t v = mesh.triangles()[t][k];
            const auto found = remap.find(v);
            // remap turns a source index into this piece's index, so a source vertex used by two
            // pieces is copied into both.
            corner[k] = found != remap.end()
                            ? found->second
                            : (remap[v] = piece.addVertex(mesh.positions()[v], mesh.normals()[v], mesh.uvs()[v]));
        }
        piece.addTriangle(corner[0], corner[1], corner[2]);
    }
    std::vector<MeshPiece> out;
    for (auto& [cell, pieceRemap] : pieces) {
        MeshPiece piece{pieceRemap.first.centre(), std::move(pieceRemap.first)};
        piece.mesh.translate(-piece.centre);
        out.push_back(std::move(piece));
    }
    return out;
}
