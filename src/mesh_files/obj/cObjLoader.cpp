// Reading and building OBJ meshes. Every index a face names is checked against the data read before
// it, so the later steps index the arrays without further checks; a face that cannot be read whole
// is dropped with one warning naming its line.
#include "mesh_files/obj/cObjLoader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <system_error>

namespace {

// The normal of a position whose faces add up to nothing (degenerate faces only, or none at all).
constexpr float kFallbackNormal[3] = {0.0f, 0.0f, 1.0f};

// Larger one-based indices are out of range anyway; the cap keeps the arithmetic in 64 bits.
constexpr uint64_t kIndexCap = uint64_t{1} << 40;

constexpr const char* sourceFileName(const char* path) {
    const char* name = path;
    for (const char* p = path; *p != '\0'; ++p) {
        if (*p == '/' || *p == '\\') {
            name = p + 1;
        }
    }
    return name;
}

bool isDelimiter(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The next token of [cursor, end) cut at the delimiters; empty at the end of the line.
std::string_view nextToken(const char*& cursor, const char* end) {
    while (cursor != end && isDelimiter(*cursor)) {
        ++cursor;
    }
    const char* begin = cursor;
    while (cursor != end && !isDelimiter(*cursor)) {
        ++cursor;
    }
    return std::string_view(begin, static_cast<size_t>(cursor - begin));
}

// The unsigned decimal number at p (a digit), saturated at kIndexCap.
uint64_t readUnsigned(const char* p, const char* end) {
    uint64_t value = 0;
    while (p != end && isDigit(*p)) {
        value = std::min<uint64_t>(value * 10 + static_cast<uint64_t>(*p - '0'), kIndexCap);
        ++p;
    }
    return value;
}

// Scales v to unit length; a zero, overflowing or non-finite vector becomes the fallback normal.
void normalise(float* v) {
    const float length = std::sqrt(std::fabs(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]));
    if (!(length > 0.0f) || !std::isfinite(length)) {
        std::copy(kFallbackNormal, kFallbackNormal + 3, v);
        return;
    }
    v[0] /= length;
    v[1] /= length;
    v[2] /= length;
}

// (p0 - p1) x (p0 - p2) of three 4-float positions: twice the triangle's area along its normal.
void faceCross(const float* p0, const float* p1, const float* p2, float* n) {
    const float a[3] = {p0[0] - p1[0], p0[1] - p1[1], p0[2] - p1[2]};
    const float b[3] = {p0[0] - p2[0], p0[1] - p2[1], p0[2] - p2[2]};
    n[0] = a[1] * b[2] - a[2] * b[1];
    n[1] = a[2] * b[0] - a[0] * b[2];
    n[2] = a[0] * b[1] - a[1] * b[0];
}

} // namespace

cObjLoader::cObjLoader(std::ostream& out, std::ostream& err) : m_out(&out), m_err(&err) {}

cObjLoader::Token cObjLoader::tokenOf(std::string_view token) {
    struct Entry {
        std::string_view text;
        Token token;
    };
    static constexpr Entry kKeywords[] = {
        {"v", TOK_V}, {"f", TOK_F}, {"vt", TOK_VT},         {"vn", TOK_VN},         {"vp", TOK_VP},
        {"p", TOK_P}, {"l", TOK_L}, {"curv", TOK_CURV},     {"curv2", TOK_CURV2},   {"surf", TOK_SURF},
        {"g", TOK_G}, {"s", TOK_S}, {"usemtl", TOK_USEMTL}, {"mtllib", TOK_MTLLIB}, {"#", TOK_COMMENT},
    };
    if (token.empty()) {
        return TOK_EMPTY;
    }
    for (const Entry& entry : kKeywords) {
        if (entry.text == token) {
            return entry.token;
        }
    }
    return TOK_UNKNOWN;
}

