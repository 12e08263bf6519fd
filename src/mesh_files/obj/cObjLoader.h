// Wavefront OBJ reader: positions, texture coordinates, normals and polygon faces in groups, fan
// triangulation, smooth normals for files without them, and the build of one indexed mesh whose
// vertices are the distinct (position, normal, texture coordinate) combinations the faces use.
#pragma once

#include "mesh_files/obj/iMeshLoader.h"
#include "mesh_files/obj/objMesh.h"

#include <cstddef>
#include <cstdint>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

class cObjLoader final : public iMeshLoader, public iMeshLoader_data {
public:
    // The first token of a line. The ids are fixed; the names of ids 4 and 5 appear in the log.
    enum Token : int32_t {
        TOK_V = 0,
        TOK_VT = 1,
        TOK_VN = 2,
        TOK_VP = 3,
        TOK_P = 4,
        TOK_L = 5,
        TOK_F = 6,
        TOK_CURV = 7,
        TOK_CURV2 = 8,
        TOK_SURF = 9,
        TOK_G = 10,
        TOK_S = 13,
        TOK_USEMTL = 29,
        TOK_MTLLIB = 30,
        TOK_COMMENT = 40,
        TOK_EMPTY = 41,
        TOK_UNKNOWN = 42,
    };

    enum Flag : uint8_t {
        kHasTexCoords = 1,
        kHasNormals = 2,
        kHasMaterials = 16,
        kTriangulationPending = 128,
    };

    // Progress lines go to out, warnings and errors to err.
    explicit cObjLoader(std::ostream& out = std::cout, std::ostream& err = std::cerr);
    ~cObjLoader() override = default;
    cObjLoader(const cObjLoader&) = delete;
    cObjLoader& operator=(const cObjLoader&) = delete;

    // Reads the file; an empty path or a file that cannot be read ends the process with -1.
    void load_file(const std::string& path) override;
    // Fan from the first corner: the polygon keeps (c0, c1, c2) in place and (c0, c(k-2), c(k-1)), ...
    // are appended.
    void triangulate() override;
    // Rewrites the loader's arrays so that every position has one texture coordinate and one normal.
    void unify_indices() override;
    // One area-weighted normal per position; every face's normal indices become its position indices.
    void smooth_normals() override;

    // The reading part of load_file, from memory: empties the arrays and flags, then parses.
    void parse(std::string_view text);
    // The indexed mesh (flags, arrays, indices, parts); bounds are left to the caller.
    void build(ObjMesh& mesh);

    static Token tokenOf(std::string_view token);

    uint8_t flags() const { return m_flags; }
    const std::vector<float>& positions() const { return m_positions; } // 4 per position
    const std::vector<float>& normals() const { return m_normals; }     // 3 per normal
    const std::vector<float>& texcoords() const { return m_texcoords; } // 2 per coordinate
    size_t faceCount() const { return m_faces.size(); }
    // Zero-based indices of a face's corners; the texture-coordinate and normal lists are empty when
    // the face has none.
    std::vector<int32_t> facePositions(size_t face) const;
    std::vector<int32_t> faceTexCoords(size_t face) const;
    std::vector<int32_t> faceNormals(size_t face) const;
    int32_t faceGroup(size_t face) const;

private:
    // A face's corners live in the three corner pools from firstCorner on; a triangulated polygon
    // only shortens its count, and the split-off triangles are appended to the pools.
    struct Face {
        uint32_t firstCorner = 0;
        uint32_t cornerCount = 0;
        int32_t group = -1;
        bool hasTexCoords = false;
        bool hasNormals = false;
    };

    void parseLine(std::string_view line, size_t lineNumber);
    void readValues(const char* cursor, const char* end, size_t lineNumber, float* values, size_t capacity,
                    size_t& count);
    float readNumber(std::string_view token, size_t lineNumber);
    void readFace(const char* cursor, const char* end, size_t lineNumber);
    // Appends the face's flat normal and points its corners at it.
    void giveFlatNormal(Face& face);
    void fillMissingTexCoords(size_t faceNumber);

    std::ostream* m_out;
    std::ostream* m_err;
    std::vector<float> m_positions;
    std::vector<float> m_normals;
    std::vector<float> m_texcoords;
    std::vector<Face> m_faces;
    std::vector<int32_t> m_cornerPositions;
    std::vector<int32_t> m_cornerTexCoords;
    std::vector<int32_t> m_cornerNormals;
    uint8_t m_flags = 0;
    int32_t m_group = -1;
};
