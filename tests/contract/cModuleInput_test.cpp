// The module input: time from the music player, band energies and the per-frame query log.
#include "contract/cModuleInput.h"

#include "sound/cSoundModule_bass.h"
#include "support/cNullGfxContext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

TEST(SpectrumBand, ClampsEachBinAboveTheFloorToOne) {
    const std::vector<float> bins{0.1f, 0.5f, 2.0f, 0.3f, 0.9f};
    struct Case {
        int32_t first;
        int32_t last;
        float floor;
        float expected;
    };
    const Case cases[] = {
        {0, 0, 0.2f, 0.0f},                    // below the floor: nothing
        {2, 2, 0.5f, 1.0f},                    // more than 1 above: exactly 1
        {1, 1, 0.2f, 0.3f},
        {0, 4, 0.0f, std::sqrt(0.01f + 0.25f + 1.0f + 0.09f + 0.81f)},
        {3, 1, 0.0f, 0.0f},                    // first after last
        {-5, 1, 0.0f, std::sqrt(0.01f + 0.25f)}, // bins outside the spectrum count as nothing
        {3, 1000, 0.0f, std::sqrt(0.09f + 0.81f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.first) + ".." + std::to_string(c.last));
        EXPECT_NEAR(spectrumBandEnergy(bins.data(), 5, c.first, c.last, c.floor), c.expected, 1e-6);
    }
}

class ModuleInputTest : public testing::Test {
protected:
    ModuleInputTest() {
        m_input.setGfx(&m_gfx);
        m_input.setSound(&m_player); // no channel: spectra stay as they are (zero), time is negative
    }
    cNullGfxContext m_gfx;
    cSoundModule_bass m_player;
    cModuleInput m_input;
};

TEST_F(ModuleInputTest, BandOfASilentSpectrumComesFromTheFloorAlone) {
    // Zero bins with floor -0.5 contribute 0.25 each; floor -2 clamps to 1 each.
    EXPECT_FLOAT_EQ(m_input.getSpectrumBand(0, 3, -0.5f, 1024), 1.0f);
    EXPECT_FLOAT_EQ(m_input.getSpectrumBand(0, 3, -2.0f, 1024), 2.0f);
}

TEST_F(ModuleInputTest, LogKeepsTheQueriesOfTheCurrentFrame) {
    m_gfx.frameCounter = 7;
    m_input.getSpectrumBand(0, 3, 0.0f, 1024);
    m_input.getSpectrumBand(5, 2, 0.0f, 256);
    ASSERT_EQ(m_input.logCount(), 2);
    EXPECT_EQ(m_input.logFrame(), 7);
    EXPECT_EQ(m_input.logEntry(1).firstBin, 5);
    EXPECT_EQ(m_input.logEntry(1).lastBin, 2);
    EXPECT_EQ(m_input.logEntry(1).result, 0.0f);
    EXPECT_EQ(m_input.logEntry(1).spectrumSize, 256);

    m_gfx.frameCounter = 8;
    m_input.getSpectrumBand(1, 1, 0.0f, 128);
    EXPECT_EQ(m_input.logCount(), 1);
    EXPECT_EQ(m_input.logFrame(), 8);
}

TEST_F(ModuleInputTest, MoreThanSixtyFourQueriesInAFrameAreNotLogged) {
    for (int i = 0; i < 100; ++i) {
        m_input.getSpectrumBand(i, i + 1, 0.0f, 1024);
    }
    EXPECT_EQ(m_input.logCount(), cModuleInput::kLogCapacity);
    EXPECT_EQ(m_input.logEntry(63).firstBin, 63);
}

TEST_F(ModuleInputTest, BinsBeyondTheBufferAreNeverRead) {
    EXPECT_FLOAT_EQ(m_input.getSpectrumBand(16000, 20000, -0.5f, 16384), std::sqrt(384 * 0.25f));
    testing::internal::CaptureStderr();
    EXPECT_FLOAT_EQ(m_input.getSpectrumBand(-100, 100000, -0.5f, 100), std::sqrt(100 * 0.25f));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "## ERRR: fft-window must be 2^n\n");
}

TEST_F(ModuleInputTest, TimeComesFromTheMusicPlayer) {
    // Without a channel the player has no position: the show's clock reads negative, never the end.
    EXPECT_LT(m_input.getTimeMs(), 0);
    EXPECT_FLOAT_EQ(m_input.getTimeSeconds(), static_cast<float>(m_input.getTimeMs()) / 1000.0f);
    cModuleInput unconnected;
    EXPECT_EQ(unconnected.getTimeMs(), 0);
}

} // namespace
