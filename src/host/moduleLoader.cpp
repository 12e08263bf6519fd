// Plug-in loading with its log lines.
#include "host/moduleLoader.h"

#include "host/fileHelpers.h"
#include "platform/dynamicLibrary.h"

#include <iostream>

ModuleLoader::ModuleLoader(std::string pluginFolder, std::string cacheFolder, std::string pattern)
    : m_pluginFolder(std::move(pluginFolder)), m_cacheFolder(std::move(cacheFolder)), m_pattern(std::move(pattern)) {}

ModuleLoader::~ModuleLoader() {
    for (ModuleRecord* record : m_records) {
        delete record;
    }
}

void ModuleLoader::loadAll() {
    std::vector<std::string> stale;
    findFiles(m_cacheFolder + kCachedLibraryPattern, stale);
    for (const std::string& name : stale) {
        deleteFile(m_cacheFolder + name);
    }

    std::vector<std::string> found;
    findFiles(m_pluginFolder + m_pattern, found);
    if (found.empty()) {
        std::cerr << "## WARN: didn't find any dlls in \"" << m_pluginFolder << m_pattern << "\"" << std::endl;
        std::cerr << "# cwd: " << currentDirectory() << std::endl;
        return;
    }
    for (const std::string& name : found) {
        auto* record = new ModuleRecord;
        record->fileName = name;
        copyFile(m_pluginFolder + name, m_cacheFolder + name, true);
        load(record);
        m_records.push_back(record);
    }
}

void ModuleLoader::load(ModuleRecord* record) {
    const std::string path = m_cacheFolder + record->fileName;
    std::string error;
    void* library = platform::openLibrary(path, &error);
    if (library == nullptr) {
        std::cerr << "## ERRR: code module-load failed: \"" << path << "\"" << std::endl;
        if (!error.empty()) {
            std::cerr << "##        " << error << std::endl;
        }
        std::cerr << "##        cwd: \"" << currentDirectory() << "\"" << std::endl;
        return;
    }
    const auto createScene =
        reinterpret_cast<CreateSceneFunction>(platform::librarySymbol(library, kCreateSceneExport, &error));
    if (createScene == nullptr) {
        // Without its creator the library cannot give a scene: it counts as a failed load, and its
        // record says so with an empty loaded path.
        std::cerr << "## ERRR: code module-load failed: \"" << path << "\" has no " << kCreateSceneExport << " export"
                  << std::endl;
        if (!error.empty()) {
            std::cerr << "##        " << error << std::endl;
        }
        platform::closeLibrary(library);
        return;
    }
    record->library = library;
    record->loadedPath = path;
    std::string ignored;
    record->deleteScene =
        reinterpret_cast<DeleteSceneFunction>(platform::librarySymbol(library, kDeleteSceneExport, &ignored));
    record->createScene = createScene;
    record->scene = record->createScene();
}
