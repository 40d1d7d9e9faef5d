// tvtool walk's press and --save over the shipped interview: a button is found as the user sees
// it (its text, the template's IF blocks applied, or its name), does what the interview view's
// page command does, and a button the page does not show, or one the walk cannot carry out,
// stops the walk with the reason.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/TestSupport.h"

namespace tolvar::test {
namespace {

namespace fs = std::filesystem;

class WalkButtons : public ::testing::Test {
protected:
    void SetUp() override { fs::create_directories(Data()); }
    fs::path Data() const { return dir_.Path() / "data"; }
    ToolRun Tool(std::vector<std::string> args) {
        args.insert(args.begin(), {"--program-dir", ProgramDir().string(), "--data-dir", Data().string()});
        return RunTool(args);
    }

    TempDir dir_;
};

TEST_F(WalkButtons, PressesWhatThePageShows) {
    struct Row {
        const char* what;
        std::vector<std::string> args;
        int exitCode;
        std::string out;
        std::string err;  // part of the message, when the walk stops
    };
    const Row rows[] = {
        {"a jump button, by its text in any case",
         {"--state", "CA", "IV_USInterview_StateQnA", "press", "california q&a"},
         0,
         "at IV_USInterview_StateQnA form=none\nat IV_USInterview_Step4ca form=none\n",
         ""},
        {"a button inside a page's IF block for a state not on the return",
         {"--state", "CA", "IV_USInterview_StateQnA", "press", "New York Q&A"},
         1,
         "at IV_USInterview_StateQnA form=none\n",
         "press: no button 'New York Q&A' on IV_USInterview_StateQnA"},
        {"a button by its name; Continue's button moves on",
         {"IV_USInterview_W2Ask", "press", "IDC_CONTINUE"},
         0,
         "at IV_USInterview_W2Ask form=none\nat IV_USInterview_IntIntro form=none\n",
         ""},
        {"a button of the page before",
         {"IV_USInterview_W2Ask", "continue", "press", "Yes, Enter a W-2"},
         1,
         "at IV_USInterview_W2Ask form=none\nat IV_USInterview_IntIntro form=none\n",
         "press: no button 'Yes, Enter a W-2' on IV_USInterview_IntIntro"},
        {"New without a copy list: the page it opens makes the copy",
         {"IV_USInterview_W2Ask", "press", "Yes, Enter a W-2", "continue", "press", "Add Another W-2"},
         0,
         "at IV_USInterview_W2Ask form=none\nat IV_USInterview_W2Entry form=USDW2,1\n"
         "at IV_USInterview_W2More form=USDW2,1\nat IV_USInterview_W2Entry form=USDW2,2\n",
         ""},
        {"New beside a copy list: a new copy each time, though the page opened asks for the current one",
         {"IV_USInterview_DepList", "press", "Add a Dependent", "continue", "press", "Add a Dependent"},
         0,
         "at IV_USInterview_DepList form=none\nat IV_USInterview_DepEntry form=USWDEPEND,1\n"
         "at IV_USInterview_DepList form=USWDEPEND,1\nat IV_USInterview_DepEntry form=USWDEPEND,2\n",
         ""},
        {"a command the walk has no part in",
         {"IV_USInterview_HomePage", "press", "Compare the Forms"},
         1,
         "at IV_USInterview_HomePage form=none\n",
         "press: the walk does not carry out IDC_COMPARE"},
        {"press without a button", {"IV_USInterview_HomePage", "press"}, 2, "", "press needs a value"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::vector<std::string> args = {"walk"};
        args.insert(args.end(), row.args.begin(), row.args.end());
        ToolRun run = Tool(args);
        EXPECT_EQ(run.exitCode, row.exitCode) << run.err;
        EXPECT_EQ(run.out, row.out);
        if (row.err.empty()) EXPECT_EQ(run.err, "");
        else EXPECT_NE(run.err.find(row.err), std::string::npos) << run.err;
    }
}

// "Start My State Return" is remembered for the filing step, and --save keeps the entries and
// the way the walk took.
TEST_F(WalkButtons, SaveKeepsTheEntriesAndTheWalk) {
    const std::string saved = dir_.File("state.ta3");
    ToolRun walk = Tool({"walk", "--state", "CA", "--save", saved, "IV_USInterview_StateQnA", "set",
                         "USF1040.FNAME=Rosa", "press", "Start My State Return"});
    ASSERT_EQ(walk.exitCode, 0) << walk.err;
    EXPECT_EQ(walk.out, "at IV_USInterview_StateQnA form=none\nat IV_USInterview_Step4ca form=none\n");

    ToolRun values = Tool({"calc", "--state", "CA", "--return", saved, "--print", "USF1040.FNAME", "--print",
                           "USFINTERVIEWA.STATEQNAY"});
    ASSERT_EQ(values.exitCode, 0) << values.err;
    EXPECT_EQ(values.out, "USF1040.FNAME=Rosa\nUSFINTERVIEWA.STATEQNAY=X\n");

    ToolRun history = Tool({"return", saved});
    ASSERT_EQ(history.exitCode, 0) << history.err;
    EXPECT_NE(history.out.find("question \"Step 4. State QnA\" FEDERAL IV_USInterview_StateQnA"), std::string::npos)
        << history.out;
    EXPECT_NE(history.out.find("question \"California Return\" FEDERAL IV_USInterview_Step4ca"), std::string::npos)
        << history.out;

    // A walk that stops on a wrong step saves nothing.
    const std::string stopped = dir_.File("stopped.ta3");
    ToolRun failed = Tool({"walk", "--save", stopped, "IV_USInterview_HomePage", "press", "No Such Button"});
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_FALSE(fs::exists(stopped));
}

}  // namespace
}  // namespace tolvar::test
