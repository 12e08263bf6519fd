// File-system helpers: path splitting, absolute paths, wildcard search over a real folder, whole-file
// reads, copies and deletes with their error lines.
#include "host/fileHelpers.h"

#include "support/cTempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// One path with the expected results of both splitters.
struct SplitCase {
    const char* path;
    const char* fileName;
    const char* extension;
};

// The extension is taken after the last dot in the whole path, not just the name, and is the whole
// path when there is no dot: "folder.d/file" gives "d/file", "README" gives "README" and
// "trailing." gives an empty string.
const SplitCase kSplitCases[] = {
    {"bin\\", "", "bin\\"},
    {"bin/", "", "bin/"},
    {"archive.tar.gz", "archive.tar.gz", "gz"},
    {"README", "README", "README"},
    {"data/music/demotrack-2014-03-24e.ogg", "demotrack-2014-03-24e.ogg", "ogg"},
    {"data\\sync\\_raymarch#layer.track", "_raymarch#layer.track", "track"},
    {"mixed/sep\\name.txt", "name.txt", "txt"},
    {"folder.d/file", "file", "d/file"},
    {"trailing.", "trailing.", ""},
    {"", "", ""},
};

TEST(FileHelpers, FileNameAndExtensionSplitAtTheLastSeparator) {
    for (const SplitCase& c : kSplitCases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(fileNameOf(c.path), c.fileName);
        EXPECT_EQ(extensionOf(c.path), c.extension);
    }
}

TEST(FileHelpers, MakeAbsolutePathCombinesWithTheCurrentDirectory) {
    // The temporary folder becomes the current directory so expected paths do not depend on where
    // the tests run.
    cTempDir dir;
    const std::string previous = currentDirectory();
    setCurrentDirectory(dir.path());
    // Read back rather than using dir.path(), so the expected strings match the form
    // currentDirectory reports.
    const std::string cwd = currentDirectory();

    struct Case {
        const char* given;
        std::string expected;
    };
    // Backslashes become slashes, a trailing separator is kept, "." and ".." are resolved, and an
    // absolute path only has its separators changed.
    const Case cases[] = {
        {"bin\\", cwd + "/bin/"},
        {"bin\\dll_cache\\", cwd + "/bin/dll_cache/"},
        {"data/music/demotrack-2014-03-24e.ogg", cwd + "/data/music/demotrack-2014-03-24e.ogg"},
        {"data\\sync\\", cwd + "/data/sync/"},
        {"./data/../bin/x", cwd + "/bin/x"},
        {"/already/absolute\\path", "/already/absolute/path"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        EXPECT_EQ(makeAbsolutePath(c.given), c.expected);
    }
    // Restored at the end; the EXPECTs above do not stop the test, so this still runs after a
    // failed case.
    setCurrentDirectory(previous);
}

TEST(FileHelpers, WildcardMatchesIgnoringCase) {
    struct Case {
        const char* pattern;
        const char* name;
        bool matches;
    };
    // The match covers the whole name: "*" takes any run including none and "?" exactly one
    // character, so "librender.so" fails at the start and "RenderGlow.so.1" fails at the end.
    const Case cases[] = {
        {"render*.so", "RenderGlow.so", true},   {"render*.so", "renderx.SO", true},
        {"render*.so", "render.so", true},       {"render*.so", "librender.so", false},
        {"render*.so", "RenderGlow.so.1", false}, {"*.so", "a.so", true},
        {"r?nder*.so", "Ronder.so", true},       {"*", "", true},
        {"a*b*c", "aXbYbZc", true},              {"a*b*c", "aXbYbZ", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " ~ " + c.name);
        EXPECT_EQ(wildcardMatch(c.pattern, c.name), c.matches);
    }
}

TEST(FileHelpers, FindFilesListsMatchingFilesInCaseInsensitiveOrder) {
    cTempDir dir;
    // Includes decoys: a wrong-suffix file, a non-matching name and, below, a folder whose name
    // matches.
    for (const char* name : {"renderSwirl.so", "RenderGlow.so", "rendera.so", "notes.txt", "Render.so.bak"}) {
        dir.write(name, "x");
    }
    std::filesystem::create_directory(dir.file("renderFolder.so"));

    // findFiles appends, so an existing entry must stay first.
    std::vector<std::string> names{"kept"};
    findFiles(dir.path() + "/render*.so", names);
    // Only files are listed, not the matching folder, ordered without regard to case: a, G, S.
    const std::vector<std::string> expected{"kept", "rendera.so", "RenderGlow.so", "renderSwirl.so"};
    EXPECT_EQ(names, expected);

    std::vector<std::string> backslashed;
    // A backslash before the pattern and an upper-case pattern still find the same three files.
    findFiles(dir.path() + "\\RENDER*.SO", backslashed);
    EXPECT_EQ(backslashed.size(), 3u);

    std::vector<std::string> none;
    // A missing folder adds nothing and is not an error.
    findFiles(dir.path() + "/missing-folder/*.so", none);
    EXPECT_TRUE(none.empty());
}

TEST(FileHelpers, ReadWholeFileReadsBytesAndRefusesEmptyAndMissingFiles) {
    cTempDir dir;
    // NUL and CR/LF bytes must come back unchanged, so the read is byte-exact.
    const std::string binary("a\0b\r\nc", 6);
    std::string read;
    ASSERT_TRUE(readWholeFile(dir.write("data.bin", binary), read));
    EXPECT_EQ(read, binary);

    testing::internal::CaptureStderr();
    std::string untouched = "before";
    // An empty file counts as a failure and prints one line.
    EXPECT_FALSE(readWholeFile(dir.write("empty.bin", ""), untouched));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "read empty file...\n");

    testing::internal::CaptureStderr();
    EXPECT_FALSE(readWholeFile(dir.file("missing.bin"), untouched));
    // A missing file and a folder fail silently, and the output string keeps its old contents.
    EXPECT_FALSE(readWholeFile(dir.path(), untouched));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(untouched, "before");
}

