// Bars of the real song rendered and encoded in-process through the generator's own code path, kept
// to a few bars each so the tests stay quick (the full track is checked from the data build): the
// same bars give the same samples and bytes whatever was rendered before, levels follow the plan,
// and the kick ducks the bass.
#include "arrangement.h"
#include "mixer.h"
#include "song.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

double rmsDb(const std::vector<float>& samples) {
    double sum = 0.0;
    for (float s : samples) {
        sum += static_cast<double>(s) * s;
    }
    return 10.0 * std::log10(sum / static_cast<double>(samples.size()) + 1e-30);
}

float peakOf(const std::vector<float>& samples) {
    float peak = 0.0f;
    for (float s : samples) {
        peak = std::max(peak, std::fabs(s));
    }
    return peak;
}

class SongRender : public testing::Test {
protected:
    static void SetUpTestSuite() {
        s_arrangement = new Arrangement;
        std::vector<std::string> errors;
        ASSERT_TRUE(loadArrangement(FERROLUX_ARRANGEMENT_FILE, s_arrangement, &errors))
            << (errors.empty() ? "" : errors[0]);
    }
    static void TearDownTestSuite() { delete s_arrangement; }

    static SongAudio bars(int first, int last) { return renderSongBars(*s_arrangement, first, last, {}); }

    static Arrangement* s_arrangement;
};

Arrangement* SongRender::s_arrangement = nullptr;

TEST_F(SongRender, SameBarsGiveTheSameSamplesAndBytes) {
    std::vector<int> announced;
    const SongAudio first =
        renderSongBars(*s_arrangement, 24, 24, [&](int bar) { announced.push_back(bar); });
    EXPECT_EQ(announced, std::vector<int>{24});
    // Rendering other bars in between must not leave anything behind that changes the next render.
    const SongAudio other = bars(64, 64);
    const SongAudio again = bars(24, 24);
    ASSERT_EQ(first.interleaved.size(), static_cast<size_t>(75600 * 2));
    EXPECT_TRUE(first.interleaved == again.interleaved);
    EXPECT_FALSE(first.interleaved == other.interleaved);

    EncodedSong a;
    EncodedSong b;
    std::string error;
    ASSERT_TRUE(encodeSong(first, &a, &error)) << error;
    ASSERT_TRUE(encodeSong(again, &b, &error)) << error;
    EXPECT_TRUE(a.bytes == b.bytes);
    EXPECT_LE(a.decodedPeak, kDecodedCeiling);
    float decoded = 0.0f;
    ASSERT_TRUE(decodedPeakOf(a.bytes, &decoded));
    EXPECT_EQ(decoded, a.decodedPeak);
}

TEST_F(SongRender, LevelsFollowThePlanAndStayUnderTheCeiling) {
    // Odd bars, where a chord starts, so the pads of a partial render sound as in the song.
    const SongAudio intro = bars(7, 7);
    const SongAudio drop = bars(21, 21);
    const SongAudio pause = bars(51, 51);
    const SongAudio peak = bars(67, 67);
    const LimiterSettings limiter;
    for (const SongAudio* audio : {&intro, &drop, &pause, &peak}) {
        EXPECT_LE(peakOf(audio->interleaved), limiter.ceiling);
    }
    EXPECT_GT(rmsDb(drop.interleaved), -14.0);
    EXPECT_LT(rmsDb(intro.interleaved), rmsDb(drop.interleaved) - 5.0);
    EXPECT_LT(rmsDb(pause.interleaved), rmsDb(drop.interleaved) - 4.0);
    EXPECT_GT(rmsDb(peak.interleaved), rmsDb(drop.interleaved));
}

TEST_F(SongRender, TheLastBarsRunOnToTheSongsLength) {
    const SongAudio ending = bars(97, 100);
    const auto songFrames = static_cast<size_t>(std::llround(s_arrangement->lengthSeconds * kSongRate));
    EXPECT_EQ(ending.interleaved.size() / 2, songFrames - 96 * 75600);
    // The last chord sounds, then rings out: the song's last tenth of a second is near silence, and its
    // last sample is all but zero, so the stream's end does not click.
    EXPECT_GT(peakOf(std::vector<float>(ending.interleaved.begin(), ending.interleaved.begin() + 2 * 75600)),
              0.1f);
    EXPECT_LT(peakOf(std::vector<float>(ending.interleaved.end() - 2 * 4410, ending.interleaved.end())),
              0.01f);
    EXPECT_LT(std::fabs(ending.interleaved.back()), 1e-4f);
}

TEST(Mixer, TheKickDucksTheBassAndRecoversWithinTheBeat) {
    // A held bass note with four soft kicks over it; the bass alone is the mix minus the kicks alone.
    // Everything stays far below the soft clipper's knee, so the mix is linear.
    Score score;
    score.framesPerStep = 4725.0;
    score.bars = 2;
    score.frames = 2 * 75600;
    NoteEvent bass;
    bass.instrument = Instrument::Bass;
    bass.pitch = 41.0f;
    bass.velocity = 0.3f;
    bass.length = score.frames;
    for (int beat = 0; beat < 4; ++beat) {
        NoteEvent kick;
        kick.instrument = Instrument::Kick;
        kick.velocity = 0.2f;
        kick.frame = 75600 + beat * 18900;
        score.events.push_back(kick);
    }
    const MixResult kicksOnly = mixScore(score, 0, score.frames, {});
    score.events.insert(score.events.begin(), bass);
    const MixResult both = mixScore(score, 0, score.frames, {});
    auto bassLevel = [&](int64_t from, int64_t to) {
        double sum = 0.0;
        for (int64_t f = from; f < to; ++f) {
            const double d = both.interleaved[2 * f] - kicksOnly.interleaved[2 * f];
            sum += d * d;
        }
        return std::sqrt(sum / static_cast<double>(to - from));
    };
    const int64_t kick = 75600 + 2 * 18900;
    const double beforeKick = bassLevel(kick - 4000, kick);
    const double underKick = bassLevel(kick + 200, kick + 2200);
    const double lateInBeat = bassLevel(kick + 13000, kick + 17000);
    EXPECT_GT(beforeKick, 0.01);
    EXPECT_LT(underKick, 0.3 * beforeKick);
    EXPECT_NEAR(lateInBeat, beforeKick, 0.05 * beforeKick);
}

} // namespace
