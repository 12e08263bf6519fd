// The sync provider: time to row on the show's grid, lazy loading that asks the disk once per name,
// exact-case names, the open line and corrupt files.
#include "sync/cSyncRocket.h"

#include "host/fileHelpers.h"
#include "support/cTempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>

namespace {

// File access that serves tracks from memory and counts every open.
struct MemoryDisk {
    std::map<std::string, std::vector<uint8_t>> files;
    std::vector<std::string> opened;
};
MemoryDisk* g_disk = nullptr;

struct MemoryFile {
    const std::vector<uint8_t>* bytes;
    size_t position;
};

SyncIo memoryIo() {
    SyncIo io;
    io.open = [](const char* path, const char*) -> void* {
        g_disk->opened.push_back(path);
        auto found = g_disk->files.find(path);
        return found == g_disk->files.end() ? nullptr : new MemoryFile{&found->second, 0};
    };
    io.read = [](void* destination, size_t size, size_t count, void* handle) -> size_t {
        auto* file = static_cast<MemoryFile*>(handle);
        const size_t items = std::min(count, (file->bytes->size() - file->position) / size);
        std::memcpy(destination, file->bytes->data() + file->position, items * size);
        file->position += items * size;
        return items;
    };
    io.close = [](void* handle) -> int {
        delete static_cast<MemoryFile*>(handle);
        return 0;
    };
    return io;
}

class SyncRocketTest : public testing::Test {
protected:
    SyncRocketTest() : m_rocket(140.0, 8.0) { g_disk = &m_disk; }
    ~SyncRocketTest() override { g_disk = nullptr; }

    void openOnMemory() {
        testing::internal::CaptureStdout();
        ASSERT_TRUE(m_rocket.open("sync/", memoryIo()));
        testing::internal::GetCapturedStdout();
    }

    MemoryDisk m_disk;
    cSyncRocket m_rocket;
};

TEST_F(SyncRocketTest, MusicTimeMapsToRowsAt140BpmAndEightRowsPerBeat) {
    EXPECT_NEAR(m_rocket.rowsPerSecond(), 18.0 + 2.0 / 3.0, 1e-12);
    EXPECT_DOUBLE_EQ(m_rocket.rowAt(1500), 28.0);
    EXPECT_NEAR(m_rocket.rowAt(1000), 18.666666666666668, 1e-12);

    m_disk.files["sync/_fade.track"] = serializeTrack({{0, 0.0f, kSyncLinear}, {28, 28.0f, kSyncStep}});
    openOnMemory();
    EXPECT_FLOAT_EQ(m_rocket.getValue("fade", 1000), 18.666666f);
    EXPECT_FLOAT_EQ(m_rocket.getValue("fade", 1500), 28.0f);
}

TEST_F(SyncRocketTest, AMissingTrackIsZeroAndTheDiskIsAskedOnlyOnce) {
    openOnMemory();
    testing::internal::CaptureStderr();
    for (int64_t ms : {0, 1000, 100000, -5}) {
        EXPECT_EQ(m_rocket.getValue("raymarch#layer", ms), 0.0f);
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(m_disk.opened, std::vector<std::string>{"sync/_raymarch#layer.track"});
}

TEST_F(SyncRocketTest, NamesDifferingOnlyInCaseAreDifferentTracks) {
    m_disk.files["sync/_a#x.track"] = serializeTrack({{0, 1.0f, kSyncStep}});
    m_disk.files["sync/_A#x.track"] = serializeTrack({{0, 2.0f, kSyncStep}});
    openOnMemory();
    EXPECT_EQ(m_rocket.getValue("a#x", 0), 1.0f);
    EXPECT_EQ(m_rocket.getValue("A#x", 0), 2.0f);
    EXPECT_EQ(m_rocket.getValue("a#x", 0), 1.0f);
    EXPECT_EQ(m_disk.opened.size(), 2u);
    EXPECT_EQ(m_rocket.device()->trackCount(), 2u);
}

TEST_F(SyncRocketTest, ACorruptFileGivesAnEmptyTrackAndOneErrorLine) {
    std::vector<uint8_t> bytes = serializeTrack({{0, 5.0f, kSyncStep}, {8, 6.0f, kSyncStep}});
    bytes.resize(bytes.size() - 4);
    m_disk.files["sync/_broken.track"] = bytes;
    openOnMemory();
    testing::internal::CaptureStderr();
    EXPECT_EQ(m_rocket.getValue("broken", 0), 0.0f);
    EXPECT_EQ(m_rocket.getValue("broken", 1000), 0.0f);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "## ERRR: ROCKET: corrupt track file \"sync/_broken.track\": promises 2 keys but holds 1\n");
}

TEST_F(SyncRocketTest, NamesTooLongForAPathAreMissingTracks) {
    openOnMemory();
    EXPECT_EQ(m_rocket.getValue(std::string(300, 'x'), 0), 0.0f);
    EXPECT_TRUE(m_disk.opened.empty());
}

TEST(SyncRocket, OpenLogsTheFolderAndTheCurrentDirectory) {
    cSyncRocket rocket(140.0, 8.0);
    testing::internal::CaptureStdout();
    ASSERT_TRUE(rocket.open());
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "# ROCKET reading from \"data/sync/\" (cwd \"" + currentDirectory() + "\")\n");

    testing::internal::CaptureStderr();
    EXPECT_FALSE(rocket.open(std::string(300, 'd')));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "# ROCKET: ERROR - failed creation\n");
}

TEST(SyncRocket, ReadsRealFilesThroughTheStandardFileAccess) {
    cTempDir dir;
    const std::vector<uint8_t> bytes = serializeTrack({{0, 0.0f, kSyncRamp}, {10, 1.0f, kSyncStep}});
    std::ofstream(dir.file("_ramp#x.track"), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    cSyncRocket rocket(140.0, 8.0);
    testing::internal::CaptureStdout();
    ASSERT_TRUE(rocket.open(dir.path() + "/"));
    testing::internal::GetCapturedStdout();
    // Row 5 is 5000 / 18.666 ms = 267.857 ms; take the nearest whole millisecond above.
    EXPECT_NEAR(rocket.getValue("ramp#x", 268), 0.25, 0.001);
}

TEST(SyncRocket, ValueBeforeOpenIsZero) {
    cSyncRocket rocket(140.0, 8.0);
    EXPECT_EQ(rocket.getValue("anything", 1000), 0.0f);
}

} // namespace
