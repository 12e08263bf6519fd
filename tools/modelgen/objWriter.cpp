/*
 * Builds OBJ text in one string: a two-line header, then every position, texture coordinate and
 * normal in vertex order, then the triangles, with a g line printed whenever a triangle's group
 * differs from the previous triangle's.
 */
#include "objWriter.h"

#include <cstdio>
#include <fstream>

namespace {

void appendLine(std::string& out, const char* format, double a, double b, double c) {
    char line[128];
    std::snprintf(line, sizeof line, format, a, b, c);
    out += line;
}

// Prints -0 as 0, so a sign that depends on rounding never changes the text.
double clean(float value) { return value == 0.0f ? 0.0 : static_cast<double>(value); }

} // namespace

std::string objText(const cGenMesh& mesh, const std::string& name) {
    std::string out = "# " + name + ", made by ferrolux-modelgen\n";
    out += "# vertices " + std::to_string(mesh.positions().size()) + ", triangles " +
           std::to_string(mesh.triangles().size()) + "\n";
    for (const Vec3& p : mesh.positions()) {
        appendLine(out, "v %.5f %.5f %.5f\n", clean(p.x), clean(p.y), clean(p.z));
    }
    for (const Vec2& t : mesh.uvs()) {
        char line[96];
        std::snprintf(line, sizeof line, "vt %.5f %.5f\n", clean(t.u), clean(t.v));
        out += line;
    }
    for (const Vec3& n : mesh.normals()) {
        appendLine(out, "vn %.5f %.5f %.5f\n", clean(n.x), clean(n.y), clean(n.z));
    }
    // Starting at -1 makes the first triangle print a g line unless its group is -1; a group
    // interrupted by another reappears under a second g line.
    int32_t group = -1;
    for (size_t t = 0; t < mesh.triangles().size(); ++t) {
        if (mesh.groups()[t] != group) {
            group = mesh.groups()[t];
            out += "g " + name + "_" + std::to_string(group) + "\n";
        }
        const auto& tri = mesh.triangles()[t];
        char line[128];
        // OBJ counts from 1, and vertex k has its position, uv and normal at index k in all three
        // lists, so each corner repeats one number three times.
        std::snprintf(line, sizeof line, "f %u/%u/%u %u/%u/%u %u/%u/%u\n", tri[0] + 1, tri[0] + 1, tri[0] + 1,
                      tri[1] + 1, tri[1] + 1, tri[1] + 1, tri[2] + 1, tri[2] + 1, tri[2] + 1);
        out += line;
    }
    return out;
}

