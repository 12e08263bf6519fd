// A plug-in that calls GL itself loads its own entry-point table in init and draws through it: the
// table is empty before init (the host's table is not the plug-in's), filled after, and a direct
// call draws pixels. The show's GL plug-ins load theirs in init too.
#include "contract/cRenderModuleBase.h"
#include "gfx/gl/glTable.h"
#include "platform/dynamicLibrary.h"
#include "support/glContext.h"
#include "support/cNullGfxContext.h"
#include "support/sceneFakes.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr int kSize = 64;

void* openPlugin(const std::string& path) {
    std::string error;
    void* library = platform::openLibrary(path, &error);
    EXPECT_NE(library, nullptr) << error;
    return library;
}

TEST(GlDirectPlugin, LoadsItsTableInInitAndDrawsWithADirectCall) {
    ASSERT_TRUE(ensureGlContext(kSize, kSize));
    void* library = openPlugin(FERROLUX_TEST_GL_PLUGIN);
    ASSERT_NE(library, nullptr);
    std::string error;
    auto glLoaded = reinterpret_cast<bool (*)()>(platform::librarySymbol(library, "FerroluxTestGlLoaded", &error));
    auto create = reinterpret_cast<CreateSceneFunction>(platform::librarySymbol(library, "CreateScene", &error));
    ASSERT_NE(glLoaded, nullptr);
    ASSERT_NE(create, nullptr);

    EXPECT_FALSE(glLoaded()); // the test's own table is loaded; the plug-in's is not
    cRenderModuleBase* scene = create();
    cNullGfxContext gfx;
    cLoggingSync sync;
    sync.values["gldirect#r"] = 1.0f;
    sync.values["gldirect#g"] = 0.5f;
    sync.values["gldirect#b"] = 0.0f;
    cFakeModuleInput input(&gfx, &sync);
    testing::internal::CaptureStderr();
    scene->init(&input);
    const std::string loaderLog = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(glLoaded());
    EXPECT_EQ(loaderLog.find("glClear not initialized"), std::string::npos) << loaderLog;

    gl.glViewport(0, 0, kSize, kSize);
    gl.glClearColor(0, 0, 0, 1);
    gl.glClear(GL_COLOR_BUFFER_BIT);
    scene->render(&input);
    gl.glFinish();
    const std::vector<uint8_t> pixels = readPixels(0, 0, kSize, kSize);
    const auto at = [&](int x, int y, int channel) { return pixels[static_cast<size_t>((y * kSize + x) * 4 + channel)]; };
    EXPECT_EQ(at(5, 30, 0), 255);
    EXPECT_NEAR(at(5, 30, 1), 128, 1);
    EXPECT_EQ(at(5, 30, 2), 0);
    EXPECT_EQ(at(60, 30, 0), 0); // the right half stays as it was
}

TEST(GlDirectPlugin, TheShowsGlPluginsInitAndRenderInAContext) {
    ASSERT_TRUE(ensureGlContext(kSize, kSize));
    for (const char* file : {"RenderTreads.so", "RenderShatter.so", "RenderSwirl.so"}) {
        SCOPED_TRACE(file);
        void* library = openPlugin(std::string(FERROLUX_BIN_DIR) + "/" + file);
        ASSERT_NE(library, nullptr);
        std::string error;
        auto create = reinterpret_cast<CreateSceneFunction>(platform::librarySymbol(library, "CreateScene", &error));
        ASSERT_NE(create, nullptr);
        cRenderModuleBase* scene = create();
        cNullGfxContext gfx;
        cLoggingSync sync;
        cFakeModuleInput input(&gfx, &sync);
        testing::internal::CaptureStderr();
        scene->init(&input);
        scene->render(&input);
        EXPECT_EQ(testing::internal::GetCapturedStderr().find("not initialized"), std::string::npos);
    }
}

} // namespace
