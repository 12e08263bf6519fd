// The plug-in loader on real libraries: cache emptied first, copies loaded in folder-search order,
// failed loads reported and kept as records without scene, and separate module state per plug-in.
#include "host/moduleLoader.h"

#include "host/fileHelpers.h"
#include "platform/dynamicLibrary.h"
#include "post/post_common.h"
#include "support/cTempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace {

class ModuleLoaderTest : public testing::Test {
protected:
    ModuleLoaderTest() {
        std::filesystem::create_directory(m_dir.file("bin"));
        std::filesystem::create_directory(m_dir.file("bin/dll_cache"));
    }

    // Runs only if loadAll was called. Records with no deleteScene are skipped, and passing the
    // scene pointer's address lets DeleteScene null it, as the DeleteScene test below shows.
    ~ModuleLoaderTest() override {
        // The show never deletes its scenes; a test gives them back to their plug-ins.
        if (m_loader) {
            for (ModuleRecord* record : m_loader->records()) {
                if (record->deleteScene != nullptr) {
                    record->deleteScene(&record->scene);
                }
            }
        }
    }

    // Copies a library built into FERROLUX_TEST_PLUGIN_DIR into bin/ under the same name. With
    // default options copy_file fails on an existing target, so each name can be added once per
    // test.
    void addPlugin(const std::string& name) {
        std::filesystem::copy_file(std::string(FERROLUX_TEST_PLUGIN_DIR) + "/" + name, m_dir.file("bin/" + name));
    }

    struct Run {
        ModuleLoader* loader;
        std::string err;
    };

    // Builds a new loader on each call, with bin/ as the search folder and bin/dll_cache/ as the
    // cache, both with trailing slashes. Stderr is captured only around loadAll, so err holds
    // exactly what loading printed.
    Run loadAll() {
        m_loader = std::make_unique<ModuleLoader>(m_dir.path() + "/bin/", m_dir.path() + "/bin/dll_cache/",
                                                  kPluginPattern);
        testing::internal::CaptureStderr();
        m_loader->loadAll();
        return {m_loader.get(), testing::internal::GetCapturedStderr()};
    }

    cTempDir m_dir;
    std::unique_ptr<ModuleLoader> m_loader;
};

