// The interview navigator over the federal module: branches into another script and the climb
// back, dropped questions and Back, glue questions, loops over the copies of a form, the form
// copies pages work on, field assignments, the step commands and the navigation list.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "EngineFixture.h"

namespace tolvar::test {
namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

class InterviewWalk : public EngineTest {};

TEST_F(InterviewWalk, BranchIntoAnotherScriptClimbsBackToTheReturnPointsNextQuestion) {
    ASSERT_TRUE(engine_->StartScript("IV_USNav_Parent"));
    // A page that will not take its entries keeps everything where it is.
    owner_.acceptCommit = false;
    EXPECT_TRUE(engine_->Continue());
    EXPECT_EQ(owner_.shown, Names{"Parent USF1040,1"});
    owner_.acceptCommit = true;

    ASSERT_TRUE(engine_->Continue());
    ASSERT_TRUE(engine_->Continue());
    EXPECT_EQ(CurrentName(), "Next");
    // Dropped had nothing left to do; Parent waits as the return point of the other script.
    EXPECT_EQ(HistoryNames(), (Names{"Parent", "Next"}));
    const ScriptQuestion& parent = *engine_->History().front();
    EXPECT_TRUE(parent.keep);
    EXPECT_FALSE(parent.done);
    EXPECT_EQ(engine_->Current()->parent, "IV_USNav_Parent");

    // No line of Next is true: the walk climbs back to Parent and takes its next question.
    ASSERT_TRUE(engine_->Continue());
    EXPECT_EQ(owner_.shown, (Names{"Parent USF1040,1", "Dropped USF1040,1", "Next USF1040,1", "Tail USF1040,1"}));
    EXPECT_EQ(HistoryNames(), (Names{"Parent", "Tail"}));
    EXPECT_TRUE(parent.done);
    EXPECT_EQ(owner_.ended, 0);
}

TEST_F(InterviewWalk, TheSavedHistoryIsEncodedFromTheQuestionsWhereTheNavigatorKeepsThem) {
    ASSERT_TRUE(engine_->StartScript("IV_USNav_Parent"));
    ASSERT_TRUE(engine_->Continue());
    ASSERT_TRUE(engine_->Continue());
    ASSERT_EQ(HistoryNames(), (Names{"Parent", "Next"}));
    // Read in place or copied out, the questions encode to the same record.
    std::vector<uint8_t> saved;
    EncodeSavedHistory(*engine_, 200, saved);
    EXPECT_EQ(saved, EncodeQuestionHistory(engine_->HistoryQuestions()));
    EXPECT_EQ(DecodeQuestionHistory(saved), engine_->HistoryQuestions());
}

TEST_F(InterviewWalk, BackFromTheQuestionAfterADroppedOneGoesToItsParentAndUndoesItsAssignments) {
    ASSERT_TRUE(engine_->StartScript("IV_USNav_Parent"));
    ASSERT_TRUE(engine_->Continue());
    ASSERT_TRUE(engine_->Continue());
    ASSERT_EQ(CurrentName(), "Next");
    EXPECT_TRUE(IsSet("USF1040", 1, "TPBLIND"));  // Next's assignment holds while it is shown

    ASSERT_TRUE(engine_->Back());
    EXPECT_EQ(owner_.shown.back(), "Parent USF1040,1");
    EXPECT_FALSE(IsSet("USF1040", 1, "TPBLIND"));
    EXPECT_EQ(HistoryNames(), Names{"Parent"});
    EXPECT_EQ(engine_->Current()->treeNode, 0);
    EXPECT_EQ(engine_->Navigation().Position(), 0);
    EXPECT_EQ(settings_.GetInt("DATA", "HISTORY INDEX", -1), 0);

    // From the page it went back to, the walk takes the same way again.
    ASSERT_TRUE(engine_->Continue());
    EXPECT_EQ(CurrentName(), "Dropped");
}

TEST_F(InterviewWalk, GlueQuestionsPassUnseenAndALoopShowsEachOfThreeCopies) {
    MakeCopies("USDW2", 3);
    ASSERT_TRUE(engine_->StartScript("IV_USNav_Tail"));
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(engine_->Continue());

    EXPECT_EQ(owner_.shown,
              (Names{"Tail", "W2Loop USDW2,1", "W2Loop USDW2,2", "W2Loop USDW2,3", "Done USDW2,3"}));
    EXPECT_TRUE(IsSet("USF1040", 1, "TP65"));  // the first glue question's assignment

    // The second glue question put the walk on the first copy; each step of the loop then
    // told the view to open the next copy before the page set it up.
    std::vector<std::pair<int, bool>> opened;
    for (const auto& [position, nextCopy] : owner_.opened) {
        ASSERT_EQ(position.form, Form("USDW2"));
        opened.emplace_back(Federal()->GetFormById(position.form, position.copy)->GetCopyOrdinal(), nextCopy);
    }
    EXPECT_EQ(opened, (std::vector<std::pair<int, bool>>{
                          {1, false}, {1, false}, {2, true}, {2, false}, {3, true}, {3, false}}));
    EXPECT_EQ(engine_->WalkPosition(), PositionOf("USDW2", 3));
}

TEST_F(InterviewWalk, WithNothingLeftToAskTheLowestEntryVisitedIsLoadedAgain) {
    struct Row {
        const char* start;
        int continuesToDone;
        const char* loadedAgain;
    };
    const Row rows[] = {
        {"IV_USNav_Done", 0, "Done"},      // alone in the history: shown again
        {"IV_USNav_Parent", 5, "Parent"},  // Parent is kept below Done
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.start);
        engine_->ClearHistory();
        ASSERT_TRUE(engine_->StartScript(row.start));
        for (int i = 0; i < row.continuesToDone; ++i) ASSERT_TRUE(engine_->Continue());
        ASSERT_EQ(CurrentName(), "Done");
        ASSERT_TRUE(engine_->Continue());
        EXPECT_EQ(CurrentName(), row.loadedAgain);
        EXPECT_EQ(HistoryNames(), Names{row.loadedAgain});
    }
    EXPECT_EQ(owner_.ended, 0);
}