TEST(FileHelpers, CopyFileRespectsTheOverwriteFlag) {
    cTempDir dir;
    const std::string source = dir.write("source", "new contents");
    const std::string destination = dir.write("destination", "old");
    std::string read;

    testing::internal::CaptureStderr();
    // With overwrite off, an existing destination makes the copy fail; the file keeps "old".
    EXPECT_FALSE(copyFile(source, destination, false));
    const std::string refused = testing::internal::GetCapturedStderr();
    EXPECT_EQ(refused.rfind("## ERRR: copy failed: ", 0), 0u) << refused;
    ASSERT_TRUE(readWholeFile(destination, read));
    EXPECT_EQ(read, "old");

    EXPECT_TRUE(copyFile(source, destination, true));
    ASSERT_TRUE(readWholeFile(destination, read));
    EXPECT_EQ(read, "new contents");

    testing::internal::CaptureStderr();
    EXPECT_FALSE(copyFile(dir.file("missing"), dir.file("elsewhere"), true));
    // The error line ends with the system's text for the failure.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "## ERRR: copy failed: No such file or directory\n");
}

TEST(FileHelpers, DeleteFileRemovesFilesAndReportsWhatItCannotDelete) {
    cTempDir dir;
    const std::string file = dir.write("doomed", "x");
    EXPECT_TRUE(deleteFile(file));
    EXPECT_FALSE(fileExists(file));

    testing::internal::CaptureStderr();
    // Deleting the same file a second time fails, and a folder is refused, not removed.
    EXPECT_FALSE(deleteFile(file));
    EXPECT_FALSE(deleteFile(dir.path()));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "## ERRR: delete failed: No such file or directory\n"
              "## ERRR: delete failed: Is a directory\n");
    EXPECT_TRUE(fileExists(dir.path()));
}

TEST(FileHelpers, ModificationTimeIsSecondsSince1970) {
    cTempDir dir;
    const std::string file = dir.write("stamped", "x");
    const auto when = std::chrono::system_clock::from_time_t(1400000000);
    // The time is set through file_clock::from_sys so it can be compared directly with whole
    // seconds since 1970.
    std::filesystem::last_write_time(file, std::chrono::file_clock::from_sys(when));
    EXPECT_EQ(fileModificationTime(file), 1400000000);

    testing::internal::CaptureStderr();
    // A missing file gives 0 and one error line.
    EXPECT_EQ(fileModificationTime(dir.file("missing")), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "## ERRR: Problem getting file time\n");
}

TEST(FileHelpers, SystemErrorTextIsEmptyForUnknownCodes) {
    EXPECT_EQ(systemErrorText(2), "No such file or directory");
    // Code 0 and unknown codes give an empty string, not a placeholder text.
    EXPECT_EQ(systemErrorText(0), "");
    EXPECT_EQ(systemErrorText(987654), "");
}

} // namespace
