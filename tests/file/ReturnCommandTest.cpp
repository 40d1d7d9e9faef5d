// tvtool return shows what a return holds without its password; tvtool calc reads a return the
// way the program opens it and saves it the way the program saves it, history and all.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ReturnFixture.h"
#include "file/ReturnRecords.h"

namespace tolvar::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Adds to the shared return fixture a way to run the tool and a way to build a saved return whose
// history is known line by line.
class ReturnCommand : public ReturnDocTest {
protected:
    ToolRun Tool(std::vector<std::string> args) {
        // The folder options go in front of the caller's arguments, so the tool loads the same
        // linked modules and data folder as doc_. The vector is taken by value, so the caller's
        // list is left as it was.
        args.insert(args.begin(), {"--program-dir", ReturnProgramDir().string(), "--data-dir", data_.Path().string()});
        return RunTool(args);
    }

    // A saved return with a history of two questions and two steps.
    std::string SavedReturn(const std::string& name, const std::string& password = "") {
        // A new document comes first, so FillReturn and the history below start from an empty
        // return.
        EXPECT_TRUE(doc_->OnNewDocument());
        FillReturn();
        // Step1 is tree node 0, is kept, has a form and has one condition. The expected output
        // shows these as "[done,keep] node 0", "form USF1040,CURRENTCOPY" and the "if TRUE W2"
        // line.
        SavedQuestion step1 = Question("IV_USInterview", "Step1", 0);
        step1.keep = true;
        step1.form = "USF1040,CURRENTCOPY";
        step1.conditions = {"TRUE W2"};
        SavedQuestion w2 = Question("IV_USWages", "W2", 1);
        // The parent is given as script and name joined by "_", the same way the output prints the
        // question itself.
        w2.parent = "IV_USInterview_Step1";
        // The four numbers print in this order as "at 1,34,2,0": module, form, copy, field.
        w2.formPos = {1, 34, 2, 0};
        w2.setFields = {"USDW2.SPOUSE,CURRENTCOPY,0"};
        history_.Questions() = {step1, w2};
        history_.Entries() = {
            NavigationEntry{.kind = NavigationEntry::kQuestion, .caption = "Basic Information", .module = "FEDERAL",
                            .script = "IV_USInterview", .name = "Step1", .treeNode = 0},
            NavigationEntry{.kind = NavigationEntry::kFormCopy, .caption = "W-2", .module = "FEDERAL",
                            .formPos = {1, 34, 2, 0}, .viewPos = 40}};
        // A detail record for copy 2's WAGES rides along with the modules' own records, so the
        // calc test can check that it survives a save.
        doc_->GetReturnFile().WriteRecord(DetailRecordKey("DL", "FEDERAL", "USDW2", 2, "WAGES", 0), "x", 1);
        // The password is written as its bytes only, with no terminating zero, which matches how
        // the password test finds a stored password.
        if (!password.empty())
            doc_->GetReturnFile().WriteRecord("AppPassword", password.data(), static_cast<uint32_t>(password.size()));
        const std::string path = File(name);
        SaveAs(path);
        return path;
    }

    // Returns everything from the first occurrence of from to the end, or an empty string when it
    // is absent. Two outputs that both lack the heading therefore compare equal.
    static std::string Section(const std::string& out, const std::string& from) {
        size_t at = out.find(from);
        return at == std::string::npos ? std::string() : out.substr(at);
    }
};

