// The heard position between device callbacks, driven by exact clocks: regular, late and early
// callbacks, pause and resume, restart.
#include "sound/cPlaybackClock.h"

#include <gtest/gtest.h>

namespace {

constexpr int kRate = 44100;
constexpr int64_t kBuffer = 1024;
constexpr int64_t kMs = 1000000;
// Nanoseconds one buffer plays at the nominal rate.
constexpr int64_t kBufferNs = kBuffer * 1000000000 / kRate;

TEST(PlaybackClock, StandsAtZeroUntilTheFirstCallback) {
    cPlaybackClock clock(kRate);
    EXPECT_EQ(clock.position(0), 0);
    EXPECT_EQ(clock.position(500 * kMs), 0);
}

TEST(PlaybackClock, AdvancesAtTheNominalRateBetweenRegularCallbacks) {
    cPlaybackClock clock(kRate);
    int64_t now = 1000 * kMs;
    for (int i = 0; i < 10; ++i) {
        clock.delivered(kBuffer, now);
        // Halfway through each buffer the position is halfway into it.
        EXPECT_NEAR(clock.position(now + kBufferNs / 2), i * kBuffer + kBuffer / 2, 1);
        now += kBufferNs;
    }
    EXPECT_NEAR(clock.position(now), 10 * kBuffer, 1);
}

TEST(PlaybackClock, NeverRunsAheadOfWhatWasDelivered) {
    cPlaybackClock clock(kRate);
    clock.delivered(kBuffer, 0);
    EXPECT_EQ(clock.position(10 * kBufferNs), kBuffer);
    // A late callback continues from there without a jump.
    clock.delivered(kBuffer, 10 * kBufferNs);
    EXPECT_EQ(clock.position(10 * kBufferNs), kBuffer);
    EXPECT_NEAR(clock.position(10 * kBufferNs + kBufferNs / 4), kBuffer + kBuffer / 4, 1);
}

TEST(PlaybackClock, CatchesUpSmoothlyWhenTheDeviceRunsFast) {
    cPlaybackClock clock(kRate);
    // The device asks for the next buffer after only 80 % of a buffer's time: the position must not
    // jump to the new data but speed up, and stay within a small step between reads 1 ms apart.
    const int64_t period = kBufferNs * 8 / 10;
    int64_t previous = 0;
    int64_t maxStep = 0;
    int64_t now = 0;
    for (int i = 0; i < 50; ++i) {
        clock.delivered(kBuffer, now);
        for (int64_t t = now; t < now + period; t += kMs) {
            const int64_t p = clock.position(t);
            EXPECT_GE(p, previous);
            maxStep = std::max(maxStep, p - previous);
            previous = p;
        }
        now += period;
    }
    // Twice the nominal 44 frames per millisecond at most, and still following the device.
    EXPECT_LE(maxStep, 2 * kRate / 1000 + 1);
    EXPECT_GE(clock.position(now), clock.deliveredFrames() - 2 * kBuffer);
}

TEST(PlaybackClock, StandsStillWhilePausedAndContinuesAfterResume) {
    cPlaybackClock clock(kRate);
    clock.delivered(kBuffer * 4, 0);
    const int64_t atPause = clock.position(kBufferNs);
    clock.pause(kBufferNs);
    EXPECT_EQ(clock.position(kBufferNs * 3), atPause);
    EXPECT_TRUE(clock.paused());

    clock.resume(kBufferNs * 3);
    EXPECT_EQ(clock.position(kBufferNs * 3), atPause);
    EXPECT_NEAR(clock.position(kBufferNs * 4), atPause + kBuffer, 1);
}

TEST(PlaybackClock, ResetRestartsFromZeroAndKeepsThePause) {
    cPlaybackClock clock(kRate);
    clock.delivered(kBuffer, 0);
    clock.pause(kBufferNs);
    clock.reset();
    EXPECT_EQ(clock.position(kBufferNs * 2), 0);
    EXPECT_EQ(clock.deliveredFrames(), 0);
    EXPECT_TRUE(clock.paused());
}

TEST(PlaybackClock, StopsAtTheEndWhenNothingMoreIsDelivered) {
    cPlaybackClock clock(kRate);
    clock.delivered(kBuffer, 0);
    clock.delivered(0, kBufferNs / 2);
    EXPECT_EQ(clock.position(kBufferNs * 5), kBuffer);
}

} // namespace
