// Track evaluation between, before and after keys for each interpolation, and the reading of track
// files that lie about their contents.
#include "sync/syncTrack.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

std::vector<SyncKey> twoKeys(int type) { return {{0, 0.0f, type}, {10, 1.0f, kSyncStep}}; }

TEST(SyncTrack, InterpolatesHalfwayByTheEarlierKeysType) {
    struct Case {
        const char* name;
        int type;
        double atRow5;
        double atRow2_5;
    };
    const Case cases[] = {
        {"step", kSyncStep, 0.0, 0.0},
        {"linear", kSyncLinear, 0.5, 0.25},
        {"smooth", kSyncSmooth, 0.5, 0.15625},
        {"ramp", kSyncRamp, 0.25, 0.0625},
        {"unknown type 4", 4, 0.0, 0.0},
        {"unknown type -1", -1, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(evaluateTrack(twoKeys(c.type), 5.0), c.atRow5);
        EXPECT_DOUBLE_EQ(evaluateTrack(twoKeys(c.type), 2.5), c.atRow2_5);
    }
}

TEST(SyncTrack, HoldsTheFirstValueBeforeAndTheLastValueAfterTheKeys) {
    const std::vector<SyncKey> keys{{4, 2.0f, kSyncLinear}, {8, 6.0f, kSyncLinear}, {12, -1.0f, kSyncRamp}};
    struct Case {
        double row;
        double value;
    };
    for (const Case c : {Case{-100.0, 2.0}, Case{3.99, 2.0}, Case{4.0, 2.0}, Case{6.0, 4.0}, Case{8.0, 6.0},
                         Case{12.0, -1.0}, Case{12.5, -1.0}, Case{1e12, -1.0}, Case{-1e12, 2.0}}) {
        SCOPED_TRACE(c.row);
        EXPECT_DOUBLE_EQ(evaluateTrack(keys, c.row), c.value);
    }
}

TEST(SyncTrack, SingleKeyAndEmptyTracks) {
    EXPECT_EQ(evaluateTrack({{7, 3.5f, kSyncSmooth}}, -5.0), 3.5);
    EXPECT_EQ(evaluateTrack({{7, 3.5f, kSyncSmooth}}, 7.5), 3.5);
    EXPECT_EQ(evaluateTrack({}, 7.5), 0.0);
}

TEST(SyncTrack, StepHoldsUntilTheNextKeyWhateverTheFraction) {
    const std::vector<SyncKey> keys{{0, 1.0f, kSyncStep}, {1, 2.0f, kSyncStep}, {3, 3.0f, kSyncStep}};
    EXPECT_EQ(evaluateTrack(keys, 0.999), 1.0);
    EXPECT_EQ(evaluateTrack(keys, 1.0), 2.0);
    EXPECT_EQ(evaluateTrack(keys, 2.999), 2.0);
}

TEST(SyncTrack, KeysFarApartDoNotOverflowTheRowDifference) {
    const std::vector<SyncKey> keys{{INT32_MIN, 0.0f, kSyncLinear}, {INT32_MAX, 1.0f, kSyncLinear}};
    EXPECT_NEAR(evaluateTrack(keys, 0.0), 0.5, 1e-9);
}

TEST(SyncTrack, FileBytesRoundTrip) {
    const std::vector<SyncKey> keys{{0, 0.25f, kSyncLinear}, {32, -7.5f, kSyncRamp}, {40, 1e-8f, 99}};
    const std::vector<uint8_t> bytes = serializeTrack(keys);
    ASSERT_EQ(bytes.size(), 4u + 3u * 9u);
    // Little-endian count, then row, value and type per key, no padding.
    EXPECT_EQ(bytes[0], 3);
    EXPECT_EQ(bytes[4 + 9], 32);
    EXPECT_EQ(bytes[4 + 9 * 2 + 8], 99);
    std::vector<SyncKey> read;
    std::string reason;
    ASSERT_TRUE(parseTrackBytes(bytes.data(), bytes.size(), &read, &reason)) << reason;
    ASSERT_EQ(read.size(), keys.size());
    for (size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(read[i].row, keys[i].row);
        EXPECT_EQ(std::memcmp(&read[i].value, &keys[i].value, sizeof(float)), 0);
        EXPECT_EQ(read[i].type, keys[i].type);
    }
}

TEST(SyncTrack, TypeByteIsSignExtended) {
    std::vector<uint8_t> bytes = serializeTrack({{0, 1.0f, kSyncStep}});
    bytes[4 + 8] = 0xff;
    std::vector<SyncKey> read;
    std::string reason;
    ASSERT_TRUE(parseTrackBytes(bytes.data(), bytes.size(), &read, &reason));
    EXPECT_EQ(read[0].type, -1);
}

TEST(SyncTrack, FilesThatLieAboutTheirKeysAreRejectedWhole) {
    const std::vector<uint8_t> good = serializeTrack({{0, 1.0f, kSyncLinear}, {8, 2.0f, kSyncStep}});
    auto withCount = [&](int32_t count) {
        std::vector<uint8_t> bytes = good;
        std::memcpy(bytes.data(), &count, 4);
        return bytes;
    };
    auto truncated = [&](size_t size) { return std::vector<uint8_t>(good.begin(), good.begin() + size); };
    std::vector<uint8_t> outOfOrder = good;
    outOfOrder[4 + 9] = 0; // second key on row 0, the same as the first

    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* reason;
    };
    const Case cases[] = {
        {"empty", {}, "shorter than its key count (0 bytes)"},
        {"three bytes", truncated(3), "shorter than its key count (3 bytes)"},
        {"one key short", truncated(good.size() - 1), "promises 2 keys but holds 1"},
        {"negative count", withCount(-1), "negative key count -1"},
        {"absurd count", withCount(INT32_MAX), "promises 2147483647 keys but holds 2"},
        {"rows out of order", outOfOrder, "key 1 at row 0 is not after row 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<SyncKey> keys{{1, 1.0f, 0}};
        std::string reason;
        EXPECT_FALSE(parseTrackBytes(c.bytes.data(), c.bytes.size(), &keys, &reason));
        EXPECT_EQ(reason, c.reason);
        EXPECT_TRUE(keys.empty());
    }
}

TEST(SyncTrack, BytesAfterThePromisedKeysAreIgnored) {
    std::vector<uint8_t> bytes = serializeTrack({{0, 1.0f, kSyncLinear}});
    bytes.push_back(0xAB);
    std::vector<SyncKey> keys;
    std::string reason;
    EXPECT_TRUE(parseTrackBytes(bytes.data(), bytes.size(), &keys, &reason));
    EXPECT_EQ(keys.size(), 1u);
}

} // namespace