void cObjLoader::load_file(const std::string& path) {
    if (path.empty()) {
        *m_err << "## ERRR in " << sourceFileName(__FILE__) << " line " << __LINE__
               << ": file was not found in path: " << path << "\n";
        m_err->flush();
        std::exit(-1);
    }
    *m_out << "-\ncObjLoader::load_file parsing \"" << path << "\" ... ";

    // Read in binary chunks: any line length, any bytes. A folder opens but does not read, so a read
    // error counts as a file that cannot be opened.
    std::string text;
    bool readable = false;
    if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
        // Sized up front when the file says how long it is (a folder does not); the loop reads
        // whatever is there.
        std::error_code error;
        const uintmax_t length = std::filesystem::file_size(path, error);
        if (!error) {
            text.reserve(static_cast<size_t>(length));
        }
        char chunk[65536];
        size_t got = 0;
        while ((got = std::fread(chunk, 1, sizeof(chunk), file)) > 0) {
            text.append(chunk, got);
        }
        readable = std::ferror(file) == 0;
        std::fclose(file);
    }
    if (!readable) {
        m_out->flush();
        *m_err << "File not found: \"" << path << " in cObjLoader::load_file(..)\n";
        m_err->flush();
        std::exit(-1);
    }
    parse(text);
    *m_out << "done reading obj.\n-\n";
}

void cObjLoader::parse(std::string_view text) {
    m_positions.clear();
    m_normals.clear();
    m_texcoords.clear();
    m_faces.clear();
    m_cornerPositions.clear();
    m_cornerTexCoords.clear();
    m_cornerNormals.clear();
    // Flags describe the file being read: ones left from an earlier file would make the build skip
    // the smooth normals this file needs, or read corners for data it does not have.
    m_flags = 0;
    m_group = -1;

    size_t lineNumber = 0;
    size_t begin = 0;
    while (begin < text.size()) {
        const size_t newline = text.find('\n', begin);
        const size_t end = newline == std::string_view::npos ? text.size() : newline;
        ++lineNumber;
        parseLine(text.substr(begin, end - begin), lineNumber);
        begin = end + 1;
    }
}

