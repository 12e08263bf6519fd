// One music time per frame: the driver reads its clock once, and the layer decisions and every scene
// see that time, however the clock moves while the frame is drawn.
#include "host/frameClock.h"
#include "host/showFrames.h"

#include "contract/cModuleInput.h"
#include "contract/iSync.h"
#include "support/cNullGfxContext.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A clock that moves on every reading, as the music does while a frame is drawn.
class RunningClock final : public iClock {
public:
    int64_t nowMs() override {
        m_now += 7;
        ++reads;
        return m_now;
    }
    int reads = 0;

private:
    int64_t m_now = 990;
};

// Layer 1 for every track; records the times it was asked at.
class RecordingSync final : public iSync {
public:
    float getValue(const std::string& name, const int64_t& ms) override {
        asked.push_back(name + "@" + std::to_string(ms));
        return 1.0f;
    }
    std::vector<std::string> asked;
};

class TimeReadingScene final : public cRenderModuleBase {
public:
    explicit TimeReadingScene(std::string name) : m_name(std::move(name)) {}
    void init(iModuleInput*) override {}
    void render(iModuleInput* input) override {
        seenMs.push_back(input->getTimeMs());
        seenMs.push_back(input->getTimeMs());
        seenSeconds.push_back(input->getTimeSeconds());
    }
    void reserved() override {}
    const char* name() override { return m_name.c_str(); }
    std::vector<int64_t> seenMs;
    std::vector<float> seenSeconds;

private:
    std::string m_name;
};

class FrameTimeTest : public testing::Test {
protected:
    FrameTimeTest() {
        m_input.setGfx(&m_gfx);
        m_input.setSync(&m_sync);
        for (const char* name : {"a", "b", "c"}) {
            m_scenes.push_back(std::make_unique<TimeReadingScene>(name));
            m_records.push_back(std::make_unique<ModuleRecord>());
            m_records.back()->scene = m_scenes.back().get();
            m_pointers.push_back(m_records.back().get());
        }
    }
    cNullGfxContext m_gfx;
    RecordingSync m_sync;
    cModuleInput m_input;
    std::vector<std::unique_ptr<TimeReadingScene>> m_scenes;
    std::vector<std::unique_ptr<ModuleRecord>> m_records;
    std::vector<ModuleRecord*> m_pointers;
};

TEST_F(FrameTimeTest, EveryReadingInAFrameIsTheTimeTheClockGaveOnce) {
    RunningClock clock;
    const int64_t first = renderFrame(&m_gfx, &m_input, &clock, m_pointers);
    EXPECT_EQ(clock.reads, 1);
    EXPECT_EQ(first, 997);
    EXPECT_EQ(m_sync.asked, (std::vector<std::string>{"a#layer@997", "b#layer@997", "c#layer@997"}));
    for (const auto& scene : m_scenes) {
        SCOPED_TRACE(scene->name());
        EXPECT_EQ(scene->seenMs, (std::vector<int64_t>{997, 997}));
        EXPECT_EQ(scene->seenSeconds, (std::vector<float>{0.997f}));
    }

    // The next frame takes the clock's next reading, and only one.
    const int64_t second = renderFrame(&m_gfx, &m_input, &clock, m_pointers);
    EXPECT_EQ(clock.reads, 2);
    EXPECT_EQ(second, 1004);
    EXPECT_EQ(m_scenes[2]->seenMs.back(), 1004);
}

TEST_F(FrameTimeTest, FrameCounterAdvancesOncePerFrameAndWraps) {
    cFixedClock clock;
    clock.set(5);
    m_gfx.frameCounter = 2147483646;
    renderFrame(&m_gfx, &m_input, &clock, m_pointers);
    EXPECT_EQ(m_gfx.frameCounter, 2147483647);
    renderFrame(&m_gfx, &m_input, &clock, m_pointers);
    EXPECT_EQ(m_gfx.frameCounter, 0);
}

TEST(FixedClock, ShowsTheTimeItWasSetTo) {
    cFixedClock clock;
    EXPECT_EQ(clock.nowMs(), 0);
    clock.set(123456);
    EXPECT_EQ(clock.nowMs(), 123456);
    EXPECT_EQ(clock.nowMs(), 123456);
}

} // namespace