// The libraries are copied in scrambled order, and the expected order is not byte order, which
// would put every "Render" name before "renderBroken". That "Render" names match "render*" at all
// shows the match ignores case.
TEST_F(ModuleLoaderTest, LoadsEveryMatchingLibraryInSearchOrderAndKeepsFailuresAsRecords) {
    for (const char* name : {"RenderFlatB.so", "RenderFlatA.so", "renderBroken.so", "RenderNoCreate.so"}) {
        addPlugin(name);
    }
    // Neither this file, whose name misses the pattern, nor the directory below, whose name
    // matches it, may become a record, which is why four records are expected from six candidates.
    m_dir.write("bin/notaplugin.so", "x");
    std::filesystem::create_directory(m_dir.file("bin/renderFolder.so"));
    // Left in the cache as if from an earlier run; the check at the end expects it gone, because
    // the cache is emptied before anything is copied.
    m_dir.write("bin/dll_cache/stale-from-last-run.so", "old");

    const Run run = loadAll();
    const std::vector<ModuleRecord*>& records = run.loader->records();
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0]->fileName, "renderBroken.so");
    EXPECT_EQ(records[1]->fileName, "RenderFlatA.so");
    EXPECT_EQ(records[2]->fileName, "RenderFlatB.so");
    EXPECT_EQ(records[3]->fileName, "RenderNoCreate.so");

    // A library that fails to open keeps its place in the record order, with neither scene nor
    // library.
    EXPECT_EQ(records[0]->scene, nullptr);
    EXPECT_EQ(records[0]->library, nullptr);
    ASSERT_NE(records[1]->scene, nullptr);
    EXPECT_STREQ(records[1]->scene->name(), "flat_a");
    EXPECT_STREQ(records[2]->scene->name(), "flat_b");
    // The loaded path is the copy in the cache, not the file in bin/.
    EXPECT_EQ(records[1]->loadedPath, m_dir.path() + "/bin/dll_cache/RenderFlatA.so");
    EXPECT_NE(records[1]->deleteScene, nullptr);
    // This library opens but lacks CreateScene, and is then kept like one that failed to open: no
    // scene, no library and an empty loaded path.
    EXPECT_EQ(records[3]->scene, nullptr);
    EXPECT_EQ(records[3]->loadedPath, "") << "a library without its creator is a failed load";
    EXPECT_EQ(records[3]->library, nullptr);

    const std::string broken = m_dir.path() + "/bin/dll_cache/renderBroken.so";
    // rfind at position 0 tests that err begins with this text. The broken library comes first,
    // and its message goes on over an indented "##" line that carries the platform's error.
    EXPECT_EQ(run.err.rfind("## ERRR: code module-load failed: \"" + broken + "\"\n##        ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find("##        cwd: \"" + currentDirectory() + "\"\n"), std::string::npos) << run.err;
    // The missing-export message names the cached copy and is followed by the platform's lookup
    // error for CreateScene.
    EXPECT_NE(run.err.find("## ERRR: code module-load failed: \"" + m_dir.path() +
                           "/bin/dll_cache/RenderNoCreate.so\" has no CreateScene export\n##        " +
                           m_dir.path() + "/bin/dll_cache/RenderNoCreate.so: undefined symbol: CreateScene\n"),
              std::string::npos)
        << run.err;
    EXPECT_FALSE(fileExists(m_dir.file("bin/dll_cache/stale-from-last-run.so")));
    EXPECT_TRUE(fileExists(m_dir.file("bin/dll_cache/RenderFlatA.so")));
}

// Each test library exports FerroluxTestModuleState, which returns the address of its own state.
// Two different addresses, both unlike the host's rnd_cursor, show that no state is shared.
TEST_F(ModuleLoaderTest, TwoPluginsHoldSeparateModuleState) {
    addPlugin("RenderFlatA.so");
    addPlugin("RenderFlatB.so");
    const Run run = loadAll();
    ASSERT_EQ(run.loader->records().size(), 2u);
    std::string error;
    using StateFunction = const void* (*)();
    using CountFunction = int (*)();
    // Looks the hook up in the record's library and calls it at once.
    auto stateOf = [&](const ModuleRecord* record) {
        return reinterpret_cast<StateFunction>(
            platform::librarySymbol(record->library, "FerroluxTestModuleState", &error))();
    };
    const void* stateA = stateOf(run.loader->records()[0]);
    const void* stateB = stateOf(run.loader->records()[1]);
    EXPECT_NE(stateA, stateB);
    EXPECT_NE(stateA, static_cast<const void*>(&rnd_cursor)) << "the host's copy is its own too";

    // Only the first scene is initialised, with no input. Reading the init counters back as 1 and
    // 0 shows the counter lives separately in each copy.
    run.loader->records()[0]->scene->init(nullptr);
    auto initCalls = [&](const ModuleRecord* record) {
        return reinterpret_cast<CountFunction>(
            platform::librarySymbol(record->library, "FerroluxTestInitCalls", &error))();
    };
    EXPECT_EQ(initCalls(run.loader->records()[0]), 1);
    EXPECT_EQ(initCalls(run.loader->records()[1]), 0);
    // Only the two exports (and the test hooks) are visible: engine symbols stay inside.
    EXPECT_EQ(platform::librarySymbol(run.loader->records()[0]->library, "rnd_cursor", &error), nullptr);
}

// With no candidates, the warning prints the search folder joined with the pattern, then a cwd
// line that starts with a single "#".
TEST_F(ModuleLoaderTest, NoPluginsLogsTheWarningAndTheFolder) {
    const Run run = loadAll();
    EXPECT_TRUE(run.loader->records().empty());
    EXPECT_EQ(run.err, "## WARN: didn't find any dlls in \"" + m_dir.path() + "/bin/render*.so\"\n# cwd: " +
                           currentDirectory() + "\n");
}

TEST_F(ModuleLoaderTest, WithoutTheCacheFolderTheCopyFailsAndTheLoadReportsIt) {
    addPlugin("RenderFlatA.so");
    // The cache folder is still empty here, since addPlugin copies into bin/, so remove deletes it
    // and the loader's copy into it must fail.
    std::filesystem::remove(m_dir.file("bin/dll_cache"));
    const Run run = loadAll();
    ASSERT_EQ(run.loader->records().size(), 1u);
    EXPECT_EQ(run.loader->records()[0]->scene, nullptr);
    // The copy error comes first, then the load failure, and the record is still kept without a
    // scene.
    EXPECT_EQ(run.err.rfind("## ERRR: copy failed: No such file or directory\n## ERRR: code module-load failed:", 0), 0u)
        << run.err;
}

// Opens the library directly, without the loader. The second DeleteScene call, made on an already
// null pointer, must leave it null.
TEST(DeleteScene, NullsThePointerAndIgnoresNull) {
    std::string error;
    void* library = platform::openLibrary(std::string(FERROLUX_TEST_PLUGIN_DIR) + "/RenderFlatA.so", &error);
    ASSERT_NE(library, nullptr) << error;
    auto create = reinterpret_cast<CreateSceneFunction>(platform::librarySymbol(library, "CreateScene", &error));
    auto destroy = reinterpret_cast<DeleteSceneFunction>(platform::librarySymbol(library, "DeleteScene", &error));
    cRenderModuleBase* scene = create();
    destroy(&scene);
    EXPECT_EQ(scene, nullptr);
    destroy(&scene);
    EXPECT_EQ(scene, nullptr);
}

} // namespace
