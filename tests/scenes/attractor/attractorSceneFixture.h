// What the attractor scene's recording tests share: a recording graphics context (of the test's
// choice), the key-logging sync, buffer objects held in memory behind the recording GL table, and a
// scene whose init finds its GL table already loaded (so the recorder's entries stay in place).
#pragma once

#include "gfx/gl/glLoader.h"
#include "mesh_files/bufferGlFake.h"
#include "scenes/attractor/cRenderSwirl.h"
#include "support/glRecorder.h"
#include "support/sceneFakes.h"
#include "support/sceneRecordingGfx.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

template <typename Gfx>
class AttractorSceneFixture : public testing::Test {
protected:
    static void SetUpTestSuite() {
        testing::internal::CaptureStderr();
        loadGlFunctions([](const char*) -> void* { return nullptr; });
        testing::internal::GetCapturedStderr();
    }

    void SetUp() override {
        m_recorder = std::make_unique<cGlRecorder>();
        bufferfake::install();
        sync.values["attractor#campos_z"] = 8.0f; // the eye never sits on the centre
    }
    void TearDown() override { m_recorder.reset(); }

    void init() { scene.init(&input); }
    void renderFrame() { scene.render(&input); }

    long countCalls(const std::string& call) const {
        const auto& calls = m_recorder->calls();
        return static_cast<long>(std::count(calls.begin(), calls.end(), call));
    }
    // Recorded calls whose text starts with the entry point's name.
    std::vector<std::string> callsOf(const std::string& name) const {
        std::vector<std::string> found;
        for (const std::string& call : m_recorder->calls()) {
            if (call.rfind(name + "(", 0) == 0) {
                found.push_back(call);
            }
        }
        return found;
    }
    std::vector<SceneGfxEvent> matricesSet(const char* program, const char* uniform) const {
        std::vector<SceneGfxEvent> found;
        for (const SceneGfxEvent& e : gfx.eventsOf("setMatrix")) {
            if (e.program == program && e.name == uniform) {
                found.push_back(e);
            }
        }
        return found;
    }

    std::unique_ptr<cGlRecorder> m_recorder;
    Gfx gfx;
    cLoggingSync sync;
    cFakeModuleInput input{&gfx, &sync};
    cRenderSwirl scene;
};
