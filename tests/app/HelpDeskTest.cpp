// The help commands and the one help viewer they share: topics open pages of the real books,
// an unknown topic leaves the viewer as it was, links, Back and Forward, the book selector and
// the contexts F1, F2 and F3 open.

#include <gtest/gtest.h>

#include "app/HelpDesk.h"
#include "help/HelpHistory.h"
#include "html/HTMLWnd.h"
#include "platform/RecordingCanvas.h"
#include "platform/Settings.h"
#include "platform/Ui.h"
#include "support/TestSupport.h"

namespace tolvar {
namespace {

class FakeViewer final : public HelpViewerWindow {
public:
    FakeViewer() {
        page.SetMeasureCanvas(&canvas);
        page.SetClientSize(640, 480);
    }
    CHTMLWnd& Page() override { return page; }
    void ShowViewer(const HelpViewerState& s) override {
        state = s;
        ++shown;
    }
    void ShowSearch(const std::string& book) override { searched = book; }

    RecordingCanvas canvas;
    CHTMLWnd page;
    HelpViewerState state;
    int shown = 0;
    std::string searched;
};

class HelpDeskTest : public ::testing::Test {
protected:
    HelpDeskTest() : desk(AppPaths(test::ProgramDir(), test::ProgramDir()), ui, settings) {
        desk.SetViewerFactory([this] { return &viewer; });
        desk.SetStateBooks({"CA INSTRUCTIONS", "NY INSTRUCTIONS"});
        page.SetMeasureCanvas(&viewer.canvas);
    }
    std::string Shown() const { return viewer.page.PageTitle(); }

    ScriptedUi ui;
    MemSettings settings;
    FakeViewer viewer;
    CHTMLWnd page;
    CHelpDesk desk;
};

TEST_F(HelpDeskTest, TopicsOpenPagesAndUnknownOnesLeaveTheViewer) {
    ASSERT_TRUE(desk.OpenBookAtTopic("PROGRAM HELP", "forms EXPLORER"));
    const std::string first = Shown();
    EXPECT_FALSE(first.empty());
    EXPECT_EQ("PROGRAM HELP", viewer.state.book);
    EXPECT_EQ(0, viewer.state.selector);
    EXPECT_EQ("PROGRAM HELP - Tolvar 2003", viewer.state.title);
    EXPECT_EQ(1, viewer.shown);
    const int generation = viewer.page.PageGeneration();
    EXPECT_FALSE(desk.OpenBookAtTopic("PROGRAM HELP", "No Such Topic"));
    EXPECT_FALSE(desk.OpenBookAtTopic("NO SUCH BOOK", "default"));
    EXPECT_EQ(generation, viewer.page.PageGeneration());
    EXPECT_EQ(1, viewer.shown);

    // The tax guide selects nothing and has no index; a state book selects its state.
    ASSERT_TRUE(desk.TaxGuide());
    EXPECT_EQ(-1, viewer.state.selector);
    EXPECT_FALSE(viewer.state.indexEnabled);
    ASSERT_TRUE(desk.SelectBook(4));
    EXPECT_EQ("NY INSTRUCTIONS", viewer.state.book);
    EXPECT_EQ(4, viewer.state.selector);
    EXPECT_TRUE(viewer.state.indexEnabled);
    ASSERT_TRUE(desk.TechnicalSupport());
    EXPECT_EQ("PROGRAM HELP", viewer.state.book);
    EXPECT_TRUE(ui.Messages().empty());
}

TEST_F(HelpDeskTest, LinksBackAndForward) {
    ASSERT_TRUE(desk.OpenBookAtTopic("PROGRAM HELP", "Contents"));
    const std::string contents = Shown();
    desk.FollowLink("step1.htm");  // a page of the same book
    const std::string step1 = Shown();
    EXPECT_NE(contents, step1);
    desk.FollowLink("topic:TAX GUIDE/capgains");
    EXPECT_EQ("Capital Gains and Losses", Shown());
    EXPECT_EQ("TAX GUIDE", viewer.state.book);
    EXPECT_TRUE(viewer.state.canGoBack);
    EXPECT_FALSE(viewer.state.canGoForward);
    ASSERT_TRUE(desk.Back());
    EXPECT_EQ(step1, Shown());
    EXPECT_EQ("PROGRAM HELP", viewer.state.book);
    ASSERT_TRUE(desk.Back());
    EXPECT_EQ(contents, Shown());
    EXPECT_FALSE(desk.Back());
    ASSERT_TRUE(desk.Forward());
    EXPECT_EQ(step1, Shown());
    EXPECT_TRUE(viewer.state.canGoForward);
    // A new page after going back drops what lay ahead.
    desk.FollowLink("step2.htm");
    EXPECT_FALSE(desk.Forward());
    // A page that is not there changes nothing.
    const int generation = viewer.page.PageGeneration();
    desk.FollowLink("nosuchpage.htm");
    EXPECT_EQ(generation, viewer.page.PageGeneration());
}

TEST_F(HelpDeskTest, CommandsOpenTheirContexts) {
    desk.SetContextRefresh([](CHelpDesk& d) {
        d.SetProgramTopic(ProgramHelpTopic({HelpWindow::None, HelpView::Forms, "USWTAXCALC", -1, ""}));
        d.SetInstructions("FEDERAL", "USF1040");
        d.SetExpertHelp(ExpertHelpAddress({"DEPENDENTS", "CHILDCARE"}, "", false, {"Dependents", "Child care"}));
    });
    ASSERT_TRUE(desk.ProgramHelp());
    EXPECT_EQ("PROGRAM HELP", viewer.state.book);
    EXPECT_EQ("FEDERAL INSTRUCTIONS", desk.InstructionsBook());
    ASSERT_TRUE(desk.FormInstructions());
    EXPECT_EQ("FEDERAL INSTRUCTIONS", viewer.state.book);
    EXPECT_EQ(1, viewer.state.selector);
    ASSERT_TRUE(desk.ExpertHelp());
    EXPECT_EQ("EXPERT HELP", viewer.state.book);
    EXPECT_EQ(2, viewer.state.selector);
    desk.FollowLink("topic:EXPERT HELP/DEPENDENTS");
    EXPECT_EQ("Dependents", Shown());
    desk.Search("");
    EXPECT_EQ("EXPERT HELP", viewer.searched);
    ASSERT_TRUE(desk.TaxGuide());
    desk.Search("");
    EXPECT_EQ("PROGRAM HELP", viewer.searched);
    ASSERT_TRUE(desk.OpenSearchResult("EXPERT HELP", "washsale.htm"));
    EXPECT_EQ("Wash Sales", Shown());
}

TEST(HelpHistory, KeepsOneOfARepeatAndAtMostItsLimit) {
    HelpHistory history;
    EXPECT_FALSE(history.Back());
    history.Visit("a");
    history.Visit("a");
    history.Visit("b");
    EXPECT_EQ("a", history.Back());
    EXPECT_FALSE(history.Back());
    history.Undo(true);
    EXPECT_EQ("b", *history.Current());
    for (int i = 0; i < 300; ++i) history.Visit(std::to_string(i));
    int backs = 0;
    while (history.Back()) ++backs;
    EXPECT_EQ(static_cast<int>(HelpHistory::kMaxEntries) - 1, backs);
}

}  // namespace
}  // namespace tolvar
