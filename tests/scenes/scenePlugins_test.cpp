// The five scene plug-ins as the host sees them: each loads, exports exactly CreateScene and
// DeleteScene, makes a scene with its name and deletes it with the argument checks; and two
// plug-ins built by the same function keep separate copies of the scene helpers' module state.
#include "contract/cRenderModuleBase.h"
#include "platform/dynamicLibrary.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <set>
#include <string>

namespace {

// One plug-in under test: the library file, looked up in the FERROLUX_BIN_DIR directory, and the
// exact string its scene must return from name().
struct PluginCase {
    const char* file;
    const char* sceneName;
};

const PluginCase kPlugins[] = {
    {"RenderGlow.so", "raymarch"},      {"RenderPrism.so", "kaleido3d"},  {"RenderTreads.so", "collidostairs"},
    {"RenderShatter.so", "destruction"}, {"RenderSwirl.so", "attractor"},
};

std::string pluginPath(const char* file) { return std::string(FERROLUX_BIN_DIR) + "/" + file; }

// The names `nm -D --defined-only` lists for a library.
std::set<std::string> exportedNames(const std::string& path) {
    std::set<std::string> names;
    // Single quotes keep a path with spaces as one shell argument. Stderr is merged into the pipe,
    // so any message nm prints is read as a line and ends up in the set, which fails the
    // comparison instead of being lost.
    const std::string command = "nm -D --defined-only '" + path + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        ADD_FAILURE() << "cannot run nm";
        return names;
    }
    char line[512];
    while (std::fgets(line, sizeof(line), pipe) != nullptr) {
        std::string text(line);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
            text.pop_back();
        }
        // An nm line is address, type letter and name, so the text after the last space is the
        // symbol name; a line with no space at all is kept whole.
        const size_t lastSpace = text.rfind(' ');
        names.insert(lastSpace == std::string::npos ? text : text.substr(lastSpace + 1));
    }
    // A non-zero exit from nm, such as for a missing file, also fails the test, with the command
    // shown.
    EXPECT_EQ(pclose(pipe), 0) << command;
    return names;
}

TEST(ScenePlugins, ExportOnlyCreateSceneAndDeleteScene) {
    for (const PluginCase& plugin : kPlugins) {
        SCOPED_TRACE(plugin.file);
        // Comparing whole sets means one missing or one extra exported symbol both fail.
        EXPECT_EQ(exportedNames(pluginPath(plugin.file)), (std::set<std::string>{"CreateScene", "DeleteScene"}));
    }
}

TEST(ScenePlugins, CreateNameAndDeleteTheirScene) {
    for (const PluginCase& plugin : kPlugins) {
        SCOPED_TRACE(plugin.file);
        std::string error;
        void* library = platform::openLibrary(pluginPath(plugin.file), &error);
        ASSERT_NE(library, nullptr) << error;
        auto create = reinterpret_cast<CreateSceneFunction>(platform::librarySymbol(library, "CreateScene", &error));
        auto destroy = reinterpret_cast<DeleteSceneFunction>(platform::librarySymbol(library, "DeleteScene", &error));
        ASSERT_NE(create, nullptr);
        ASSERT_NE(destroy, nullptr);
        cRenderModuleBase* scene = create();
        ASSERT_NE(scene, nullptr);
        EXPECT_STREQ(scene->name(), plugin.sceneName);
        // Stderr is captured from here so that the two assertion lines printed by the bad deletes
        // can be matched exactly.
        testing::internal::CaptureStderr();
        // The first call deletes the scene through the pointer's address and must leave the
        // caller's pointer null. The second call passes a pointer to null and must print the
        // "(*scene)" line. The third passes null itself and must print the "(scene)" line.
        destroy(&scene);
        EXPECT_EQ(scene, nullptr);
        destroy(&scene);
        destroy(nullptr);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "## ASSERT FAILED: (*scene) \n## ASSERT FAILED: (scene) \n");
        // Libraries stay loaded, as in the host.
    }
}

// A missing symbol records a non-fatal failure carrying the loader's error text, and the null is
// still returned, cast to the requested type.
template <typename Function>
Function symbol(void* library, const char* name) {
    std::string error;
    void* found = platform::librarySymbol(library, name, &error);
    EXPECT_NE(found, nullptr) << name << ": " << error;
    return reinterpret_cast<Function>(found);
}

TEST(ScenePlugins, TwoPluginsHoldSeparateCopiesOfTheHelpersState) {
    std::string error;
    void* a = platform::openLibrary(std::string(FERROLUX_TEST_PLUGIN_DIR) + "/RenderFlatA.so", &error);
    ASSERT_NE(a, nullptr) << error;
    void* b = platform::openLibrary(std::string(FERROLUX_TEST_PLUGIN_DIR) + "/RenderFlatB.so", &error);
    ASSERT_NE(b, nullptr) << error;

    using Address = const void* (*)();
    // Each library returns the address of its own table, so unequal addresses show the two
    // plug-ins do not share one copy.
    EXPECT_NE(symbol<Address>(a, "FerroluxTestKaleidoscopeTable")(),
              symbol<Address>(b, "FerroluxTestKaleidoscopeTable")());

    using SetFlag = void (*)(bool);
    using GetFlag = bool (*)();
    // Both flags must start true. Clearing a's flag while b's stays true shows the flag lives
    // separately in each library.
    ASSERT_TRUE(symbol<GetFlag>(a, "FerroluxTestBreakOnAssert")());
    ASSERT_TRUE(symbol<GetFlag>(b, "FerroluxTestBreakOnAssert")());
    symbol<SetFlag>(a, "FerroluxTestSetBreakOnAssert")(false);
    EXPECT_FALSE(symbol<GetFlag>(a, "FerroluxTestBreakOnAssert")());
    EXPECT_TRUE(symbol<GetFlag>(b, "FerroluxTestBreakOnAssert")());
    // The libraries are never closed, so a's flag is set back to true to leave it as it was found.
    symbol<SetFlag>(a, "FerroluxTestSetBreakOnAssert")(true);
}

} // namespace
