// `ferrolux-tool model info FILE.obj` and `ferrolux-tool scene info FILE.dae`: what the engine makes of
// a model or scene file, read by the engine's own loader and importer, so a file can be checked
// before the show loads it. Log lines of the loader and of Assimp go to the error stream.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

// args are the words after "model". Returns the process exit code.
int runModelCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
// args are the words after "scene". Returns the process exit code.
int runSceneCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

extern const char* const kModelUsage;