void cObjLoader::parseLine(std::string_view line, size_t lineNumber) {
    const char* cursor = line.data();
    const char* const end = line.data() + line.size();
    const std::string_view first = nextToken(cursor, end);
    float values[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    size_t count = 0;
    switch (tokenOf(first)) {
    case TOK_V:
        readValues(cursor, end, lineNumber, values, 4, count);
        if (count < 3) {
            *m_err << "# warn, position with " << count << " values in line " << lineNumber
                   << ", missing ones read as 0\n";
        }
        if (count < 4) {
            values[3] = 1.0f;
        }
        m_positions.insert(m_positions.end(), values, values + 4);
        break;
    case TOK_VT:
        m_flags |= kHasTexCoords;
        readValues(cursor, end, lineNumber, values, 2, count);
        if (count == 0) {
            *m_err << "# warn, texture coordinate without values in line " << lineNumber << ", read as 0 0\n";
        }
        m_texcoords.insert(m_texcoords.end(), values, values + 2);
        break;
    case TOK_VN:
        m_flags |= kHasNormals;
        readValues(cursor, end, lineNumber, values, 3, count);
        if (count < 3) {
            *m_err << "# warn, normal with " << count << " values in line " << lineNumber
                   << ", missing ones read as 0\n";
        }
        m_normals.insert(m_normals.end(), values, values + 3);
        break;
    case TOK_VP:
        *m_err << "# warn, \"" << first << "\" in line " << lineNumber << " not supported... skipped!\n";
        break;
    case TOK_P:
        *m_err << "TOK_P\n";
        break;
    case TOK_L:
        *m_err << "TOK_L\n";
        break;
    case TOK_F:
        readFace(cursor, end, lineNumber);
        break;
    case TOK_G:
        if (m_group < std::numeric_limits<int32_t>::max()) {
            ++m_group;
        }
        break;
    case TOK_USEMTL:
        m_flags |= kHasMaterials;
        break;
    case TOK_UNKNOWN:
        *m_err << "# warn, unknown token: \"" << first << "\" in line " << lineNumber << "... skipped!\n";
        break;
    default:
        break;
    }
}

// Reads every further token as a number and keeps the first `capacity` of them (so every position,
// coordinate and normal takes the same number of floats and the arrays never fall out of step).
void cObjLoader::readValues(const char* cursor, const char* end, size_t lineNumber, float* values,
                            size_t capacity, size_t& count) {
    count = 0;
    for (std::string_view token = nextToken(cursor, end); !token.empty(); token = nextToken(cursor, end)) {
        const float value = readNumber(token, lineNumber);
        if (count < capacity) {
            values[count] = value;
        }
        ++count;
    }
    count = std::min(count, capacity);
}

float cObjLoader::readNumber(std::string_view token, size_t lineNumber) {
    const char* begin = token.data();
    const char* const end = token.data() + token.size();
    // Some writers put a '+' before positive numbers; the parser below does not take one.
    if (begin != end && *begin == '+' && end - begin > 1 && begin[1] != '-' && begin[1] != '+') {
        ++begin;
    }
    float value = 0.0f;
    std::from_chars_result result = std::from_chars(begin, end, value);
    if (result.ec == std::errc::result_out_of_range && result.ptr == end) {
        // Too small for a float is just zero; too large is reported below.
        double wide = 0.0;
        result = std::from_chars(begin, end, wide);
        value = static_cast<float>(wide);
    }
    if (result.ec != std::errc() || result.ptr != end || !std::isfinite(value)) {
        *m_err << "# warn, malformed number \"" << token << "\" in line " << lineNumber << ", read as 0\n";
        return 0.0f;
    }
    return value;
}

void cObjLoader::readFace(const char* cursor, const char* end, size_t lineNumber) {
    const int64_t positionCount = static_cast<int64_t>(m_positions.size() / 4);
    const int64_t texcoordCount = static_cast<int64_t>(m_texcoords.size() / 2);
    const int64_t normalCount = static_cast<int64_t>(m_normals.size() / 3);

    Face face;
    face.firstCorner = static_cast<uint32_t>(m_cornerPositions.size());
    face.group = m_group;
    size_t texcoords = 0;
    size_t normals = 0;
    std::string_view problem;
    std::string_view badCorner;
    for (std::string_view token = nextToken(cursor, end); !token.empty(); token = nextToken(cursor, end)) {
        const char* const p0 = token.data();
        const char* const tokenEnd = token.data() + token.size();
        // A corner is written p, p/t, p/t/n or p//n; a part is read only when its kind of data has
        // been declared earlier in the file.
        const char* const slash1 = std::find(p0, tokenEnd, '/');
        const char* const slash2 = slash1 == tokenEnd ? tokenEnd : std::find(slash1 + 1, tokenEnd, '/');
        if (!isDigit(*p0)) {
            // Relative (negative) and missing position indices: the corner cannot be placed.
            if (problem.empty()) {
                problem = "corner without a position index";
                badCorner = token;
            }
            continue;
        }
        const int64_t position = static_cast<int64_t>(readUnsigned(p0, tokenEnd)) - 1;
        int64_t texcoord = -1;
        int64_t normal = -1;
        if ((m_flags & kHasTexCoords) != 0 && slash1 != tokenEnd && slash1 + 1 != tokenEnd &&
            isDigit(slash1[1])) {
            texcoord = static_cast<int64_t>(readUnsigned(slash1 + 1, tokenEnd)) - 1;
            ++texcoords;
            if (texcoord < 0 || texcoord >= texcoordCount) {
                problem = problem.empty() ? "index outside the data read so far" : problem;
            }
        }
        if ((m_flags & kHasNormals) != 0 && slash2 != tokenEnd && slash2 + 1 != tokenEnd &&
            isDigit(slash2[1])) {
            normal = static_cast<int64_t>(readUnsigned(slash2 + 1, tokenEnd)) - 1;
            ++normals;
            if (normal < 0 || normal >= normalCount) {
                problem = problem.empty() ? "index outside the data read so far" : problem;
            }
        }
        if (position < 0 || position >= positionCount) {
            problem = problem.empty() ? "index outside the data read so far" : problem;
        }
        m_cornerPositions.push_back(static_cast<int32_t>(std::clamp<int64_t>(position, -1, INT32_MAX)));
        m_cornerTexCoords.push_back(static_cast<int32_t>(std::clamp<int64_t>(texcoord, -1, INT32_MAX)));
        m_cornerNormals.push_back(static_cast<int32_t>(std::clamp<int64_t>(normal, -1, INT32_MAX)));
        ++face.cornerCount;
    }
    if (problem.empty() && face.cornerCount < 3) {
        problem = "fewer than three corners";
    }
    if (!problem.empty()) {
        *m_err << "# warn, face in line " << lineNumber << " skipped: " << problem;
        if (!badCorner.empty()) {
            *m_err << " \"" << badCorner << "\"";
        }
        *m_err << "\n";
        m_cornerPositions.resize(face.firstCorner);
        m_cornerTexCoords.resize(face.firstCorner);
        m_cornerNormals.resize(face.firstCorner);
        return;
    }
    // A kind of index that only some corners carry cannot be paired with the corners; the face
    // counts as having none of it, which the build fills in with its warning.
    face.hasTexCoords = texcoords == face.cornerCount;
    face.hasNormals = normals == face.cornerCount;
    if (face.cornerCount > 3) {
        m_flags |= kTriangulationPending;
    }
    m_faces.push_back(face);
}

void cObjLoader::triangulate() {
    const size_t count = m_faces.size();
    for (size_t i = 0; i < count; ++i) {
        uint32_t k = m_faces[i].cornerCount;
        if (k < 3) {
            *m_err << "Malformed face. " << k << " vertices in face. Aborting triangulation\n";
            return;
        }
        while (k > 3) {
            const Face& face = m_faces[i];
            Face split = face;
            split.firstCorner = static_cast<uint32_t>(m_cornerPositions.size());
            split.cornerCount = 3;
            for (const uint32_t corner : {0u, k - 2, k - 1}) {
                const size_t from = face.firstCorner + corner;
                m_cornerPositions.push_back(m_cornerPositions[from]);
                m_cornerTexCoords.push_back(m_cornerTexCoords[from]);
                m_cornerNormals.push_back(m_cornerNormals[from]);
            }
            m_faces[i].cornerCount = --k;
            m_faces.push_back(split);
        }
    }
    m_flags &= static_cast<uint8_t>(~kTriangulationPending);
}

void cObjLoader::smooth_normals() {
    m_normals.assign(m_positions.size() / 4 * 3, 0.0f);
    for (Face& face : m_faces) {
        if (face.cornerCount < 3) {
            *m_err << "Malformed polygon in "
                   << "cObjLoader::smooth_normals"
                   << " - exiting!\n";
            m_err->flush();
            std::exit(-1);
        }
        const int32_t* corners = m_cornerPositions.data() + face.firstCorner;
        float n[3] = {0.0f, 0.0f, 0.0f};
        faceCross(&m_positions[4 * static_cast<size_t>(corners[0])],
                  &m_positions[4 * static_cast<size_t>(corners[1])],
                  &m_positions[4 * static_cast<size_t>(corners[2])], n);
        for (uint32_t c = 0; c < face.cornerCount; ++c) {
            float* sum = &m_normals[3 * static_cast<size_t>(corners[c])];
            sum[0] += n[0];
            sum[1] += n[1];
            sum[2] += n[2];
            m_cornerNormals[face.firstCorner + c] = corners[c];
        }
        face.hasNormals = true;
    }
    for (size_t i = 0; i + 3 <= m_normals.size(); i += 3) {
        normalise(&m_normals[i]);
    }
    m_flags |= kHasNormals;
}

void cObjLoader::giveFlatNormal(Face& face) {
    const int32_t* corners = m_cornerPositions.data() + face.firstCorner;
    float n[3] = {0.0f, 0.0f, 0.0f};
    faceCross(&m_positions[4 * static_cast<size_t>(corners[0])],
              &m_positions[4 * static_cast<size_t>(corners[1])],
              &m_positions[4 * static_cast<size_t>(corners[2])], n);
    normalise(n);
    const int32_t index = static_cast<int32_t>(m_normals.size() / 3);
    m_normals.insert(m_normals.end(), n, n + 3);
    std::fill_n(m_cornerNormals.begin() + face.firstCorner, face.cornerCount, index);
    face.hasNormals = true;
}

void cObjLoader::fillMissingTexCoords(size_t faceNumber) {
    Face& face = m_faces[faceNumber];
    *m_err << "# warn: missing texcoords in face " << faceNumber << ". Using first texcoord.\n";
    std::fill_n(m_cornerTexCoords.begin() + face.firstCorner, face.cornerCount, 0);
    face.hasTexCoords = true;
}

void cObjLoader::unify_indices() {
    smooth_normals();
    const bool texcoords = (m_flags & kHasTexCoords) != 0 && m_texcoords.size() >= 2;
    for (size_t f = 0; f < m_faces.size(); ++f) {
        if (texcoords && !m_faces[f].hasTexCoords) {
            fillMissingTexCoords(f);
        }
    }
    std::vector<int32_t> renumbered(m_positions.size() / 4, -1);
    std::vector<float> positions;
    std::vector<float> normals;
    std::vector<float> coordinates;
    int32_t next = 0;
    for (const Face& face : m_faces) {
        for (uint32_t c = face.firstCorner; c < face.firstCorner + face.cornerCount; ++c) {
            const size_t p = static_cast<size_t>(m_cornerPositions[c]);
            if (renumbered[p] < 0) {
                renumbered[p] = next++;
                positions.insert(positions.end(), &m_positions[4 * p], &m_positions[4 * p] + 4);
                const size_t n = static_cast<size_t>(m_cornerNormals[c]);
                normals.insert(normals.end(), &m_normals[3 * n], &m_normals[3 * n] + 3);
                if (texcoords) {
                    const size_t t = static_cast<size_t>(m_cornerTexCoords[c]);
                    coordinates.insert(coordinates.end(), &m_texcoords[2 * t], &m_texcoords[2 * t] + 2);
                }
            }
            m_cornerPositions[c] = renumbered[p];
            m_cornerNormals[c] = renumbered[p];
            m_cornerTexCoords[c] = texcoords ? renumbered[p] : -1;
        }
    }
    m_positions = std::move(positions);
    m_normals = std::move(normals);
    if (texcoords) {
        m_texcoords = std::move(coordinates);
    }
}

void cObjLoader::build(ObjMesh& mesh) {
    if ((m_flags & kHasNormals) == 0) {
        *m_err << "# warn, created smooth normals...\n";
        smooth_normals();
    }
    if ((m_flags & kTriangulationPending) != 0) {
        triangulate();
    }
    const bool texcoords = (m_flags & kHasTexCoords) != 0 && m_texcoords.size() >= 2;
    for (size_t f = 0; f < m_faces.size(); ++f) {
        if (texcoords && !m_faces[f].hasTexCoords) {
            fillMissingTexCoords(f);
        }
        if (!m_faces[f].hasNormals) {
            // A file with `vn` lines whose face names no normals (or not for every corner).
            *m_err << "# warn: missing normals in face " << f << ". Using its flat normal.\n";
            giveFlatNormal(m_faces[f]);
        }
    }

    mesh.flags = m_flags;
    mesh.positions.clear();
    mesh.normals.clear();
    mesh.texcoords.clear();
    mesh.indices.clear();
    mesh.parts.clear();

    // Distinct (position, normal, texture coordinate) combinations in ascending order: the corners
    // are bucketed by position, and each bucket is sorted by normal, then texture coordinate.
    struct Corner {
        int32_t normal;
        int32_t texcoord;
        uint32_t slot;
    };
    const size_t positionCount = m_positions.size() / 4;
    std::vector<uint32_t> start(positionCount + 1, 0);
    for (const Face& face : m_faces) {
        if (face.cornerCount == 3) {
            for (uint32_t c = face.firstCorner; c < face.firstCorner + 3; ++c) {
                ++start[static_cast<size_t>(m_cornerPositions[c]) + 1];
            }
        }
    }
    for (size_t p = 0; p < positionCount; ++p) {
        start[p + 1] += start[p];
    }
    std::vector<Corner> corners(start[positionCount]);
    std::vector<uint32_t> fill(start.begin(), start.end() - 1);
    for (const Face& face : m_faces) {
        if (face.cornerCount == 3) {
            for (uint32_t c = face.firstCorner; c < face.firstCorner + 3; ++c) {
                const size_t p = static_cast<size_t>(m_cornerPositions[c]);
                corners[fill[p]++] = Corner{m_cornerNormals[c], texcoords ? m_cornerTexCoords[c] : -1, c};
            }
        }
    }
    std::vector<uint32_t> vertexOf(m_cornerPositions.size(), 0);
    uint32_t vertexCount = 0;
    // At most one vertex per corner; untouched reserved pages cost nothing.
    mesh.positions.reserve(corners.size() * 3);
    mesh.normals.reserve(corners.size() * 3);
    mesh.texcoords.reserve(texcoords ? corners.size() * 2 : 0);
    for (size_t p = 0; p < positionCount; ++p) {
        Corner* const first = corners.data() + start[p];
        Corner* const last = corners.data() + start[p + 1];
        std::sort(first, last, [](const Corner& a, const Corner& b) {
            return a.normal != b.normal ? a.normal < b.normal : a.texcoord < b.texcoord;
        });
        for (Corner* c = first; c != last; ++c) {
            if (c == first || c->normal != c[-1].normal || c->texcoord != c[-1].texcoord) {
                const float* position = &m_positions[4 * p];
                mesh.positions.insert(mesh.positions.end(), position, position + 3);
                const float* normal = &m_normals[3 * static_cast<size_t>(c->normal)];
                mesh.normals.insert(mesh.normals.end(), normal, normal + 3);
                if (texcoords) {
                    const float* uv = &m_texcoords[2 * static_cast<size_t>(c->texcoord)];
                    mesh.texcoords.insert(mesh.texcoords.end(), uv, uv + 2);
                }
                ++vertexCount;
            }
            vertexOf[c->slot] = vertexCount - 1;
        }
    }

    // Triangles in ascending group order, a part starting wherever the group changes.
    std::vector<uint32_t> order;
    order.reserve(m_faces.size());
    for (uint32_t f = 0; f < m_faces.size(); ++f) {
        if (m_faces[f].cornerCount == 3) {
            order.push_back(f);
        }
    }
    std::stable_sort(order.begin(), order.end(),
                     [this](uint32_t a, uint32_t b) { return m_faces[a].group < m_faces[b].group; });
    mesh.indices.reserve(order.size() * 3);
    int32_t previous = -1;
    for (const uint32_t f : order) {
        const Face& face = m_faces[f];
        if (face.group != previous) {
            mesh.parts.push_back(MeshPart{static_cast<int32_t>(mesh.indices.size()), face.group});
            previous = face.group;
        }
        for (uint32_t c = face.firstCorner; c < face.firstCorner + 3; ++c) {
            mesh.indices.push_back(vertexOf[c]);
        }
    }
    if (mesh.parts.empty()) {
        mesh.parts.push_back(MeshPart{0, 0});
    }
    mesh.parts.push_back(MeshPart{static_cast<int32_t>(mesh.indices.size()), -1});
}

std::vector<int32_t> cObjLoader::facePositions(size_t face) const {
    const Face& f = m_faces.at(face);
    return std::vector<int32_t>(m_cornerPositions.begin() + f.firstCorner,
                                m_cornerPositions.begin() + f.firstCorner + f.cornerCount);
}

std::vector<int32_t> cObjLoader::faceTexCoords(size_t face) const {
    const Face& f = m_faces.at(face);
    if (!f.hasTexCoords) {
        return {};
    }
    return std::vector<int32_t>(m_cornerTexCoords.begin() + f.firstCorner,
                                m_cornerTexCoords.begin() + f.firstCorner + f.cornerCount);
}

std::vector<int32_t> cObjLoader::faceNormals(size_t face) const {
    const Face& f = m_faces.at(face);
    if (!f.hasNormals) {
        return {};
    }
    return std::vector<int32_t>(m_cornerNormals.begin() + f.firstCorner,
                                m_cornerNormals.begin() + f.firstCorner + f.cornerCount);
}

int32_t cObjLoader::faceGroup(size_t face) const {
    return m_faces.at(face).group;
}
