// The show's models, designed in code: the kaleidoscope's three shapes (sphere radius 10 about the
// origin), the stairs' step, light strip, box and lettering, the destruction's sky sphere, twelve
// shattering greetings and an animated tower, and the attractor's tube background.
#pragma once

#include "colladaWriter.h"
#include "genMesh.h"

#include <ostream>
#include <string>

// Each OBJ model by file name (e.g. "quadsphere.obj"); an empty mesh for an unknown name.
cGenMesh showObjModel(const std::string& fileName);
// Each COLLADA model by file name (e.g. "Tower_01.DAE"); a model without nodes for an unknown name.
ColladaModel showColladaModel(const std::string& fileName);

// Writes every model of the scene file list into the folder, one progress line per file on log.
bool writeShowModels(const std::string& folder, std::ostream& log, std::string* error);