TEST_F(InterviewWalk, ContinueEndsWhenEveryCandidateFailsToLoad) {
    ASSERT_TRUE(engine_->StartScript("IV_USNav_Nowhere"));
    ASSERT_TRUE(engine_->Continue());  // its target is missing: the question is shown again
    EXPECT_EQ(owner_.shown, (Names{"Nowhere", "Nowhere"}));

    fs::remove(Data() / "IV_USNav.ivs");
    EXPECT_FALSE(engine_->Continue());
    EXPECT_EQ(owner_.ended, 1);
    EXPECT_TRUE(engine_->History().empty());
    // The page still on screen stays readable until something replaces it.
    ASSERT_NE(engine_->Current(), nullptr);
    EXPECT_EQ(CurrentName(), "Nowhere");
}

TEST_F(InterviewWalk, GlueQuestionsGoingRoundInACircleEndTheWalk) {
    ASSERT_TRUE(engine_->StartScript("IV_USNav_Spin"));
    EXPECT_FALSE(engine_->Continue());
    EXPECT_EQ(owner_.ended, 1);
    EXPECT_EQ(owner_.shown, Names{"Spin"});
}

TEST_F(InterviewWalk, ANewCopyBeyondTheFormsMaximumShowsTheFirstCopyAndSaysSo) {
    ASSERT_TRUE(engine_->StartScript("IV_USNav_Form2106"));
    ASSERT_TRUE(engine_->Continue());
    ASSERT_TRUE(engine_->Continue());
    EXPECT_EQ(owner_.shown, (Names{"Form2106 USF2106,1", "Form2106 USF2106,2", "Form2106 USF2106,1"}));
    EXPECT_EQ(ui_.Messages(), Names{"You have entered the maximum number of copies for this form.\r\n"
                                    "Tolvar will display the first copy of this form for you to review."});
    EXPECT_EQ(Federal()->GetCopyCount(Form("USF2106")), 2);
}

