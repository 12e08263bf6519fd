/*
 * Designs each model in code and writes it out. writeShowModels walks the scene file list, keeps
 * entries under data/models/, and asks showObjModel or showColladaModel by file name; these
 * dispatch to builders made from primitives, stroke text and the mesh splitter. OBJ meshes become
 * text through objText, COLLADA models through colladaText, and each file goes out through
 * writeFileAtomically. Every random draw comes from a cGenRandom with a fixed seed, so runs
 * repeat.
 */
#include "showModels.h"

#include "atomicFile.h"
#include "meshSplit.h"
#include "objWriter.h"
#include "primitives.h"
#include "sceneFiles.h"
#include "textMesh.h"

#include <cmath>
#include <cstring>

namespace {

constexpr float kPi = 3.14159265358979f;

Vec3 sphereDirection(float polar, float azimuth) {
    return {std::sin(polar) * std::cos(azimuth), std::cos(polar), -std::sin(polar) * std::sin(azimuth)};
}

// Tiles of a sphere of radius 10, each pushed out by its own amount: a sphere caught mid-burst.
cGenMesh explodedSphere() {
    constexpr int kRings = 12;
    constexpr int kSegments = 24;
    cGenMesh mesh;
    cGenRandom random(2);
    // The first and last bands are left out, opening both poles: 10 bands of 24 segments give 240
    // tiles.
    for (int r = 1; r < kRings - 1; ++r) {
        const float p0 = kPi * (1.0f - static_cast<float>(r) / kRings);
        const float p1 = kPi * (1.0f - static_cast<float>(r + 1) / kRings);
        for (int s = 0; s < kSegments; ++s) {
            const float a0 = 2.0f * kPi * static_cast<float>(s) / kSegments;
            const float a1 = 2.0f * kPi * static_cast<float>(s + 1) / kSegments;
            // Cubing a uniform draw leans towards small pushes, so most tiles stay near the
            // surface and few fly out towards 4.
            const float push = std::pow(random.uniform(), 3.0f) * 4.0f;
            const float thickness = random.range(0.5f, 1.2f);
            // Inner radius 10 - thickness + push, outer 10 + push: the thickness grows inward from
            // the pushed surface.
            mesh.append(makeSphereTile(sphereDirection(p0, a0), sphereDirection(p0, a1), sphereDirection(p1, a1),
                                       sphereDirection(p1, a0), 10.0f - thickness + push, 10.0f + push,
                                       random.range(0.7f, 0.9f)));
        }
    }
    return mesh;
}

// A cube's six faces cut into 5 x 5 cells and blown up onto a sphere of radius 10, each cell a
// separate thin tile.
cGenMesh quadSphere() {
    constexpr int kCells = 5;
    // Rows are normal, u, v; on every face u x v equals the normal, so the corners below run
    // counter-clockwise seen from outside, as makeSphereTile needs.
    const Vec3 axes[6][3] = {{{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
                             {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
                             {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}}};
    cGenMesh mesh;
    for (const auto& face : axes) {
        const Vec3 normal = face[0];
        const Vec3 u = face[1];
        const Vec3 v = face[2];
        for (int i = 0; i < kCells; ++i) {
            for (int j = 0; j < kCells; ++j) {
                const auto corner = [&](int a, int b) {
                    const float x = 2.0f * static_cast<float>(a) / kCells - 1.0f;
                    const float y = 2.0f * static_cast<float>(b) / kCells - 1.0f;
                    // x and y step by 0.4 from -1 to 1; makeSphereTile normalises these cube
                    // points, which puts them on the sphere; 6 faces x 25 cells give 150 tiles.
                    return normal + u * x + v * y;
                };
                mesh.append(makeSphereTile(corner(i, j), corner(i + 1, j), corner(i + 1, j + 1), corner(i, j + 1),
                                           9.3f, 10.0f, 0.88f));
            }
        }
    }
    return mesh;
}

// An octahedron's twelve edges as bars (radius 10), a smaller one turned inside it, and a cube at
// each outer corner.
cGenMesh octaFrame() {
    cGenMesh mesh;
    const auto addOctahedron = [&mesh](float radius, Quat turn, float width) {
        const Vec3 corners[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
        for (int a = 0; a < 6; ++a) {
            for (int b = a + 1; b < 6; ++b) {
                // Corners pair as +axis and -axis at indices 2k and 2k + 1, so the 15 pairs lose 3
                // and leave 12 edges.
                if (a / 2 == b / 2) {
                    continue; // opposite corners share no edge
                }
                const Vec3 p = rotate(turn, corners[a] * radius);
                const Vec3 q = rotate(turn, corners[b] * radius);
                // up points from the centre through the edge's midpoint, and each end reaches half
                // a width past its corner so the bars meet without gaps.
                mesh.append(makeBeam(p, q, width, width, normalize(p + q), width * 0.5f, width * 0.5f));
            }
        }
    };
    addOctahedron(10.0f, Quat{}, 0.9f);
    addOctahedron(5.0f, axisAngle({0, 1, 0}, kPi / 4.0f) * axisAngle({1, 0, 0}, kPi / 4.0f), 0.5f);
    for (const Vec3 c : {Vec3{10, 0, 0}, Vec3{-10, 0, 0}, Vec3{0, 10, 0}, Vec3{0, -10, 0}, Vec3{0, 0, 10},
                         Vec3{0, 0, -10}}) {
        mesh.append(makeBox(c - Vec3{0.9f, 0.9f, 0.9f}, c + Vec3{0.9f, 0.9f, 0.9f}));
    }
    return mesh;
}

// Lettering for the stairs' tunnel: facing +z at z = -16 (or turned to face -z at z = +16).
cGenMesh tunnelText(const char* text, bool turned) {
    TextStyle style;
    style.unit = 0.25f;
    style.thickness = 0.22f;
    style.depth = 0.2f;
    cGenMesh mesh = makeStrokeTextMesh(text, style);
    // Translated before turning, so the half turn about y carries the text from z = -16 to z = +16
    // and its front from +z to -z.
    mesh.translate({0, -0.75f, -16.0f});
    if (turned) {
        mesh.rotateBy(axisAngle({0, 1, 0}, kPi));
    }
    return mesh;
}

ColladaModel greeting(int index) {
    const scenefiles::Greeting& g = scenefiles::kGreetings[index];
    ColladaModel model;
    model.name = std::string("Greet_") + g.code;
    model.duration = 48.0f;
    // The word stands on a ring of radius 40 around the origin, facing it. The scene turns models 2, 3
    // and 6 half a turn about y; they are placed opposite so that they end up in their own slot.
    const bool turnedByScene = index == 2 || index == 3 || index == 6;
    // Slots are 30 degrees apart; a turned model is placed half a turn further, e.g. index 2 at 60
    // + 180 = 240 degrees, and the scene's half turn brings it back to 60.
    const float angle = static_cast<float>(index) * (2.0f * kPi / 12.0f) + (turnedByScene ? kPi : 0.0f);
    ColladaNode word;
    word.name = model.name + "_word";
    word.translation = {40.0f * std::sin(angle), 6.0f, 40.0f * std::cos(angle)};
    word.rotation = axisAngle({0, 1, 0}, angle + kPi);
    model.nodes.push_back(word);

    // Twelve words share the ring, 30 degrees (about 21 units of arc) each: the longest word (eight
    // glyphs) is drawn 19 units wide so that neighbours keep a gap and every word reads on its own.
    constexpr float kUnit = 0.42f;
    TextStyle style;
    style.unit = kUnit;
    style.thickness = 0.9f * kUnit;
    style.depth = 1.2f * kUnit;
    style.chunk = 1.6f * kUnit;
    cGenMesh text = makeStrokeTextMesh(g.word, style);
    // A letter is 6 steps tall above its baseline, so dropping it 3 steps centres it on y = 0.
    text.translate({0, -3.0f * kUnit, 0});
    // A seed per word: each greeting breaks differently, but the same way on every run.
    cGenRandom random(static_cast<uint32_t>(100 + index));
    constexpr int kKeys = 9;
    int serial = 0;
    // Cells of 2 units (0.84) against chunks of 1.6 units (0.672): chunks whose centres share a
    // cell move together as one piece.
    for (MeshPiece& piece : splitIntoPieces(text, 2.0f * kUnit)) {
        ColladaNode node;
        char name[16];
        std::snprintf(name, sizeof name, "_p%03d", serial++);
        node.name = model.name + name;
        // Index 0 is the word node pushed first, so each piece hangs under it, placed at its
        // centre in the word's own frame.
        node.parent = 0;
        node.translation = piece.centre;
        node.mesh = std::move(piece.mesh);
        // Out from the word's middle, towards the viewer and up, with gravity pulling back down.
        const Vec3 away = normalize(Vec3{piece.centre.x * 0.05f, piece.centre.y * 0.1f + 0.3f, 0.7f} +
                                    random.unitVector() * 0.45f);
        const float distance = random.range(16.0f, 38.0f);
        const Vec3 spinAxis = random.unitVector();
        const float spin = random.range(2.0f, 5.5f) * (random.uniform() < 0.5f ? -1.0f : 1.0f);
        for (int k = 0; k < kKeys; ++k) {
            // Nine keys at t = 0, 1/8, ..., 1, that is times 0, 6, ..., 48.
            const float t = static_cast<float>(k) / (kKeys - 1);
            // An ease-out, 1 - (1 - t)^2: at t = 0.5 it is already 0.75, so most of the flight and
            // spin happen early.
            const float burst = 1.0f - (1.0f - t) * (1.0f - t);
            NodeKey key;
            key.time = t * model.duration;
            // The -8 t^2 drop grows late, pulling the piece 8 units down by the last key.
            key.position = piece.centre + away * (distance * burst) + Vec3{0, -8.0f * t * t, 0};
            key.rotation = axisAngle(spinAxis, spin * burst);
            const float scale = 1.0f - 0.65f * t;
            key.scale = {scale, scale, scale};
            node.keys.push_back(key);
        }
        model.nodes.push_back(std::move(node));
    }
    return model;
}

// A core column with nine square frames around it that turn against each other and breathe.
ColladaModel tower() {
    ColladaModel model;
    model.name = "Tower_01";
    model.duration = 96.0f;
    ColladaNode core;
    core.name = "Tower_01_core";
    core.mesh = makeBox({-1.2f, 0.0f, -1.2f}, {1.2f, 58.0f, 1.2f});
    model.nodes.push_back(std::move(core));
    constexpr int kSegments = 9;
    constexpr int kKeys = 9;
    for (int s = 0; s < kSegments; ++s) {
        // Frames narrow from a half-width of 6 at ring 0 to 2.4 at ring 8.
        const float half = 6.0f - 0.45f * static_cast<float>(s);
        const float height = 5.0f;
        // Rings 6.3 apart and 5 tall leave 1.3 between them; ring 8 spans 50.9 to 55.9, within the
        // core's 58.
        const float y = 0.5f + static_cast<float>(s) * 6.3f;
        ColladaNode ring;
        char name[24];
        std::snprintf(name, sizeof name, "Tower_01_ring%02d", s);
        ring.name = name;
        ring.translation = {0, y, 0};
        const Vec3 corners[4] = {{-half, 0, -half}, {half, 0, -half}, {half, 0, half}, {-half, 0, half}};
        for (int c = 0; c < 4; ++c) {
            const Vec3 a = corners[c];
            const Vec3 b = corners[(c + 1) % 4];
            // Per corner: the bottom edge to the next corner, the same edge 5 higher, and the post
            // at this corner; the edges reach 0.4, half their width, past both ends so the corners
            // close.
            ring.mesh.append(makeBeam(a, b, 0.8f, 0.8f, {0, 1, 0}, 0.4f, 0.4f));
            ring.mesh.append(makeBeam(a + Vec3{0, height, 0}, b + Vec3{0, height, 0}, 0.8f, 0.8f, {0, 1, 0}, 0.4f, 0.4f));
            ring.mesh.append(makeBeam(a, a + Vec3{0, height, 0}, 0.6f, 0.6f, {1, 0, 0}));
        }
        const float direction = s % 2 == 0 ? 1.0f : -1.0f;
        for (int k = 0; k < kKeys; ++k) {
            const float t = static_cast<float>(k) / (kKeys - 1);
            NodeKey key;
            key.time = t * model.duration;
            // Each ring bobs 0.8 up and down once over the duration, its phase offset by its
            // index.
            key.position = {0, y + 0.8f * std::sin(2.0f * kPi * t + static_cast<float>(s)), 0};
            // Ring s turns (s + 1) eighths of a turn over the duration, alternating direction: 45
            // degrees for ring 0, 405 for ring 8.
            key.rotation = axisAngle({0, 1, 0}, direction * (kPi / 4.0f) * static_cast<float>(s + 1) * t);
            // Two breaths per duration, scaling x and z between 0.88 and 1.12 while the height
            // stays.
            const float breathe = 1.0f + 0.12f * std::sin(4.0f * kPi * t + static_cast<float>(s) * 0.7f);
            key.scale = {breathe, 1.0f, breathe};
            ring.keys.push_back(key);
        }
        model.nodes.push_back(std::move(ring));
    }
    return model;
}

// Twelve helices around the z axis (the scene stands them upright), each turning about it.
ColladaModel tubes() {
    ColladaModel model;
    model.name = "bg_tubes";
    model.duration = 160.0f;
    constexpr int kTubes = 12;
    constexpr int kPoints = 240;
    constexpr int kKeys = 17;
    for (int i = 0; i < kTubes; ++i) {
        // Radii run from 5 to 19.3 in steps of 1.3; turns cycle from 2 to 3.4 every five tubes.
        const float radius = 5.0f + 1.3f * static_cast<float>(i);
        const float turns = 2.0f + 0.35f * static_cast<float>(i % 5);
        const float phase = static_cast<float>(i) * 2.4f;
        std::vector<Vec3> path;
        for (int p = 0; p < kPoints; ++p) {
            const float t = static_cast<float>(p) / (kPoints - 1);
            const float a = phase + 2.0f * kPi * turns * t;
            path.push_back({radius * std::cos(a), radius * std::sin(a), -50.0f + 100.0f * t});
        }
        ColladaNode node;
        char name[24];
        std::snprintf(name, sizeof name, "tube%02d", i);
        node.name = name;
        node.mesh = makeTube(path, 0.12f + 0.04f * static_cast<float>(i % 4), 8);
        const float direction = i % 2 == 0 ? 1.0f : -1.0f;
        const float revolutions = 1.0f + static_cast<float>(i % 3);
        for (int k = 0; k < kKeys; ++k) {
            const float t = static_cast<float>(k) / (kKeys - 1);
            NodeKey key;
            key.time = t * model.duration;
            key.position = {0, 0, 6.0f * std::sin(2.0f * kPi * t + static_cast<float>(i))};
            // Neighbouring tubes spin opposite ways, 1 to 3 full turns about z over the duration.
            key.rotation = axisAngle({0, 0, 1}, direction * 2.0f * kPi * revolutions * t);
            node.keys.push_back(key);
        }
        model.nodes.push_back(std::move(node));
    }
    return model;
}

std::string fileNameOf(const char* path) {
    const char* slash = std::strrchr(path, '/');
    // The part after the last '/', or the whole path when there is none.
    return slash != nullptr ? slash + 1 : path;
}

bool endsWith(const std::string& text, const char* suffix) {
    const size_t n = std::strlen(suffix);
    return text.size() >= n && text.compare(text.size() - n, n, suffix) == 0;
}

} // namespace

cGenMesh showObjModel(const std::string& fileName) {
    if (fileName == "sphere_explode2_r10.obj") {
        return explodedSphere();
    }
    if (fileName == "quadsphere.obj") {
        return quadSphere();
    }
    if (fileName == "octaframe.obj") {
        return octaFrame();
    }
    if (fileName == "kolidostairs.obj") {
        // One step: 2 wide, 1 deep, a quarter high; its top at y = 0, its front edge at z = 1.
        return makeBox({-1.0f, -0.25f, 0.0f}, {1.0f, 0.0f, 1.0f});
    }
    if (fileName == "kolidostairs_light.obj") {
        // A strip along the step's front edge, standing just above its top.
        return makeBox({-0.95f, 0.0f, 0.9f}, {0.95f, 0.04f, 0.98f});
    }
    if (fileName == "kolidostairs_box.obj") {
        return makeBox({-1, -1, -1}, {1, 1, 1});
    }
    if (fileName == "kolidostairs_textWhite.obj") {
        return tunnelText("FERROLUX", false);
    }
    if (fileName == "kolidostairs_textBlack.obj") {
        return tunnelText("NO EXIT", true);
    }
    if (fileName == "inv_sphere_r10_vert_uv.obj") {
        return makeSphere(10.0f, 32, 64, true);
    }
    return {};
}

ColladaModel showColladaModel(const std::string& fileName) {
    // Checks 12 greeting codes; names compare case-sensitively, so .DAE here and .dae below must
    // match the scene list exactly.
    for (int i = 0; i < 12; ++i) {
        if (fileName == std::string("Greet_") + scenefiles::kGreetings[i].code + ".DAE") {
            return greeting(i);
        }
    }
    if (fileName == "Tower_01.DAE") {
        return tower();
    }
    if (fileName == "bg_tubes.dae") {
        return tubes();
    }
    return {};
}

bool writeShowModels(const std::string& folder, std::ostream& log, std::string* error) {
    for (const scenefiles::SceneFile& file : scenefiles::kSceneFiles) {
        // 12 is the length of the data/models/ prefix; other scene files are skipped.
        if (std::strncmp(file.path, "data/models/", 12) != 0) {
            continue;
        }
        const std::string name = fileNameOf(file.path);
        const std::string path = folder + "/" + name;
        std::string text;
        // Any name not ending in .obj goes the COLLADA way.
        if (endsWith(name, ".obj")) {
            const cGenMesh mesh = showObjModel(name);
            if (mesh.empty()) {
                *error = "no design for " + name;
                return false;
            }
            text = objText(mesh, name.substr(0, name.size() - 4));
        } else {
            const ColladaModel model = showColladaModel(name);
            if (model.nodes.empty()) {
                *error = "no design for " + name;
                return false;
            }
            // Empty text means failure, with the error message left to colladaText.
            text = colladaText(model, error);
            if (text.empty()) {
                return false;
            }
        }
        log << "  " << name << " (" << text.size() / 1024 << " KiB)\n" << std::flush;
        // The first failed write stops the loop; files written before it stay.
        if (!writeFileAtomically(path, text, error)) {
            return false;
        }
    }
    return true;
}
