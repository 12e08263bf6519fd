// The model and scene subcommands. Missing files are caught here, before the loader's fatal exits; a
// file that reads but yields nothing drawable is rejected with a non-zero exit.
#include "modelCommand.h"

#include "meshPreview.h"

#include "mesh_files/cImportedScene.h"
#include "mesh_files/obj/objMesh.h"
#include "mesh_files/sceneAnimation.h"
#include "mesh_files/sceneImport.h"

#include <filesystem>
#include <iostream>
#include <memory>
#include <ostream>
#include <sstream>

const char* const kModelUsage =
    "  model info FILE.obj                      flags, vertex, triangle and part counts and bounds\n"
    "                                           of an OBJ model as the show loads it\n"
    "  scene info FILE.dae                      nodes, meshes and animation channels of a scene\n"
    "                                           imported through Assimp\n"
    "  model preview FILE.obj -o OUT.png        a still of the model (back faces dark red)\n"
    "  scene preview FILE.dae -o OUT.png [--times T,T,...]\n"
    "                                           stills of the scene at normalised animation times\n"
    "                                           side by side (default 0,0.5,1)\n";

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

constexpr int kPanelWidth = 480;
constexpr int kPanelHeight = 360;

// FILE -o OUT.png [--times LIST] after the verb; false when the words do not fit.
struct PreviewArgs {
    std::string file;
    std::string output;
    std::vector<float> times{0.0f, 0.5f, 1.0f};
};

bool parsePreviewArgs(const std::vector<std::string>& args, PreviewArgs& parsed) {
    if (args.size() < 4 || args[2] != "-o") {
        return false;
    }
    parsed.file = args[1];
    parsed.output = args[3];
    if (args.size() == 6 && args[4] == "--times") {
        parsed.times.clear();
        std::istringstream list(args[5]);
        std::string item;
        while (std::getline(list, item, ',')) {
            std::istringstream number(item);
            float t = 0.0f;
            if (!(number >> t)) {
                return false;
            }
            parsed.times.push_back(t);
        }
        return !parsed.times.empty() && parsed.times.size() <= 8;
    }
    return args.size() == 4;
}

bool savePreview(const cRgbImage& picture, const std::string& path, std::ostream& err) {
    std::string error;
    if (!picture.savePng(path, &error)) {
        err << "preview: " << error << "\n";
        return false;
    }
    return true;
}

int runModelPreview(const PreviewArgs& args, std::ostream& err) {
    ObjMesh mesh;
    loadObjMesh(args.file, mesh, err, err);
    if (mesh.indices.empty()) {
        err << "model preview: no triangles in \"" << args.file << "\"\n";
        return 1;
    }
    const PreviewMesh preview{mesh.positions, mesh.normals, mesh.indices};
    float bounds[6];
    previewBounds(preview, bounds);
    cRgbImage picture(kPanelWidth, kPanelHeight, Rgb{8, 6, 14});
    drawPreview(preview, bounds, picture, 0, kPanelWidth);
    return savePreview(picture, args.output, err) ? 0 : 1;
}

// Every mesh of the scene under its node's world matrix at time t, in one mesh.
PreviewMesh posedScene(const cImportedScene& scene, float t) {
    std::vector<Matrix4> world;
    nodeMatrices(scene, identityTransform(), t, world);
    PreviewMesh out;
    for (size_t n = 0; n < scene.nodes().size() && n < world.size(); ++n) {
        const Matrix4& m = world[n];
        for (const int32_t index : scene.nodes()[n].meshes) {
            const SceneMesh& mesh = scene.meshes()[static_cast<size_t>(index)];
            const auto base = static_cast<uint32_t>(out.positions.size() / 3);
            const MeshAttribute* normals = mesh.attribute(kAttributeNormals);
            for (size_t v = 0; v < mesh.vertexCount(); ++v) {
                const float* p = &mesh.positions[3 * v];
                for (int r = 0; r < 3; ++r) {
                    out.positions.push_back(m[r] * p[0] + m[4 + r] * p[1] + m[8 + r] * p[2] + m[12 + r]);
                }
                const float* q = normals != nullptr ? &normals->values[3 * v] : p;
                for (int r = 0; r < 3; ++r) {
                    out.normals.push_back(m[r] * q[0] + m[4 + r] * q[1] + m[8 + r] * q[2]);
                }
            }
            for (const uint32_t i : mesh.indices) {
                out.indices.push_back(base + i);
            }
        }
    }
    return out;
}

int runScenePreview(const PreviewArgs& args, std::ostream& err) {
    std::unique_ptr<cImportedScene> scene;
    {
        const CoutRedirect redirect(err);
        scene = tryImportScene(args.file);
    }
    if (scene == nullptr) {
        err << sceneImportFailureLine(args.file) << "\n";
        return 1;
    }
    std::vector<PreviewMesh> poses;
    float bounds[6] = {0, 0, 0, 0, 0, 0};
    for (size_t i = 0; i < args.times.size(); ++i) {
        poses.push_back(posedScene(*scene, args.times[i]));
        float b[6];
        previewBounds(poses.back(), b);
        for (int k = 0; k < 3; ++k) {
            bounds[k] = i == 0 ? b[k] : std::min(bounds[k], b[k]);
            bounds[3 + k] = i == 0 ? b[3 + k] : std::max(bounds[3 + k], b[3 + k]);
        }
    }
    const int panels = static_cast<int>(poses.size());
    cRgbImage picture(kPanelWidth * panels, kPanelHeight, Rgb{8, 6, 14});
    for (int i = 0; i < panels; ++i) {
        drawPreview(poses[static_cast<size_t>(i)], bounds, picture, i * kPanelWidth, kPanelWidth);
        picture.verticalLine(i * kPanelWidth, 0, kPanelHeight - 1, Rgb{60, 50, 90});
    }
    return savePreview(picture, args.output, err) ? 0 : 1;
}

} // namespace

int runModelCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    PreviewArgs preview;
    if (args.size() == 4 && args[0] == "preview" && parsePreviewArgs(args, preview)) {
        if (!isReadableFile(preview.file)) {
            err << "model preview: cannot read \"" << preview.file << "\"\n";
            return 1;
        }
        return runModelPreview(preview, err);
    }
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
    PreviewArgs preview;
    if (!args.empty() && args[0] == "preview" && parsePreviewArgs(args, preview)) {
        if (!isReadableFile(preview.file)) {
            err << "scene preview: cannot read \"" << preview.file << "\"\n";
            return 1;
        }
        return runScenePreview(preview, err);
    }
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