TEST_F(InterviewWalk, ChildCopiesAreMadeOnlyUnderTheParentsTheTableAllows) {
    MakeCopies("USSCHC", 1);
    MakeCopies("USDW2", 1);
    auto page = [] {
        ScriptQuestion q;
        q.script = "IV_USNav";
        q.name = "HomeOffice";
        q.form = "USF8829,NEWCOPY";
        return q;
    };

    // Under a Schedule C: a child of that copy, and the one it may have thereafter.
    for (int visit = 1; visit <= 2; ++visit) {
        SCOPED_TRACE(visit);
        engine_->SetViewPosition(PositionOf("USSCHC", 1));
        ScriptQuestion q = page();
        ASSERT_TRUE(engine_->SetUpFormRec(q, false, false));
        ASSERT_EQ(Federal()->GetCopyCount(Form("USF8829")), 1);
        EXPECT_EQ(Copy("USF8829", 1)->GetParent(), Copy("USSCHC", 1));
        EXPECT_EQ(engine_->ViewPosition(), PositionOf("USF8829", 1));
    }
    EXPECT_TRUE(Copy("USSCHC", 1)->CopyHasFlag(kCopyChangedByUser));

    // Under a W-2 it is no child, and the interview never makes it on its own.
    engine_->SetViewPosition(PositionOf("USDW2", 1));
    ScriptQuestion q = page();
    EXPECT_FALSE(engine_->SetUpFormRec(q, false, false));
    EXPECT_EQ(ui_.Messages(), Names{"Unable to create and open form Federal Form 8829"});
    EXPECT_EQ(Federal()->GetCopyCount(Form("USF8829")), 1);
    EXPECT_EQ(engine_->ViewPosition(), PositionOf("USDW2", 1));

    struct Row {
        const char* child;
        const char* parent;
        bool made;
    };
    const Row rows[] = {
        {"USDW2C", "USDW2", true},       {"USSCHCSTEMP", "USDW2", true}, {"USW2106", "USF2106", true},
        {"USF8829", "USDW2", false},     {"USDW2", "USDW2", false},      {"USWDEPR", "USSCHC", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.child) + " under " + row.parent);
        MakeCopies(row.parent, 1);
        FormCopy* parent = Copy(row.parent, 1);
        const int before = Federal()->GetCopyCount(Form(row.child));
        FormCopy* child = engine_->CreateChildForm(1, parent, Form(row.child));
        EXPECT_EQ(child != nullptr, row.made);
        EXPECT_EQ(Federal()->GetCopyCount(Form(row.child)), before + (row.made ? 1 : 0));
        if (child) {
            EXPECT_EQ(child->GetParent(), parent);
        }
    }
    EXPECT_EQ(engine_->CreateRootForm(1, Form("USF8829")), nullptr);
    EXPECT_NE(engine_->CreateRootForm(1, Form("USDW2")), nullptr);
}

TEST_F(InterviewWalk, FieldAssignmentsFollowTheirCopySelectorsAndUndoToTheOpposite) {
    MakeCopies("USDW2", 2);
    const int single = Federal()->FindField(Form("USF1040"), "SINGLE", 0);
    Copy("USF1040", 1)->SetOptionInGroup(single);
    ScriptQuestion q;
    q.setFields = {"USDW2.STATUTORY,ALLCOPIES,1", "USDW2.RETPLAN,CURRENTCOPY,1", "USF1040.MFJ,1,1",
                   "USF1040.PECTP,1,1"};
    engine_->SetViewPosition(PositionOf("USDW2", 2));

    engine_->ApplySetFields(q, false);
    EXPECT_TRUE(IsSet("USDW2", 1, "STATUTORY"));
    EXPECT_TRUE(IsSet("USDW2", 2, "STATUTORY"));
    EXPECT_FALSE(IsSet("USDW2", 1, "RETPLAN"));
    EXPECT_TRUE(IsSet("USDW2", 2, "RETPLAN"));
    EXPECT_TRUE(IsSet("USF1040", 1, "MFJ"));
    EXPECT_FALSE(IsSet("USF1040", 1, "SINGLE"));
    EXPECT_TRUE(IsSet("USF1040", 1, "PECTP"));
    EXPECT_TRUE(FieldOf("USDW2", 1, "STATUTORY")->HasFlag(kFieldChangedByUser));

    // Undone, each value turns to its opposite; a choice of a group cannot be switched off
    // alone, so the zero for MFJ ends the undo there and PECTP keeps its value.
    engine_->ApplySetFields(q, true);
    EXPECT_FALSE(IsSet("USDW2", 1, "STATUTORY"));
    EXPECT_FALSE(IsSet("USDW2", 2, "STATUTORY"));
    EXPECT_FALSE(IsSet("USDW2", 2, "RETPLAN"));
    EXPECT_TRUE(IsSet("USF1040", 1, "MFJ"));
    EXPECT_TRUE(IsSet("USF1040", 1, "PECTP"));
}