TEST_F(ReturnCommand, ShowsModulesCopiesHistoryAndOnlyWhetherAPasswordIsSet) {
    // The password's text is distinctive, so the test can check that no part of it reaches the
    // output.
    const std::string path = SavedReturn("Shown.ta3", "Zebra-42");
    ToolRun run = Tool({"return", path});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The SSN is read back from the field rather than written literally, so the expected note uses
    // whatever text the field gives.
    const std::string ssn = FieldAt(Federal(), "USF1040", 1, "SSN")->GetText();
    const std::string federal = modules_.GetFederalModule()->GetTitle();
    const std::string state = modules_.FindModule("ZZ")->GetTitle();
    EXPECT_THAT(run.out, HasSubstr("note: Lovelace,Ada,," + ssn + ",\n"));
    // The installed versions are the ones the fixture's profile lists: 1040=2003.1.7 and
    // ZZ1040=2003.0.2.
    EXPECT_THAT(run.out, HasSubstr("module FEDERAL " + federal + " active, installed 2003.1.7\n"));
    EXPECT_THAT(run.out, HasSubstr("module ZZ " + state + " active, installed 2003.0.2\n"));
    // Copy lines are matched only up to the opening parenthesis, so what follows it is not fixed
    // by this test.
    EXPECT_THAT(run.out, HasSubstr("copy FEDERAL USDW2 2 ("));
    EXPECT_THAT(run.out, HasSubstr("copy ZZ ZZF100 1 ("));
    EXPECT_THAT(run.out, HasSubstr("password: set\n"));
    EXPECT_THAT(run.out, Not(HasSubstr("Zebra")));
    // The history section is compared to the end of the output, so nothing may be printed after
    // the steps list.
    EXPECT_EQ(Section(run.out, "history:"),
              "history: 2 questions\n"
              "  1 IV_USInterview_Step1 parent None [done,keep] node 0 at 0,0,0,0 form USF1040,CURRENTCOPY\n"
              "    if TRUE W2\n"
              "  2 IV_USWages_W2 parent IV_USInterview_Step1 [done] node 1 at 1,34,2,0\n"
              "    set USDW2.SPOUSE,CURRENTCOPY,0\n"
              "steps: 2\n"
              "  0 question \"Basic Information\" FEDERAL IV_USInterview_Step1 parent None [done] node 0 at 0,0,0,0\n"
              "  1 copy \"W-2\" FEDERAL at 1,34,2,0 view 40\n");

    // A return that does not exist ends with exit code 1.
    EXPECT_EQ(Tool({"return", File("none.ta3")}).exitCode, 1);
}

TEST_F(ReturnCommand, CalcSavesTheReturnItReadAsTheProgramWould) {
    // No password is given here, so calc can read this return.
    const std::string path = SavedReturn("Read.ta3");
    const std::string saved = File("Saved.ta3");
    ToolRun run = Tool({"calc", "--return", path, "--save", saved, "USDW2,2.WAGES=99", "--print", "USDW2,2.WAGES"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "USDW2,2.WAGES=99.00\n");
    // The history printed for the file calc saved must match the one read, so calc writes the
    // history back unchanged.
    EXPECT_EQ(Section(Tool({"return", saved}).out, "history:"), Section(Tool({"return", path}).out, "history:"));

    // The saved file is opened through the document, so its contents are checked the way the
    // program sees them.
    ASSERT_TRUE(doc_->OnOpenDocument(saved));
    EXPECT_EQ(FieldAt(Federal(), "USDW2", 2, "WAGES")->GetAmount(), 9900);
    // The state amount from FillReturn, 12345, is still there, so calc also carries the state
    // module's data.
    EXPECT_EQ(FieldAt(State(), "ZZF100", 1, "Interest")->GetAmount(), 12345);
    EXPECT_EQ(history_.HistoryQuestions().size(), 2u);
    // The detail record written before the first save comes through calc's save as well.
    EXPECT_TRUE(doc_->GetReturnFile().HasRecord(DetailRecordKey("DL", "FEDERAL", "USDW2", 2, "WAGES", 0)));

    // A return behind a password is not read without it.
    doc_->GetReturnFile().WriteRecord("AppPassword", "pw", 2);
    // Saving writes the password record into the file, so the next run meets a locked return.
    ASSERT_TRUE(doc_->FileSave());
    // Without the password, calc cannot read the return and stops with exit code 1.
    run = Tool({"calc", "--return", saved, "--print", "USDW2,2.WAGES"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_THAT(run.err, HasSubstr(saved + ": cannot read the return"));

    // The save target's folder does not exist, so the save fails and the message names the path.
    run = Tool({"calc", "--save", File("no-folder/x.ta3")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_THAT(run.err, HasSubstr("Unable to save " + File("no-folder/x.ta3")));
}

}  // namespace
}  // namespace tolvar::test
