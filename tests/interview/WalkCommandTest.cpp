// tvtool walk as a content author runs it: the real program folder, the walk fixture scripts in
// a data folder of its own.

#include <gtest/gtest.h>

#include <filesystem>

#include "support/TestSupport.h"

namespace tolvar::test {
namespace {

namespace fs = std::filesystem;

class WalkCommand : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(Data());
        for (const auto& file : fs::directory_iterator(SourceDir() / "tests/interview/fixtures/walk"))
            fs::copy_file(file.path(), Data() / file.path().filename());
    }
    fs::path Data() const { return dir_.Path() / "data"; }
    ToolRun Walk(std::vector<std::string> args) {
        args.insert(args.begin(), {"--program-dir", ProgramDir().string(), "--data-dir", Data().string(), "walk"});
        return RunTool(args);
    }

    TempDir dir_;
};

TEST_F(WalkCommand, PrintsEachQuestionAndMessageOfTheWalk) {
    const std::string step1Question =
        "message: You haven't completed Step 1. Basic Information.\\r\\n"
        "Completing the steps in order can make completing your \\r\\n"
        "return faster and easier. \\r\\n\\r\\n Would you like to start with Step 1 now?\n";
    struct Row {
        std::vector<std::string> args;
        std::string out;
    };
    const Row rows[] = {
        {{"IV_USNav_Parent", "continue", "continue", "back", "continue"},
         "at IV_USNav_Parent form=USF1040,1\n"
         "at IV_USNAVSUB_Dropped form=USF1040,1\n"
         "at IV_USNAVSUB_Next form=USF1040,1\n"
         "at IV_USNav_Parent form=USF1040,1\n"
         "at IV_USNAVSUB_Dropped form=USF1040,1\n"},
        // Unanswered, the question takes its default (Yes); answered No, the step goes on.
        {{"IV_USInterview_HomePage", "step", "3", "answer", "no", "step", "3"},
         "at IV_USInterview_HomePage form=none\n" + step1Question +
             "at IV_USInterview_Step1 form=USF1040,1\n" + step1Question + "at IV_USInterview_Step3 form=USF1040,1\n"},
        {{"IV_USNav_Done", "set", "USF1040.SPBLIND=1", "continue"},
         "at IV_USNav_Done form=none\nat IV_USNav_Tail form=none\n"},
        {{"IV_USNav_Spin", "continue"}, "at IV_USNav_Spin form=none\nend\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.args.front());
        ToolRun run = Walk(row.args);
        EXPECT_EQ(run.out, row.out);
        EXPECT_EQ(run.exitCode, 0) << run.err;
    }
}

TEST_F(WalkCommand, RefusesWhatItCannotWalk) {
    struct Row {
        std::vector<std::string> args;
        int exitCode;
    };
    const Row rows[] = {
        {{}, 2},
        {{"IV_USNav_Parent", "jump"}, 2},
        {{"IV_USNav_Parent", "step", "8"}, 2},
        {{"IV_USNav_Parent", "answer", "maybe"}, 2},
        {{"IV_USNav_Parent", "set"}, 2},
        {{"IV_USNav_Missing"}, 1},
        {{"--return", "/nonexistent/return.ta3", "IV_USNav_Done"}, 1},
        {{"IV_USNav_Parent", "set", "USF1040.NOSUCHFIELD=1"}, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::PrintToString(row.args));
        ToolRun run = Walk(row.args);
        EXPECT_EQ(run.exitCode, row.exitCode);
        ASSERT_FALSE(run.err.empty());
        EXPECT_EQ(run.err.find("tvtool: "), 0u) << run.err;
    }
}

}  // namespace
}  // namespace tolvar::test
