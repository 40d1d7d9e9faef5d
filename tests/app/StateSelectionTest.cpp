// State modules of the return: switching on and off with the refusals that cancel the whole
// dialog, detail records that go with a state, Reset State Data, the offer of a newly installed
// state, and "<!IFHAVESTATES>" meaning an installed state.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/StateSelection.h"
#include "file/DataFile.h"
#include "file/ModuleSet.h"
#include "file/TaxModule.h"
#include "html/ReturnTemplateContext.h"
#include "platform/Settings.h"
#include "platform/Ui.h"
#include "support/TestSupport.h"

namespace tolvar {
namespace {

class StateSelectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(modules_.LoadModules(test::ProgramDir()));
        ASSERT_TRUE(modules_.CreateEmptyReturn());
        modules_.SetReturnFile(&file_);
        ny_ = modules_.GetModuleNumber(modules_.FindModule("NY"));
        ca_ = modules_.GetModuleNumber(modules_.FindModule("CA"));
        ASSERT_GT(ny_, 1);
        ASSERT_GT(ca_, 1);
        states_.SetChanged([this] { ++changes_; });
    }
    void TearDown() override { modules_.SetReturnFile(nullptr); }

    bool Active(const char* code) { return modules_.FindModule(code)->IsActive(); }
    // The rows with the given states checked and every other one clear.
    std::vector<StateRow> Rows(std::vector<std::string> on) {
        std::vector<StateRow> rows = states_.SelectionRows();
        for (StateRow& row : rows) row.checked = std::find(on.begin(), on.end(), row.name) != on.end();
        return rows;
    }
    Field* NyAdditions() {
        FormMgr* ny = modules_.FindModule("NY")->GetFormMgr();
        const int form = ny->FindForm("NYFIT201");
        FormCopy* copy = ny->GetForm(form, 1);
        return copy ? copy->GetField(ny->FindField(form, "ADDITIONS", 0)) : nullptr;
    }

    ModuleSet modules_;
    CMemDataFile file_;
    ScriptedUi ui_;
    CStateSelection states_{modules_, ui_};
    int ny_ = 0;
    int ca_ = 0;
    int changes_ = 0;
};

TEST_F(StateSelectionTest, SwitchingOnStartsAnEmptyStateAndOffTakesItsDetailRecords) {
    ASSERT_TRUE(states_.Apply(Rows({"NY"})));
    EXPECT_TRUE(Active("NY"));
    EXPECT_FALSE(Active("CA"));
    EXPECT_EQ(changes_, 1);
    ASSERT_NE(NyAdditions(), nullptr);
    EXPECT_FALSE(NyAdditions()->IsSet());
    for (const char* key : {"DL_NY_NYFIT201_001_ADDITIONS_000", "DN_NY_NYFIT201_001_ADDITIONS_000",
                            "DL_FEDERAL_USF1040_001_OTHERINC_000"})
        file_.WriteRecord(key, "x", 1);

    ASSERT_TRUE(states_.Apply(Rows({})));
    EXPECT_FALSE(Active("NY"));
    EXPECT_FALSE(file_.HasRecord("DL_NY_NYFIT201_001_ADDITIONS_000"));
    EXPECT_FALSE(file_.HasRecord("DN_NY_NYFIT201_001_ADDITIONS_000"));
    EXPECT_TRUE(file_.HasRecord("DL_FEDERAL_USF1040_001_OTHERINC_000"));
    EXPECT_TRUE(ui_.Messages().empty());
}

TEST_F(StateSelectionTest, ARemovalThatAViewStillNeedsCancelsTheWholeDialog) {
    struct Case {
        const char* name;
        StateSwitchGuards guards;
        std::string message;
    };
    std::vector<Case> cases(3);
    cases[0] = {"state question", {}, "You can not remove the NY state module while in the QnA process.\r\n You may only "
                                      "remove state modules from the Forms Explorer."};
    cases[0].guards.interviewOnStateQuestion = [](const std::string& name) { return name == "NY"; };
    cases[1] = {"alerts", {}, "You can not remove the NY state module while running the Alerts.\r\n You may only remove "
                              "state modules from the Forms Explorer."};
    cases[1].guards.alertsRunning = [] { return true; };
    cases[2] = {"forms view", {}, "You must close all NY state forms before removing the NY state module from your return."};
    const int ny = ny_;
    cases[2].guards.formsViewModule = [ny] { return ny; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        states_.SetGuards({});
        ASSERT_TRUE(states_.Apply(Rows({"NY"})));
        file_.WriteRecord("DL_NY_NYFIT201_001_ADDITIONS_000", "x", 1);
        ui_.Clear();
        states_.SetGuards(c.guards);
        // NY off and CA on in one go: the refusal keeps both as they were.
        EXPECT_FALSE(states_.Apply(Rows({"CA"})));
        EXPECT_EQ(ui_.Messages(), std::vector<std::string>{c.message});
        EXPECT_TRUE(Active("NY"));
        EXPECT_FALSE(Active("CA"));
        EXPECT_TRUE(file_.HasRecord("DL_NY_NYFIT201_001_ADDITIONS_000"));
    }
}

