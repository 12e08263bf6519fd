// Scene import through Assimp: a model file (COLLADA in the show) becomes a cImportedScene. Assimp's
// scene lives only during the import; its messages go to standard output and to bin/assimp_log.txt
// for the length of each import.
#pragma once

#include "mesh_files/cImportedScene.h"

#include <memory>
#include <string>

struct aiScene;

// Assimp's TargetRealtime_MaxQuality preset plus Debone.
constexpr unsigned int kSceneImportFlags = 0x04379ECBu;

// The import behind loadScene. A file Assimp cannot import ends the process with -1 after
// "## ERRR: couldn't find model "<path>"" on standard output.
std::unique_ptr<cImportedScene> importScene(const std::string& path);
// The same import, returning null (with no line of its own) when Assimp cannot import the file.
std::unique_ptr<cImportedScene> tryImportScene(const std::string& path);
// The line importScene ends the process with.
std::string sceneImportFailureLine(const std::string& path);

// The conversion of an imported Assimp scene: nodes, meshes, then animations.
std::unique_ptr<cImportedScene> convertScene(const aiScene& scene);

// Imports with the same flags and measures every mesh vertex under its node's world transform. The
// caller owns the returned scene (aiReleaseImport); null, with all outputs zero, when the import fails.
const aiScene* sceneBounds(const std::string& path, float minimum[3], float maximum[3], float centre[3]);
