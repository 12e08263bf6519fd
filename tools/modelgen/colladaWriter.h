// COLLADA output through Assimp's own exporter: a node tree built in code, one mesh per node that
// has one, and node animation as translation, rotation and scale keys per node (the exporter bakes
// each key into a matrix; the importer takes them apart again). The exporter stamps the file with
// the time of writing; the stamps are fixed here, so equal models give equal bytes.
#pragma once

#include "genMesh.h"

#include <string>
#include <vector>

struct NodeKey {
    float time = 0.0f; // in ticks
    Vec3 position;
    Quat rotation;
    Vec3 scale{1, 1, 1};
};

struct ColladaNode {
    std::string name;  // unique, a valid XML id
    int parent = -1;   // an earlier node, or -1 for a child of the scene root
    Vec3 translation;  // rest transform: translation * rotation
    Quat rotation;
    cGenMesh mesh;              // may be empty
    std::vector<NodeKey> keys; // none, or at least two
};

struct ColladaModel {
    std::string name;
    std::vector<ColladaNode> nodes;
    float duration = 0.0f; // ticks; the length of the animation
    float ticksPerSecond = 24.0f;
};

// The document's text; empty with the reason when the exporter fails.
std::string colladaText(const ColladaModel& model, std::string* error);
