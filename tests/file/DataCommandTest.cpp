// tvtool data as a user runs it: edits land as the exact file format, check catches a bad
// checksum, and wrong usage is told apart from a failed request.

#include <gtest/gtest.h>

#include "file/DataFileTesting.h"
#include "support/TestSupport.h"

namespace {

using namespace tolvar::test;

// Runs the edits as separate tvtool calls and compares the whole file with one built by
// BuildRawFile. It then checks that "data check" accepts the file and fails after one checksum bit
// is flipped.
TEST(TvtoolData, EditsWriteTheExactFormatAndCheckAcceptsIt) {
    TempDir dir;
    const std::string path = dir.File("ret.ta3");
    // Holds zero bytes, 0xFF and a newline, so a put from a file must copy raw bytes.
    const std::vector<uint8_t> binary{'b', 0, 1, 0xFF, 0, '\n'};
    WriteBytes(dir.File("source.bin"), binary);

    struct Step {
        std::vector<std::string> args;
        std::string input;
    };
    const Step steps[] = {
        {{"data", "put", path, "w2"}, "abc"},  // creates the file
        {{"data", "put", path, "Sched B", dir.File("source.bin")}, ""},
        {{"data", "note", path, "Return of J. Smith"}, ""},
        {{"data", "put", path, "empty", "-"}, ""},
        {{"data", "put", path, "W2"}, "xyz"},  // replaces, and moves to the end
    };
    for (const auto& step : steps) {
        // Each step's input string is fed to tvtool as stdin, which is where the first and last
        // puts get their content.
        ToolRun run = RunTool(step.args, step.input);
        ASSERT_EQ(run.exitCode, 0) << step.args[1] << " " << step.args[3] << ": " << run.err;
    }
    RawLayout layout;
    // Keys are stored upper-cased, so "Sched B" is "SCHED B". Putting "W2" replaces the record
    // from "w2" and places it last. The "-" put gives an empty record.
    const std::vector<uint8_t> expected = BuildRawFile(
        {20, "Return of J. Smith", {{"SCHED B", binary}, {"EMPTY", {}}, {"W2", Bytes("xyz")}}}, &layout);
    std::vector<uint8_t> bytes = ReadBytes(path);
    EXPECT_EQ(bytes, expected);

    ToolRun check = RunTool({"data", "check", path});
    EXPECT_EQ(check.exitCode, 0) << check.err;
    EXPECT_EQ(check.out.rfind("ok:", 0), 0u) << check.out;

    // layout.checksumAt was filled in when the expected file was built, so the flip hits exactly
    // the checksum.
    bytes[layout.checksumAt] ^= 0x01;
    WriteBytes(path, bytes);
    ExpectOneLineFailure(RunTool({"data", "check", path}));
}

TEST(TvtoolData, RemoveKeepsOrderAndMissingKeysFail) {
    TempDir dir;
    const std::string path = dir.File("old.ta3");
    WriteBytes(path, BuildRawFile({10, "", {{"a", Bytes("1")}, {"b", Bytes("2")}, {"c", Bytes("3")}}}));

    // Removing "b" must keep "a" before "c".
    ToolRun rm = RunTool({"data", "rm", path, "b"});
    ASSERT_EQ(rm.exitCode, 0) << rm.err;
    EXPECT_EQ(ReadBytes(path), BuildRawFile({20, "", {{"A", Bytes("1")}, {"C", Bytes("3")}}}));

    const std::vector<uint8_t> before = ReadBytes(path);
    // A second remove of "b", a get of "b", and a remove from a missing file each fail with one
    // line. None of them may change the file or create the missing one.
    ExpectOneLineFailure(RunTool({"data", "rm", path, "b"}));
    ExpectOneLineFailure(RunTool({"data", "get", path, "b"}));
    ExpectOneLineFailure(RunTool({"data", "rm", dir.File("absent.ta3"), "a"}));
    EXPECT_EQ(ReadBytes(path), before);
    EXPECT_FALSE(std::filesystem::exists(dir.File("absent.ta3")));
}

// Missing or extra arguments, an unknown verb, an empty key and a 256-character key are usage
// errors. They exit 2, write to stderr, and must not create the file.
TEST(TvtoolData, WrongUsageExitsWithTwo) {
    TempDir dir;
    const std::string path = dir.File("ret.ta3");
    const std::vector<std::vector<std::string>> cases = {
        {"data"},
        {"data", "frob", path},
        {"data", "list"},
        {"data", "list", path, "extra"},
        {"data", "get", path},
        {"data", "put", path, ""},
        {"data", "put", path, std::string(256, 'K')},
    };
    for (const auto& args : cases) {
        std::string line;
        // Cuts each argument to 20 characters so the 256-character key does not swamp the trace.
        for (const auto& arg : args) line += arg.substr(0, 20) + " ";
        SCOPED_TRACE(line);
        ToolRun run = RunTool(args);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_FALSE(run.err.empty());
    }
    EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
