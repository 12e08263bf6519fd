// Whole-or-nothing output files: a write replaces the file at once and leaves no temporary file; a
// write that cannot finish leaves the old file as it was and no temporary file either.
#include "atomicFile.h"

#include "host/fileHelpers.h"
#include "support/cTempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

std::string contentsOf(const std::string& path) {
    std::string bytes;
    readWholeFile(path, bytes);
    return bytes;
}

TEST(AtomicFile, WriteReplacesTheFileAndLeavesNoTemporary) {
    cTempDir dir;
    const std::string path = dir.write("out.track", "old contents");
    std::string error;
    ASSERT_TRUE(writeFileAtomically(path, std::string("new"), &error)) << error;
    EXPECT_EQ(contentsOf(path), "new");
    EXPECT_FALSE(std::filesystem::exists(temporaryPathFor(path)));
    ASSERT_TRUE(writeFileAtomically(dir.file("empty"), std::string(), &error)) << error;
    EXPECT_EQ(std::filesystem::file_size(dir.file("empty")), 0u);
}

TEST(AtomicFile, AFailedWriteKeepsTheOldFile) {
    cTempDir dir;
    // The temporary name is taken by a folder, so the bytes cannot be written.
    const std::string blocked = dir.write("blocked.png", "old picture");
    std::filesystem::create_directory(temporaryPathFor(blocked));
    std::string error;
    EXPECT_FALSE(writeFileAtomically(blocked, std::string("new picture"), &error));
    EXPECT_EQ(error, "cannot write " + temporaryPathFor(blocked));
    EXPECT_EQ(contentsOf(blocked), "old picture");

    // The destination is a folder, so the rename fails: the temporary file goes away again.
    const std::string folder = dir.file("folder");
    std::filesystem::create_directories(folder + "/inside");
    EXPECT_FALSE(writeFileAtomically(folder, std::string("bytes"), &error));
    EXPECT_EQ(error.rfind("cannot rename " + temporaryPathFor(folder) + " to " + folder + ": ", 0), 0u) << error;
    EXPECT_TRUE(std::filesystem::is_directory(folder + "/inside"));
    EXPECT_FALSE(std::filesystem::exists(temporaryPathFor(folder)));
}

} // namespace
