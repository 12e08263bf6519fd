// `ferrolux-tool model info` and `scene info` run in-process on files written by the tests: the exact
// report on standard output, log lines on the error stream, and a non-zero exit (never a crash or an
// ended process) for files that cannot be read or yield nothing.
#include "modelCommand.h"

#include "mesh_files/colladaFixture.h"
#include "support/cTempDir.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// One in-process run of a command: its exit code and everything it wrote to each stream; the code
// stays -1 only until run fills it.
struct ToolRun {
    int code = -1;
    std::string out;
    std::string err;
};

// Hands the command string streams in place of standard output and error, so its report and its
// log lines can be compared separately and nothing reaches the test's console.
ToolRun run(int (*command)(const std::vector<std::string>&, std::ostream&, std::ostream&),
            const std::vector<std::string>& args) {
    std::ostringstream out;
    std::ostringstream err;
    ToolRun result;
    // The streams are read only after the command has returned, so the strings hold its whole
    // output.
    result.code = command(args, out, err);
    result.out = out.str();
    result.err = err.str();
    return result;
}

TEST(ModelCommand, InfoReportsTheModelAsTheShowLoadsIt) {
    cTempDir dir;
    // A unit square of two quads in two material groups; the second quad's corner 6 is split by
    // its texture coordinate.
    const std::string path =
        dir.write("squares.obj", "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 2 0 -1\nv 2 1 -1\n"
                                 "vt 0 0\nvt 1 1\n"
                                 "g a\nusemtl a\nf 1/1 2/1 3/1 4/1\n"
                                 "g b\nusemtl b\nf 2/1 5/1 6/2 3/2\n");
    // The first argument picks the subcommand; the second is the file to report on.
    const ToolRun r = run(runModelCommand, {"info", path});
    EXPECT_EQ(r.code, 0) << r.err;
    // Four triangles are the two quads cut in two each, seven vertices are the six positions plus
    // the second copy of corner 6, and the box reads as the minimum x y z then the maximum: x 0 to
    // 2, y 0 to 1, z -1 (vertices 5 and 6) to 0.
    EXPECT_EQ(r.out, "flags 19\n"
                     "vertices 7\n"
                     "triangles 4\n"
                     "parts 2\n"
                     "bbox 0 0 -1 2 1 0\n");
    // The loader's own progress lines go to the error stream with the path quoted, and standard
    // output holds only the report.
    EXPECT_NE(r.err.find("cObjLoader::load_file parsing \"" + path + "\""), std::string::npos) << r.err;
    // The file has no vn lines, so the loader has to make normals itself and says so.
    EXPECT_NE(r.err.find("# warn, created smooth normals...\n"), std::string::npos) << r.err;
}

TEST(ModelCommand, FilesThatGiveNoModelExitNonZeroWithTheirLogLines) {
    cTempDir dir;
    // what names the case in failure traces; err is a piece of text that must appear somewhere in
    // the error stream.
    struct Case {
        const char* what;
        std::string path;
        const char* err;
    };
    // The explicit length 20 keeps the embedded zero byte, so the whole byte string reaches the
    // file; its second line is a face the loader skips, which leaves no model, just as a file of
    // positions without faces does.
    const Case cases[] = {
        {"missing", dir.file("missing.obj"), "model info: cannot read"},
        {"a folder", dir.path(), "model info: cannot read"},
        {"binary garbage",
         dir.write("garbage.obj", std::string("\x7f\x45\x4c\x46\x02\x01\x01\0\nf 1 2 3\nv\xff\n", 20)),
         "# warn, face in line 2 skipped"},
        {"vertices only", dir.write("points.obj", "v 0 0 0\nv 1 1 1\n"), "model info: no triangles in"},
    };
    // Each case must fail with exit code 1 and leave standard output empty, so scripts never read
    // a partial report.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ToolRun r = run(runModelCommand, {"info", c.path});
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    }
    // Usage mistakes, an unknown subcommand or a missing path, exit with 2, which keeps them apart
    // from the 1 for files that give no model.
    EXPECT_EQ(run(runModelCommand, {"show", dir.file("x.obj")}).code, 2);
    EXPECT_EQ(run(runModelCommand, {"info"}).code, 2);
}

TEST(SceneCommand, InfoListsNodesMeshesAndChannels) {
    cTempDir dir;
    const std::string path = dir.write(
        "scene.dae",
        collada::document(
            {{"A", "", {"tri"}, {{"A1", "", {"tri"}, {}}}}, {"B", "", {}, {}}},
            {{"move", {{"A", {0, 1, 3}, {0, 0, 0, 1, 0, 0, 5, 0, 0}}, {"B", {0, 3}, {0, 0, 0, 0, 1, 0}}}}}));
    const ToolRun r = run(runSceneCommand, {"info", path});
    EXPECT_EQ(r.code, 0) << r.err;
    // Four nodes are the root "Scene" plus A, its child A1, and B; each node line shows its index,
    // name and parent index (-1 for the root), then a mesh index when it has one, so A1's parent
    // is 1 (A). The channel counts match the key times given: three for A (0, 1, 3) and two for B
    // (0, 3).
    EXPECT_EQ(r.out, "nodes 4\n"
                     "meshes 2\n"
                     "channels 2\n"
                     "node 0 Scene -1\n"
                     "node 1 A 0 0\n"
                     "node 2 A1 1 1\n"
                     "node 3 B 0\n"
                     "channel A 3\n"
                     "channel B 2\n");
    // The importer's own lines go to the error stream, so standard output holds only the report.
    EXPECT_NE(r.err.find(" read file " + path), std::string::npos)
        << "the importer's lines go to the error stream";
}

TEST(SceneCommand, FilesAssimpCannotImportExitNonZero) {
    cTempDir dir;
    // The XML is cut off inside a tag, so the importer yields no scene.
    const std::string garbage = dir.write("garbage.dae", "<COLLADA><broken");
    const ToolRun r = run(runSceneCommand, {"info", garbage});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "");
    // The exact error line quotes the path and ends the line.
    EXPECT_NE(r.err.find("## ERRR: couldn't find model \"" + garbage + "\"\n"), std::string::npos) << r.err;
    // A file that does not exist fails in the same way, with exit code 1.
    EXPECT_EQ(run(runSceneCommand, {"info", dir.file("missing.dae")}).code, 1);
}

} // namespace
