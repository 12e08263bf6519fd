// The ferrolux-tool input helpers: whole numbers in range and nothing else, options split from
// operands (negative numbers stay operands), and files read whole with their failures named.
#include "toolArgs.h"

#include "support/cTempDir.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// With bounds 0 to 100, parseInteger accepts only bare decimal digits inside the range.
// Surrounding spaces, a unit, a hex prefix, an empty text, a value outside the range and digits
// too large for int64 are all refused.
TEST(ToolArgs, IntegersAreWholeDecimalNumbersInTheirRange) {
    struct Case {
        const char* text;
        bool accepted;
        int64_t value;
    };
    const Case cases[] = {
        {"0", true, 0},          {"100", true, 100},      {"-5", false, 0},  {"101", false, 0},
        {"", false, 0},          {"12ms", false, 0},      {" 5", false, 0},  {"5 ", false, 0},
        {"0x10", false, 0},      {"99999999999999999999", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        int64_t value = -1;
        EXPECT_EQ(parseInteger(c.text, 0, 100, &value), c.accepted);
        EXPECT_EQ(value, c.accepted ? c.value : -1); // untouched on refusal
    }
    int64_t value = 0;
    // The two-argument form spans all of int64: its lowest value parses, while one past its
    // highest is refused.
    EXPECT_TRUE(parseInteger("-9223372036854775808", &value));
    EXPECT_EQ(value, INT64_MIN);
    EXPECT_FALSE(parseInteger("9223372036854775808", &value));
}

TEST(ToolArgs, OptionsAreSplitFromOperands) {
    std::ostringstream err;
    ToolOptions options;
    // -250 is kept as an operand because it reads as a negative number. -o takes the next argument
    // as its value, and --prune is a flag with none.
    ASSERT_TRUE(splitOptions({"a", "-o", "out.png", "--prune", "-250", "b"}, {"-o"}, {"--prune"}, &options, err));
    EXPECT_EQ(options.operands, (std::vector<std::string>{"a", "-250", "b"}));
    EXPECT_EQ(options.values["-o"], "out.png");
    EXPECT_EQ(options.flags.count("--prune"), 1u);
    EXPECT_EQ(err.str(), "");

    struct Case {
        std::vector<std::string> args;
        const char* line;
    };
    const Case refused[] = {
        {{"a", "-o"}, "ferrolux-tool: -o needs a value\n"},
        {{"a", "--wide"}, "ferrolux-tool: unknown option --wide\n"},
    };
    // A value option at the end of the arguments and an option in neither list each fail with a
    // single ferrolux-tool line on the error stream.
    for (const Case& c : refused) {
        SCOPED_TRACE(c.line);
        std::ostringstream lines;
        ToolOptions ignored;
        EXPECT_FALSE(splitOptions(c.args, {"-o"}, {}, &ignored, lines));
        EXPECT_EQ(lines.str(), c.line);
    }
}

TEST(ToolArgs, FilesAreReadWholeOrNamedInTheError) {
    cTempDir dir;
    // A NUL byte and a CR LF pair check that the file comes back byte for byte, neither cut at the
    // NUL nor with its line endings changed.
    const std::string bytes("a\0b\r\n", 5);
    const std::string path = dir.write("f.bin", bytes);
    std::string read;
    std::string error;
    ASSERT_TRUE(readInputFile(path, &read, &error));
    EXPECT_EQ(read, bytes);
    EXPECT_FALSE(readInputFile(dir.file("missing"), &read, &error));
    EXPECT_EQ(error, "cannot read " + dir.file("missing"));
    EXPECT_FALSE(readInputFile(dir.path(), &read, &error)); // a folder is no file
}

} // namespace