TEST_F(InterviewWalk, StepCommandsAskForStepOneFirst) {
    const std::string step1Question =
        "You haven't completed Step 1. Basic Information.\r\n"
        "Completing the steps in order can make completing your \r\n"
        "return faster and easier. \r\n\r\n Would you like to start with Step 1 now?";
    struct Row {
        int step;
        bool step1Done;
        std::optional<MsgAnswer> answer;
        const char* lands;
        bool step1DoneAfter;
    };
    const Row rows[] = {
        {1, false, std::nullopt, "Step1", false},
        {2, false, MsgAnswer::Yes, "Step1", false},
        {2, false, MsgAnswer::No, "Step2", true},
        {3, true, std::nullopt, "Step3", true},
        {4, true, std::nullopt, "StateQnA", true},  // the program folder has state modules
        {5, true, std::nullopt, "Step5", true},
        {7, true, std::nullopt, "Step7", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.step);
        ui_.Clear();
        Check("USFInterviewA", 1, "Step1Comp", row.step1Done);
        if (row.answer) ui_.QueueAnswer(*row.answer);
        ASSERT_TRUE(engine_->RunStep(row.step));
        EXPECT_EQ(engine_->Current()->Reference(), std::string("IV_USInterview_") + row.lands);
        EXPECT_EQ(ui_.Messages(), row.answer ? Names{step1Question} : Names{});
        EXPECT_EQ(IsSet("USFInterviewA", 1, "Step1Comp"), row.step1DoneAfter);
    }
    EXPECT_FALSE(engine_->RunStep(8));
}

// Step 4 with the federal module alone goes to the state the taxpayer lives in.
TEST(InterviewStepFour, WithoutStateModulesGoesToTheStateLivedIn) {
    TempDir dir;
    const fs::path program = dir.Path() / "program";
    fs::create_directories(program);
    for (const char* file : {"FEDCALC.so", "FEDPRINT.so", "FEDERAL.DAT"})
        fs::create_symlink(ProgramDir() / file, program / file);
    ModuleSet modules;
    ASSERT_TRUE(modules.LoadModules(program));
    ASSERT_EQ(modules.GetModuleCount(), 1);
    ScriptedUi ui;
    MemSettings settings;
    RecordingOwner owner;
    InterviewEngine engine(modules, AppPaths(program, dir.Path() / "data"), ui, settings, owner);
    owner.engine = &engine;
    FormMgr* federal = modules.GetFederalFormMgr();
    ASSERT_TRUE(federal->GetNamedField("Step1Comp")->SetInt(1));

    const int supp = federal->FindForm("USW1040SUPP");
    if (federal->GetCopyCount(supp) == 0) {
        ASSERT_NE(federal->CreateForm(supp, 1, 0), nullptr);
    }
    Field* state = federal->GetForm(supp, 1)->GetField(federal->FindField(supp, "RESSTATE", 0));
    ASSERT_NE(state, nullptr);
    for (const auto& [lives, lands] : std::vector<std::pair<std::string, std::string>>{
             {"TX", "IV_USInterview_Step4NoState"}, {"CA", "IV_USINTERVIEW_Step4ca"}}) {
        SCOPED_TRACE(lives);
        ASSERT_TRUE(state->SetText(lives));
        state->Commit();
        federal->RecalculateAll();
        ASSERT_TRUE(engine.RunStep(4));
        EXPECT_EQ(engine.Current()->Reference(), lands);
    }
    EXPECT_TRUE(ui.Messages().empty());
}

