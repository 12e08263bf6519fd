// The model and scene subcommands. Missing files are caught here, before the loader's fatal exits; a
// file that reads but yields nothing drawable is rejected with a non-zero exit.
#include "modelCommand.h"

#include "mesh_files/cImportedScene.h"
#include "mesh_files/obj/objMesh.h"
#include "mesh_files/sceneImport.h"

#include <filesystem>
#include <iostream>
#include <memory>
#include <ostream>

const char* const kModelUsage =
    "  model info FILE.obj                      flags, vertex, triangle and part counts and bounds\n"
    "                                           of an OBJ model as the show loads it\n"
    "  scene info FILE.dae                      nodes, meshes and animation channels of a scene\n"
    "                                           imported through Assimp\n";

namespace {

bool isReadableFile(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

// Sends everything written to std::cout (the importer's lines, Assimp's console log) to another
// stream while it lives.
class CoutRedirect {
public:
    explicit CoutRedirect(std::ostream& to) : m_saved(std::cout.rdbuf(to.rdbuf())) {}
    ~CoutRedirect() { std::cout.rdbuf(m_saved); }
    CoutRedirect(const CoutRedirect&) = delete;
    CoutRedirect& operator=(const CoutRedirect&) = delete;

private:
    std::streambuf* m_saved;
};

int usage(std::ostream& err) {
    err << "usage: ferrolux-tool SUBJECT COMMAND ...\n" << kModelUsage;
    return 2;
}

} // namespace

int runModelCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.size() != 2 || args[0] != "info") {
        return usage(err);
    }
    const std::string& path = args[1];
    if (!isReadableFile(path)) {
        err << "model info: cannot read \"" << path << "\"\n";
        return 1;
    }
    ObjMesh mesh;
    loadObjMesh(path, mesh, err, err);
    if (mesh.indices.empty()) {
        err << "model info: no triangles in \"" << path << "\"\n";
        return 1;
    }
    const BoundingBox& box = mesh.bounds;
    out << "flags " << static_cast<int>(mesh.flags) << "\n"
        << "vertices " << mesh.positions.size() / 3 << "\n"
        << "triangles " << mesh.indices.size() / 3 << "\n"
        << "parts " << mesh.parts.size() - 1 << "\n"
        << "bbox " << box.minX << " " << box.minY << " " << box.minZ << " " << box.maxX << " " << box.maxY
        << " " << box.maxZ << "\n";
    return 0;
}

int runSceneCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.size() != 2 || args[0] != "info") {
        return usage(err);
    }
    const std::string& path = args[1];
    if (!isReadableFile(path)) {
        err << "scene info: cannot read \"" << path << "\"\n";
        return 1;
    }
    std::unique_ptr<cImportedScene> scene;
    {
        const CoutRedirect redirect(err);
        scene = tryImportScene(path);
    }
    if (scene == nullptr) {
        err << sceneImportFailureLine(path) << "\n";
        return 1;
    }
    out << "nodes " << scene->nodes().size() << "\n"
        << "meshes " << scene->meshes().size() << "\n"
        << "channels " << scene->channels().size() << "\n";
    for (size_t i = 0; i < scene->nodes().size(); ++i) {
        const SceneNode& node = scene->nodes()[i];
        out << "node " << i << " " << node.name << " " << scene->parents()[i];
        for (const int32_t mesh : node.meshes) {
            out << " " << mesh;
        }
        out << "\n";
    }
    for (const SceneChannel& channel : scene->channels()) {
        out << "channel " << channel.nodeName << " " << channel.sampleCount() << "\n";
    }
    return 0;
}
