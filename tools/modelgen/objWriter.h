// Wavefront OBJ output in the subset the show's loader reads: positions, texture coordinates and
// normals listed first (one of each per vertex), then triangles as v/vt/vn corners under a `g` line
// per group. Numbers are printed with a fixed format, so equal meshes give equal bytes.
#pragma once

#include "genMesh.h"

#include <string>

std::string objText(const cGenMesh& mesh, const std::string& name);