TEST_F(InterviewWalk, BackPassesOverEntriesThatAreNoLongerThereThenGoesHome) {
    MakeCopies("USDW2", 1);
    auto entry = [](const std::string& script, const std::string& name, FormPosition at, const std::string& module) {
        NavigationEntry e;
        e.kind = NavigationEntry::kQuestion;
        e.caption = name;
        e.module = module;
        e.script = script;
        e.name = name;
        e.formPos = at;
        return e;
    };
    const uint16_t california = static_cast<uint16_t>(modules_.GetModuleNumber(modules_.FindModule("CA")));
    ASSERT_FALSE(modules_.FindModule("CA")->IsActive());
    engine_->RestoreNavigationList({
        entry("IV_USNav", "Parent", PositionOf("USF1040", 1), "FEDERAL"),
        entry("IV_CAState", "Start", FormPosition{california, 1, 1, 0}, "CA"),  // its state is off
        entry("IV_USNav", "AUDIT-GLUE-One", PositionOf("USF1040", 1), "FEDERAL"),  // never shown
        entry("IV_USNav", "W2Loop", FormPosition{1, static_cast<uint16_t>(Form("USDW2")), 999, 0}, "FEDERAL"),
        entry("IV_USNav", "Tail", {}, "FEDERAL"),  // no copy of its own to go back to
        entry("IV_USNav", "Done", PositionOf("USDW2", 1), "FEDERAL"),
    });
    ASSERT_EQ(engine_->Navigation().Position(), 5);

    ASSERT_TRUE(engine_->Back());
    EXPECT_EQ(owner_.shown, Names{"Parent USF1040,1"});
    EXPECT_EQ(engine_->Navigation().Position(), 0);

    ASSERT_TRUE(engine_->Back());  // nothing valid below: the home page
    EXPECT_EQ(engine_->Current()->Reference(), "IV_USInterview_HomePage");

    engine_->ClearHistory();
    ASSERT_TRUE(engine_->StartScript("IV_USInterview_HomePage"));
    const size_t shown = owner_.shown.size();
    EXPECT_FALSE(engine_->Back());  // already home
    EXPECT_EQ(owner_.shown.size(), shown);
}

TEST(NavigationHistoryTest, KeepsAHundredEntriesAndCutsThePagesAhead) {
    MemSettings settings;
    NavigationHistory list(&settings);
    for (int i = 0; i < 105; ++i) {
        NavigationEntry e;
        e.caption = std::to_string(i);
        list.Add(e);
    }
    ASSERT_EQ(list.Size(), 100);
    EXPECT_EQ(list.Entries().front().caption, "5");
    EXPECT_EQ(list.Position(), 99);
    EXPECT_EQ(list.Entries().back().treeNode, 99);
    EXPECT_EQ(settings.GetInt("DATA", "HISTORY INDEX", -1), 99);

    // Back at the oldest entry of a full list, a new page cuts the ones ahead and keeps it.
    list.SetPosition(0);
    NavigationHistory::AddResult added = list.Add(NavigationEntry{});
    EXPECT_EQ(added.firstCut, 1);
    EXPECT_FALSE(added.droppedOldest);
    ASSERT_EQ(list.Size(), 2);
    EXPECT_EQ(list.Entries().front().caption, "5");
    EXPECT_EQ(settings.GetInt("DATA", "HISTORY INDEX", -1), 1);
}

TEST(NavigationHistoryTest, CaptionComesFromThePagesBackgroundText) {
    struct Row {
        const char* text;
        const char* caption;
    };
    const Row rows[] = {
        {"<img src=IDB_HTMLROUND background text=\"About <!YEAR> and <!NEXTYEAR>\"></i>", "About 2003 and 2004"},
        {"<IMG BACKGROUND TEXT=Since <!LASTYEAR>\">", "Since 2002"},
        {"<p>No header here</p>", "QuestionName"},
        {"background text=\"\">", "QuestionName"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(NavigationCaption(row.text, "QuestionName"), row.caption);
    }
}

}  // namespace
}  // namespace tolvar::test
