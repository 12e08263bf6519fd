// The plug-in loader: finds the scene libraries by pattern in the program's folder, copies each into
// the cache folder, loads the copy, resolves the two exports and creates the scene. Loading copies
// leaves the library files free to be rebuilt while the show runs. Libraries stay loaded until the
// process ends.
#pragma once

#include "contract/cRenderModuleBase.h"

#include <string>
#include <vector>

struct ModuleRecord {
    std::string fileName;   // as found, without folder
    std::string loadedPath; // the cached copy that was loaded; empty when loading failed
    void* library = nullptr;
    CreateSceneFunction createScene = nullptr;
    DeleteSceneFunction deleteScene = nullptr;
    cRenderModuleBase* scene = nullptr; // null when loading failed
};

class ModuleLoader {
public:
    // Folders end with a separator; the cache folder must exist.
    ModuleLoader(std::string pluginFolder, std::string cacheFolder, std::string pattern);
    // Frees the records (the host keeps its loader for the whole run; tests do not). Scenes belong to
    // their plug-ins and libraries stay loaded.
    ~ModuleLoader();
    ModuleLoader(const ModuleLoader&) = delete;
    ModuleLoader& operator=(const ModuleLoader&) = delete;

    // Empties the cache of "*.so" files, then copies, loads and creates a scene for every file that
    // matches the pattern, in the order the folder search returns them.
    void loadAll();

    const std::vector<ModuleRecord*>& records() const { return m_records; }

private:
    void load(ModuleRecord* record);

    std::string m_pluginFolder;
    std::string m_cacheFolder;
    std::string m_pattern;
    std::vector<ModuleRecord*> m_records;
};

// Names of this platform: the plug-in pattern and the cache's library pattern.
constexpr const char* kPluginPattern = "render*.so";
constexpr const char* kCachedLibraryPattern = "*.so";
