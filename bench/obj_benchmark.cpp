// OBJ reading throughput: our loader (read, triangulate, build the indexed mesh, as the model cache
// does) beside Assimp's OBJ importer (triangulated and with identical vertices joined, so both end
// with an indexed triangle mesh) on one generated torus of quads with texture coordinates and normals.
#include "mesh_files/obj/objMesh.h"

#include <assimp/cimport.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

namespace {

constexpr int kRings = 600;
constexpr int kSegments = 400;

// The torus file, written once per run and removed at exit.
class TorusFile {
public:
    TorusFile() {
        m_path = (std::filesystem::temp_directory_path() / "ferrolux_obj_benchmark_torus.obj").string();
        std::ofstream out(m_path, std::ios::binary | std::ios::trunc);
        char line[128] = {};
        for (int r = 0; r < kRings; ++r) {
            const double a = 6.283185307179586 * r / kRings;
            for (int s = 0; s < kSegments; ++s) {
                const double b = 6.283185307179586 * s / kSegments;
                const double nx = std::cos(a) * std::cos(b);
                const double ny = std::sin(a) * std::cos(b);
                const double nz = std::sin(b);
                std::snprintf(line, sizeof(line), "v %.6f %.6f %.6f\nvt %.6f %.6f\nvn %.6f %.6f %.6f\n",
                              3.0 * std::cos(a) + nx, 3.0 * std::sin(a) + ny, nz,
                              static_cast<double>(r) / kRings, static_cast<double>(s) / kSegments, nx, ny,
                              nz);
                out << line;
            }
        }
        for (int r = 0; r < kRings; ++r) {
            for (int s = 0; s < kSegments; ++s) {
                const int a = r * kSegments + s + 1;
                const int b = ((r + 1) % kRings) * kSegments + s + 1;
                const int c = ((r + 1) % kRings) * kSegments + (s + 1) % kSegments + 1;
                const int d = r * kSegments + (s + 1) % kSegments + 1;
                std::snprintf(line, sizeof(line), "f %d/%d/%d %d/%d/%d %d/%d/%d %d/%d/%d\n", a, a, a, b, b, b,
                              c, c, c, d, d, d);
                out << line;
            }
        }
        out.close();
        m_bytes = static_cast<double>(std::filesystem::file_size(m_path));
    }
    ~TorusFile() { std::filesystem::remove(m_path); }
    TorusFile(const TorusFile&) = delete;
    TorusFile& operator=(const TorusFile&) = delete;

    const std::string& path() const { return m_path; }
    double bytes() const { return m_bytes; }
    static double triangles() { return 2.0 * kRings * kSegments; }

private:
    std::string m_path;
    double m_bytes = 0.0;
};

const TorusFile& torus() {
    static const TorusFile file;
    return file;
}

void reportRates(benchmark::State& state, size_t triangles) {
    const double runs = static_cast<double>(state.iterations());
    state.counters["MB/s"] = benchmark::Counter(torus().bytes() * runs / 1e6, benchmark::Counter::kIsRate);
    state.counters["triangles/s"] =
        benchmark::Counter(static_cast<double>(triangles) * runs, benchmark::Counter::kIsRate);
    state.counters["MB"] = torus().bytes() / 1e6;
}

void BM_OurObjLoader(benchmark::State& state) {
    const std::string& path = torus().path(); // written before the clock starts
    std::ostream discard(nullptr);            // the loader's progress and warning lines
    size_t triangles = 0;
    for (auto _ : state) {
        ObjMesh mesh;
        loadObjMesh(path, mesh, discard, discard);
        triangles = mesh.indices.size() / 3;
        benchmark::DoNotOptimize(mesh.indices.data());
    }
    if (static_cast<double>(triangles) != TorusFile::triangles()) {
        state.SkipWithError("our loader read the wrong number of triangles");
    }
    reportRates(state, triangles);
}

void BM_AssimpObjImporter(benchmark::State& state) {
    const std::string& path = torus().path();
    size_t triangles = 0;
    for (auto _ : state) {
        const aiScene* scene =
            aiImportFile(path.c_str(), aiProcess_Triangulate | aiProcess_JoinIdenticalVertices);
        triangles = 0;
        for (unsigned int m = 0; scene != nullptr && m < scene->mNumMeshes; ++m) {
            triangles += scene->mMeshes[m]->mNumFaces;
        }
        aiReleaseImport(scene);
    }
    if (static_cast<double>(triangles) != TorusFile::triangles()) {
        state.SkipWithError("Assimp read the wrong number of triangles");
    }
    reportRates(state, triangles);
}

BENCHMARK(BM_OurObjLoader)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AssimpObjImporter)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
