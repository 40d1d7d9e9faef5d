// The interview view inside the application: the first page of a fresh start, a return saved
// and opened again on the page and with the history it had, and pages that start a new return.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AppFixture.h"
#include "app/AppHelp.h"
#include "app/Commands.h"
#include "app/FormsSide.h"
#include "forms/FormsExplorer.h"
#include "app/StateSelection.h"
#include "html/HTMLLayout.h"
#include "html/HTMLWnd.h"
#include "interview/TaxView.h"
#include "help/InterviewTopics.h"
#include "platform/Transfer.h"
#include "reports/OfxImport.h"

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
    std::string PageText() {
        std::string text;
        ForEachSection(View().Page().Document().Blocks(), {0, 0}, [&](const CSection& s, HtmlPoint) {
            text += s.Text();
            return true;
        });
        return text;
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

// The brokerage service answers every request with the same sales.
class CannedHttp final : public Http {
public:
    explicit CannedHttp(std::string reply) : reply_(std::move(reply)) {}
    TransferOutcome Put(const HttpRequest&, TransferControl&) override { return {}; }
    TransferOutcome Post(const HttpRequest&, TransferControl&) override {
        ++requests;
        return {TransferOutcome::Result::Done, 200, "", reply_};
    }
    int requests = 0;

private:
    std::string reply_;
};

const std::string kSale =
    "<PROCDET_V100><DTAQD>20020115</DTAQD><DTSALE>20030314</DTSALE><NUMSHRS>100</NUMSHRS>"
    "<SECNAME>ACME CORP (ACME)</SECNAME><COSTBASIS>1000.00</COSTBASIS><SALESPR>1500.00</SALESPR></PROCDET_V100>\r\n";

TEST_F(InterviewViewTest, TheBrokerageSelectionFollowsOnlyASignInThatBroughtSales) {
    CannedHttp http("<OFX>\r\n" + kSale + kSale + "</OFX>\r\n");
    DirectTransferMonitor transfers;
    desktop_.http = &http;
    desktop_.transfers = &transfers;
    MakeApp();
    ASSERT_TRUE(Start());
    FormMgr& federal = *Doc().GetModules().GetFederalFormMgr();
    const int capGain = federal.FindForm("USDCAPGAIN");
    ASSERT_NE(federal.CreateForm(capGain, 0, 0), nullptr);
    federal.RecalculateAll();

    // A return with sales: the topic opens the list of sales, which leads to the sign-in page.
    const std::vector<InterviewTopic>& topics = app_->Help()->Topics().Entries();
    int topic = 0;
    while (topic < static_cast<int>(topics.size()) && topics[static_cast<size_t>(topic)].topic != "CapitalGains") ++topic;
    ASSERT_TRUE(app_->Help()->StartTopic(topic));
    EXPECT_EQ(View().LastPage(), "IV_USInterview_CapGainList");
    const std::string signIn = "IV_USInterview_BrokerageSignIn";
    EXPECT_NE(View().Engine().Current()->text.find(signIn), std::string::npos);

    // The selection asked for with nothing to pick from: the sign-in page stands in for it.
    View().PageCommand("RunScript", "IV_USInterview_BrokerageSelect");
    View().RunPosted();
    EXPECT_EQ(View().LastPage(), signIn);
    EXPECT_EQ(http.requests, 0);

    // A sign-in that brings sales opens the selection; the pick becomes copies and the list.
    View().SubmitForm("OFXLOGIN", "POST", {"OFXUSER=jdoe", "OFXPASS=pw"});
    View().RunPosted();
    EXPECT_EQ(http.requests, 1);
    ASSERT_EQ(View().LastPage(), "IV_USInterview_BrokerageSelect");
    View().SubmitForm("OFXSELECT", "POST", {"OFX_TRANS_1=on"});
    View().RunPosted();
    EXPECT_EQ(View().LastPage(), "IV_USInterview_CapGainList");
    EXPECT_EQ(federal.GetCopyCount(capGain), 2);

    // Its sales imported, the selection has nothing more to offer.
    View().PageCommand("RunScript", "IV_USInterview_BrokerageSelect");
    View().RunPosted();
    EXPECT_EQ(View().LastPage(), signIn);
}

// What the interview's window would draw each time the view tells it that something changed.
class RecordingWindow final : public TaxViewWindow {
public:
    explicit RecordingWindow(CTaxView& view) : view_(view) {}
    void ViewChanged() override { refunds.push_back(view_.Refund().text); }
    void WorkPosted() override {}
    std::vector<std::string> refunds;

private:
    CTaxView& view_;
};

class LogInAndTakeAll final : public OfxImportDialogs {
public:
    std::optional<OfxCredentials> LogIn() override { return OfxCredentials{"jdoe", "pw"}; }
    bool Select(std::vector<OfxTransaction>&) override { return true; }
};

// The page and the refund indicator follow what changes the return outside the page: the
// menu's brokerage import, and a state switched off.
TEST_F(InterviewViewTest, PageAndRefundFollowTheMenusImportAndTheStates) {
    // A gain of 14,000 dollars leaves tax to pay.
    CannedHttp http("<OFX>\r\n<PROCDET_V100><DTAQD>20020115</DTAQD><DTSALE>20030314</DTSALE><NUMSHRS>100</NUMSHRS>"
                    "<SECNAME>ACME</SECNAME><COSTBASIS>1000.00</COSTBASIS><SALESPR>15000.00</SALESPR></PROCDET_V100>\r\n"
                    "</OFX>\r\n");
    DirectTransferMonitor transfers;
    LogInAndTakeAll dialogs;
    desktop_.http = &http;
    desktop_.transfers = &transfers;
    desktop_.brokerageDialogs = &dialogs;
    MakeApp();
    ASSERT_TRUE(Start());
    RecordingWindow window(View());
    View().SetWindow(&window);
    View().PageCommand("RunScript", "IV_USInterview_CapGainList");
    View().RunPosted();
    ASSERT_EQ(View().LastPage(), "IV_USInterview_CapGainList");
    // The list's page tells the net gain once there are sales.
    const std::string netGain = "Net gain or (loss) so far";
    EXPECT_EQ(PageText().find(netGain), std::string::npos);
    ASSERT_TRUE(app_->Commands().Execute(cmd::kFileImportBrokerage));
    EXPECT_EQ(ui_.Messages().back(), COfxImport::kSucceeded);
    for (const ExplorerNode& node : app_->Forms()->Explorer().Tree()) {
        if (node.kind == ExplorerNode::Kind::Form && node.text.rfind("Capital Gain or Loss", 0) == 0) {
            EXPECT_EQ(node.copies, 1) << "the explorer lists the new copy";
        }
    }
    EXPECT_NE(PageText().find(netGain), std::string::npos) << PageText();
    ASSERT_FALSE(window.refunds.empty());
    EXPECT_EQ(window.refunds.back().rfind("Amount owed: $", 0), 0u) << window.refunds.back();
    EXPECT_EQ(window.refunds.back(), View().Refund().text);

    CStateSelection& states = *app_->States();
    auto apply = [&](bool newYork) {
        std::vector<StateRow> rows = states.SelectionRows();
        for (StateRow& row : rows) row.checked = newYork && row.name == "NY";
        ASSERT_TRUE(states.Apply(rows));
    };
    apply(true);
    View().PageCommand("RunScript", "IV_USInterview_StateQnA");
    View().RunPosted();
    const std::string newYork = "New York (Form IT-201) is part of this return.";
    EXPECT_NE(PageText().find(newYork), std::string::npos) << PageText();
    ui_.QueueAnswer(MsgAnswer::Yes);  // in case switching it off asks
    apply(false);
    EXPECT_EQ(PageText().find(newYork), std::string::npos) << PageText();
    View().SetWindow(nullptr);
}

TEST_F(InterviewViewTest, AFormCopyInTheHistoryOpensInTheFormsView) {
    ASSERT_TRUE(Start());
    FormMgr& federal = *app_->Modules().GetFederalFormMgr();
    const int w2 = federal.FindForm("USDW2");
    FormCopy* first = federal.CreateForm(w2, 0, 0);
    FormCopy* second = federal.CreateForm(w2, 0, 0);
    ASSERT_TRUE(first && second);
    for (uint8_t kind : {NavigationEntry::kFormCopy, NavigationEntry::kFormPage}) {
        SCOPED_TRACE(static_cast<int>(kind));
        ASSERT_TRUE(app_->Forms()->ShowInterview());
        NavigationEntry entry;
        entry.kind = kind;
        entry.caption = "Form W-2";
        entry.module = "FEDERAL";
        entry.formPos = {1, static_cast<uint16_t>(w2), static_cast<uint16_t>(second->GetCopyNumber()), 0};
        const int index = View().Engine().Navigation().Add(entry).index;
        ASSERT_TRUE(View().OpenHistoryEntry(index));
        EXPECT_EQ(app_->Forms()->Active(), FrameViewKind::Forms);
        const std::optional<FormPosition> shown = app_->Forms()->View().Position();
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->form, w2);
        EXPECT_EQ(shown->copy, second->GetCopyNumber());
    }
    EXPECT_TRUE(ui_.Messages().empty());
}

}  // namespace
}  // namespace tolvar::test
