// The program's web pages and filing commands reach the desktop through the browser choice.

#include <gtest/gtest.h>

#include "app/Commands.h"
#include "app/TaxApp.h"
#include "app/WebBrowser.h"
#include "efile/EFile.h"
#include "interview/TaxView.h"
#include "platform/Settings.h"
#include "platform/Shell.h"
#include "platform/Ui.h"
#include "support/TestSupport.h"

namespace tolvar {
namespace {

// Chooses "O&ther" with a command line, as a user would, and presses OK.
class ChoosingDialog final : public BrowserDialog {
public:
    bool Run(CSelectBrowserDlg& dialog) override {
        ++runs;
        dialog.Check(static_cast<int>(dialog.Options().size()) - 1);
        dialog.SetOtherText("echo --page %URL");
        dialog.OnOK();
        return true;
    }
    int runs = 0;
};

class WebPagesTest : public ::testing::Test {
protected:
    WebPagesTest() {
        AppOptions options;
        options.paths = AppPaths(test::ProgramDir(), data_.Path());
        options.desktop.shell = &shell_;
        options.desktop.browserDialog = &dialog_;
        app_ = std::make_unique<CTaxApp>(settings_, profile_, ui_, options);
        EXPECT_TRUE(app_->InitInstance({}, {}));
    }

    test::TempDir data_;
    MemSettings settings_;
    MemSettings profile_;
    ScriptedUi ui_;
    RecordingShell shell_;
    ChoosingDialog dialog_;
    std::unique_ptr<CTaxApp> app_;
};

TEST_F(WebPagesTest, OnlinePagesOpenInTheChosenBrowser) {
    ASSERT_TRUE(app_->Commands().Execute(cmd::kOnlineSupport));
    ASSERT_EQ(shell_.Calls().size(), 1u);
    EXPECT_EQ(shell_.Calls()[0].kind, RecordingShell::Call::Url);
    EXPECT_EQ(shell_.Calls()[0].target, app_->GetSettings().OnlinePage("Support"));

    ASSERT_TRUE(app_->Commands().Execute(cmd::kPrefSelectBrowser));
    EXPECT_EQ(dialog_.runs, 1);
    ASSERT_TRUE(app_->Commands().Execute(cmd::kOnlineTaxTips));
    ASSERT_EQ(shell_.Calls().size(), 2u);
    EXPECT_EQ(shell_.Calls()[1].kind, RecordingShell::Call::Program);
    EXPECT_EQ(shell_.Calls()[1].args, (std::vector<std::string>{"--page", app_->GetSettings().OnlinePage("TaxTips")}));
}

TEST_F(WebPagesTest, FilingStepCommands) {
    CTaxView& view = *app_->View();
    // The web upload page opens in the browser.
    view.RunPageCommand("IDC_ASPUPLOAD", "");
    ASSERT_EQ(shell_.Calls().size(), 1u);
    EXPECT_EQ(shell_.Calls()[0].target, "https://www.harrowbrook.example/tax_redirect.asp?link=ASPUPLOAD_FINAL_03");

    // A return without an SSN cannot be named: creation fails and says what to check.
    ui_.Clear();
    view.RunPageCommand("IDC_TRANSEFFILELATER", "");
    ASSERT_FALSE(ui_.Messages().empty());
    EXPECT_EQ(ui_.Messages().back(), CEFile::kCreateFailed);
}

}  // namespace
}  // namespace tolvar