TEST_F(StateSelectionTest, ResetEmptiesAStateWhoseFormsAreClosed) {
    ASSERT_TRUE(states_.Apply(Rows({"NY"})));
    ASSERT_TRUE(NyAdditions()->SetAmount(50000));
    NyAdditions()->Commit();
    file_.WriteRecord("DL_NY_NYFIT201_001_ADDITIONS_000", "x", 1);
    std::vector<StateRow> rows = states_.ResetRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].title, "New York");
    rows[0].checked = true;

    const int ny = ny_;
    states_.SetGuards({{}, {}, [ny] { return ny; }});
    EXPECT_FALSE(states_.Reset(rows));
    EXPECT_EQ(ui_.Messages(),
              std::vector<std::string>{"You must first close all New York state forms prior to re-setting its data."});
    EXPECT_TRUE(NyAdditions()->IsSet());

    states_.SetGuards({});
    EXPECT_TRUE(states_.Reset(rows));
    EXPECT_TRUE(Active("NY"));
    ASSERT_NE(NyAdditions(), nullptr);
    EXPECT_FALSE(NyAdditions()->IsSet());
    EXPECT_FALSE(file_.HasRecord("DL_NY_NYFIT201_001_ADDITIONS_000"));
}

TEST_F(StateSelectionTest, NewlyInstalledStatesAreOfferedOnlyWhenNotInTheReturn) {
    MemSettings settings;
    EXPECT_TRUE(states_.NewlyInstalledStates(settings).empty());  // the first start knows no earlier one
    EXPECT_EQ(settings.GetString("Settings", "InstalledStates", ""), "CA,NY");
    settings.WriteString("Settings", "InstalledStates", "CA");
    EXPECT_EQ(states_.NewlyInstalledStates(settings), std::vector<int>{ny_});
    EXPECT_TRUE(states_.NewlyInstalledStates(settings).empty());

    ui_.QueueAnswer(MsgAnswer::Yes);
    EXPECT_TRUE(states_.OfferInstalledState(ny_));
    EXPECT_EQ(ui_.Messages(), std::vector<std::string>{
                                  "The New York state module has been installed, would you like to include it in this return?"});
    EXPECT_TRUE(Active("NY"));
    EXPECT_FALSE(states_.OfferInstalledState(ny_));  // already in the return: not asked
    EXPECT_EQ(ui_.Messages().size(), 1u);
}

TEST_F(StateSelectionTest, IfHaveStatesMeansAStateIsInstalled) {
    MemSettings settings;
    FormMgr& federal = *modules_.GetFederalFormMgr();
    const std::string page = "<!IFHAVESTATES>installed<!ENDIF>|<!IF MODULE=NY>in the return<!ENDIF>";
    EXPECT_EQ(ReturnTemplateContext::Expand(modules_, settings, federal, page), "installed|");
    ASSERT_TRUE(states_.Apply(Rows({"NY"})));
    EXPECT_EQ(ReturnTemplateContext::Expand(modules_, settings, federal, page), "installed|in the return");
}

TEST(StatesTool, SwitchesAndResetsAsTheDialogsDo) {
    test::TempDir dir;
    const std::string path = dir.File("r.ta3");
    ASSERT_EQ(test::RunTool({"calc", "--save", path, "USDW2.WAGES=40000"}).exitCode, 0);
    test::ToolRun on = test::RunTool({"states", "--return", path, "--on", "NY", "--save", path});
    ASSERT_EQ(on.exitCode, 0) << on.err;
    EXPECT_EQ(on.out, "FEDERAL Federal\nNY New York\n");
    ASSERT_EQ(test::RunTool({"details", "--return", path, "--save", path, "NYFIT201.ADDITIONS", "--row", "|x|5"}).exitCode, 0);
    EXPECT_NE(test::RunTool({"data", "list", path}).out.find("DL_NY_"), std::string::npos);
    EXPECT_EQ(test::RunTool({"states", "--return", path, "--reset", "NY"}).out, "FEDERAL Federal\nNY New York\n");
    test::ToolRun off = test::RunTool({"states", "--return", path, "--off", "NY", "--save", path});
    EXPECT_EQ(off.out, "FEDERAL Federal\n");
    EXPECT_EQ(test::RunTool({"data", "list", path}).out.find("DL_NY_"), std::string::npos);
    EXPECT_EQ(test::RunTool({"states", "--return", path, "--on", "ZZ"}).exitCode, 1);
}

}  // namespace
}  // namespace tolvar
