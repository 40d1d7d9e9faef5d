// The interview view inside the application: the first page of a fresh start, a return saved
// and opened again on the page and with the history it had, and pages that start a new return.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AppFixture.h"
#include "app/Commands.h"
#include "html/HTMLWnd.h"
#include "interview/TaxView.h"

namespace tolvar::test {
namespace {

using Names = std::vector<std::string>;

class InterviewViewTest : public AppTest {
protected:
    CTaxView& View() { return *app_->View(); }
    Names HistoryReferences() {
        Names names;
        for (const auto& q : View().Engine().History()) names.push_back(q->Reference());
        return names;
    }
    Names NavigationCaptions() {
        Names captions;
        for (const NavigationEntry& entry : View().Engine().Navigation().Entries())
            captions.push_back(entry.script + "_" + entry.name);
        return captions;
    }
};

TEST_F(InterviewViewTest, AFreshDataFolderStartsOnTheHomePage) {
    ASSERT_TRUE(Start());
    ASSERT_NE(app_->View(), nullptr);
    EXPECT_EQ(View().LastPage(), "IV_USInterview_HomePage");
    EXPECT_EQ(NavigationCaptions(), Names{"IV_USInterview_HomePage"});
    EXPECT_TRUE(ui_.Records().empty());
    // The frame asks the view before it closes; a page without entries lets it go.
    EXPECT_TRUE(Frame().QueryClose(false));
}

TEST_F(InterviewViewTest, SaveQuitAndStartAgainReopensTheSamePageWithTheSameHistory) {
    ASSERT_TRUE(Start());
    View().RunStep(1);
    View().Continue();
    View().Continue();
    ASSERT_EQ(View().LastPage(), "IV_USInterview_FilingStatus");
    const std::string path = data_.File("Lee.ta3");
    ui_.QueueReply(path);
    ASSERT_TRUE(app_->Commands().Execute(cmd::kFileSaveAs));
    ASSERT_FALSE(Doc().IsModified());
    const Names history = HistoryReferences();
    const Names navigation = NavigationCaptions();
    const int position = settings_.GetInt("DATA", "HISTORY INDEX", -1);
    ASSERT_EQ(navigation.size(), 4u);

    // Quit, and start again with the same settings: the last return opens where it was.
    MakeApp();
    EXPECT_EQ(settings_.GetString("DATA", "LAST VIEW OPENED", ""), "Interview");
    ASSERT_TRUE(Start());
    EXPECT_EQ(Doc().GetPathName(), path);
    EXPECT_EQ(View().LastPage(), "IV_USInterview_FilingStatus");
    EXPECT_EQ(HistoryReferences(), history);
    EXPECT_EQ(NavigationCaptions(), navigation);
    EXPECT_EQ(settings_.GetInt("DATA", "HISTORY INDEX", -1), position);
    EXPECT_EQ(View().CurrentFormPosition().form, Doc().GetModules().GetFederalFormMgr()->FindForm("USF1040"));
    // The page itself comes back, not only its place in the walk.
    EXPECT_FALSE(View().Page().Document().Blocks().empty());
    EXPECT_EQ(View().HeaderPictures()[0], "IDB_INTRO_S");
    EXPECT_TRUE(View().Button(CTaxView::kContinueId)->visible);
    EXPECT_TRUE(View().Panes().form);

    // The way back is there too.
    View().Back();
    EXPECT_EQ(View().LastPage(), "IV_USInterview_Names");
}

TEST_F(InterviewViewTest, ANewReturnFromAPageStartsOverOnTheHomePage) {
    ASSERT_TRUE(Start());
    View().RunStep(1);
    View().Continue();
    ASSERT_EQ(View().LastPage(), "IV_USInterview_Names");
    // A button reports from inside its click; the new return comes once the click is over.
    View().PageCommand("IDC_NEW", "");
    EXPECT_EQ(View().LastPage(), "IV_USInterview_Names");
    ui_.QueueAnswer(MsgAnswer::No);  // in case the return asks to be saved first
    View().RunPosted();
    EXPECT_EQ(View().LastPage(), "IV_USInterview_HomePage");
    EXPECT_EQ(NavigationCaptions(), Names{"IV_USInterview_HomePage"});
    EXPECT_EQ(HistoryReferences(), Names{"IV_USInterview_HomePage"});
}

TEST_F(InterviewViewTest, TheFederalMenuRunsTheSteps) {
    ASSERT_TRUE(Start());
    struct Row {
        int command;
        const char* page;
    } rows[] = {{cmd::kFedLifeEvents, "IV_USInterview_Step2"},
                {cmd::kFedQnA, "IV_USInterview_Step3"},
                {cmd::kViewHomePage, "IV_USInterview_HomePage"}};
    // Steps after the first would ask whether to start with Step 1.
    View().RunStep(1);
    ui_.QueueAnswer(MsgAnswer::No);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.page);
        EXPECT_TRUE(app_->Commands().IsEnabled(row.command));
        EXPECT_TRUE(app_->Commands().Execute(row.command));
        EXPECT_EQ(View().LastPage(), row.page);
    }
}

}  // namespace
}  // namespace tolvar::test
