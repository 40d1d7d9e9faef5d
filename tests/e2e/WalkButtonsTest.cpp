// tvtool walk's press and --save over the shipped interview: a button is found as the user sees
// it (its text, the template's IF blocks applied, or its name), does what the interview view's
// page command does, and a button the page does not show, or one the walk cannot carry out,
// stops the walk with the reason; type answers a page through its own inputs.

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

// type: the basic-information pages walked as a new user types them. Every input of every page
// gets its answer through the page's own control (the keystrokes through the masked edit, then
// the page takes its entries), and every answer is found in the saved return. A field whose
// form has no copy yet when its page shows (the date of birth, the e-mail address and the
// evening phone live on a worksheet that a later page sets up) must still keep what was typed.

// One answer: the field, the keys typed, and the value the return keeps (as calc prints it).
struct Answer {
    std::string field;
    std::string typed;
    std::string kept;
};

struct Page {
    std::string at;
    std::vector<Answer> answers;
    std::vector<std::string> then = {"continue"};
};

TEST_F(WalkButtons, EveryAnswerOfTheBasicInformationPagesIsInTheSavedReturn) {
    const std::vector<Page> pages = {
        {"IV_USInterview_HomePage form=none", {}},
        {"IV_USInterview_Step1 form=USF1040,1", {}},
        {"IV_USInterview_Names form=USF1040,1",
         {{"USF1040.FNAME", "Dana", "Dana"},
          {"USF1040.MI", "J", "J"},
          {"USF1040.LNAME", "Whitfield", "Whitfield"},
          {"USF1040.SSN", "545123456", "545-12-3456"},
          {"USW1040SUPP.TPDOB", "03141975", "03/14/1975"},
          {"USF1040.OCCUPATION", "Pharmacist", "Pharmacist"},
          {"USF1040.PHONE", "9165550148", "(916)555-0148"}}},
        {"IV_USInterview_FilingStatus form=USF1040,1", {{"USF1040.MFJ", "1", "X"}}},
        {"IV_USInterview_Spouse form=USF1040,1",
         {{"USF1040.SPFNAME", "Lee", "Lee"},
          {"USF1040.SPMI", "K", "K"},
          {"USF1040.SPLNAME", "Whitfield", "Whitfield"},
          {"USF1040.SPSSN", "545987654", "545-98-7654"},
          {"USW1040SUPP.SPDOB", "07021976", "07/02/1976"},
          {"USF1040.SPOCCUPATION", "Teacher", "Teacher"}}},
        {"IV_USInterview_AgeBlind form=USF1040,1", {{"USF1040.TPBLIND", "1", "X"}, {"USF1040.SP65", "1", "X"}}},
        {"IV_USInterview_Address form=USF1040,1",
         {{"USF1040.ADDRESS", "1420 Alder Street", "1420 Alder Street"},
          {"USF1040.APT", "4B", "4B"},
          {"USF1040.CITY", "Sacramento", "Sacramento"},
          {"USF1040.ADDRSTATE", "CA", "CA"},
          {"USF1040.ZIP", "95814", "95814"},
          {"USW1040SUPP.EMAIL", "dana@example.com", "dana@example.com"},
          {"USW1040SUPP.EVEPHONE", "9165550199", "(916)555-0199"},
          {"USF1040.PECTP", "1", "X"},
          {"USF1040.PECSP", "1", "X"}}},
        {"IV_USInterview_Residence form=USW1040SUPP,1", {{"USW1040SUPP.RESSTATE", "CA", "CA"}}},
        {"IV_USInterview_DepIntro form=USW1040SUPP,1", {}},
        {"IV_USInterview_DepList form=USW1040SUPP,1", {}, {"press", "Add a Dependent"}},
        {"IV_USInterview_DepEntry form=USWDEPEND,1",
         {{"USWDEPEND.FNAME", "Sam", "Sam"},
          {"USWDEPEND.LNAME", "Whitfield", "Whitfield"},
          {"USWDEPEND.SSN", "545111222", "545-11-1222"},
          {"USWDEPEND.RELATIONSHIP", "Son", "Son"},
          {"USWDEPEND.DOB", "05202001", "05/20/2001"},
          {"USWDEPEND.MONTHS", "12", "12"}}},
        {"IV_USInterview_DepList form=USWDEPEND,1", {}},
        {"IV_USInterview_Step1Summary form=USF1040,1", {}, {}},
    };

    const std::string saved = dir_.File("typed.ta3");
    std::vector<std::string> walk = {"walk", "--save", saved, "IV_USInterview_HomePage"};
    std::vector<std::string> calc = {"calc", "--return", saved};
    std::string expected, kept;
    for (const Page& page : pages) {
        expected += "at " + page.at + "\n";
        for (const Answer& answer : page.answers) {
            walk.insert(walk.end(), {"type", answer.field + "=" + answer.typed});
            calc.insert(calc.end(), {"--print", answer.field});
            kept += answer.field + "=" + answer.kept + "\n";
        }
        walk.insert(walk.end(), page.then.begin(), page.then.end());
    }
    ToolRun run = Tool(walk);
    ASSERT_EQ(run.exitCode, 0) << run.err << run.out;
    EXPECT_EQ(run.out, expected);

    ToolRun values = Tool(calc);
    ASSERT_EQ(values.exitCode, 0) << values.err;
    EXPECT_EQ(values.out, kept);
}

TEST_F(WalkButtons, TypingWhereThePageHasNoSuchInputOrRefusesTheKeysIsSaid) {
    struct Row {
        const char* what;
        std::vector<std::string> steps;
        std::string lastLine;
    } rows[] = {
        {"a field the page does not show", {"type", "USF1040.WAGES=100"}, "refused: no input for USF1040.WAGES on this page"},
        {"a date that is no date", {"type", "USW1040SUPP.TPDOB=13451975"}, "refused: "},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::vector<std::string> args = {"walk", "IV_USInterview_Names"};
        args.insert(args.end(), row.steps.begin(), row.steps.end());
        ToolRun run = Tool(args);
        EXPECT_NE(run.exitCode, 0);
        const size_t last = run.out.rfind('\n', run.out.size() - 2);
        const std::string line = run.out.substr(last == std::string::npos ? 0 : last + 1);
        EXPECT_EQ(line.rfind(row.lastLine, 0), 0u) << run.out;
    }
}

}  // namespace
}  // namespace tolvar::test
