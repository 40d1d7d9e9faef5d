#pragma once
// The application's side of the interview view: the main frame's commands and the open return
// for the view (TaxViewHost), the view as the frame's view (FrameView), and the interview
// history as the document keeps it (HistoryStore, handed on to the view's navigator).
//
// The document empties the history whenever it starts or opens a return; the host counts
// that, so that after a command the application can tell whether the view must show another
// return (ReturnChanged).

#include <memory>
#include <string>
#include <vector>

#include "app/DesktopServices.h"
#include "app/MainFrame.h"
#include "file/HistoryRecords.h"
#include "html/LinkHandler.h"
#include "interview/TaxViewHost.h"
#include "platform/AppPaths.h"
#include "reports/OfxImport.h"
#include "reports/ReportGenerators.h"

namespace tolvar {

class CHelpDesk;
class CommandRouter;
class CTaxDoc;
class CTaxPrint;
class CTaxView;
class FormsSide;
class ReportSide;
class ModuleSet;
class Settings;
class Shell;
class Ui;
class CWebBrowser;

class InterviewHost final : public TaxViewHost, public FrameView, public HistoryStore, private LinkHost {
public:
    InterviewHost(CommandRouter& commands, ModuleSet& modules, Ui& ui, Settings& settings, AppPaths paths);
    ~InterviewHost() override;

    void SetView(CTaxView* view) { view_ = view; }
    void SetDocument(CTaxDoc* doc) { doc_ = doc; }
    // The forms view, which "Go to the Forms", taxform: links and leaving the interview open.
    void SetForms(FormsSide* forms) { forms_ = forms; }
    // The reports, the "Report" dialog and the calculators of page commands.
    void SetReports(ReportSide* reports) { reports_ = reports; }
    // The print commands of pages.
    void SetPrint(CTaxPrint* print) { print_ = print; }
    // Web and mail links go to the desktop through this; none: they do nothing.
    void SetShell(Shell* shell) { shell_ = shell; }
    // Web addresses open in the browser the user chose; none: through the shell.
    void SetBrowser(CWebBrowser* browser) { browser_ = browser; }
    // The network and the transfer dialog for sending e-files.
    void SetDesktop(const DesktopServices& desktop) { desktop_ = desktop; }

    // The help viewer's link routes (web pages, forms) are this host's.
    LinkHost& Links() { return *this; }
    // Help topics the view asks for open here.
    void SetHelp(CHelpDesk* help) { help_ = help; }
    void ShowHelpTopic(const std::string& address) override;

    // After a command: when the document started or opened a return since the view last showed
    // one, the view shows the new return. True when it did.
    bool ReturnChanged();

    // TaxViewHost
    void RunFrameCommand(FrameRequest request) override;
    bool SaveReturn() override;
    void SetModified() override;
    void ShowFormsExplorer() override;
    void OpenNavigationEntry(const NavigationEntry& entry) override;
    void LeaveInterview() override;
    std::optional<LineItemDetailsResult> EditLineItemDetails(FormMgr& module, FormCopy& copy, Field& field) override;
    void FollowLink(CHTMLWnd& page, const std::string& target) override;
    void OpenWebPage(const std::string& address) override;
    bool CreateEFiles(bool sendNow) override;
    bool OpenEFileUpload() override;
    void ImportBrokerage() override;
    bool BrokeragePageLogIn(const std::string& userId, std::string& password) override;
    std::string BrokerageSelectionTable() override;
    bool BrokerageSalesWaiting() override { return !pageSales_.empty(); }
    bool BrokeragePageSelection(const std::vector<std::string>& pairs) override;
    void ShowReport(int report) override;
    void ShowReportTopic(int number, int moduleNumber) override;
    void ShowLoanCalculator() override;
    void ShowSavingsCalculator() override;
    void PrintReturn(int moduleNumber, bool forEFile, bool recordTime) override;
    void PrintFormCopy(const FormPosition& copy, int option) override;
    void PrintSet(int moduleNumber, const std::string& set, const std::string& title) override;
    void PrintSignatureAuthorization() override;

    // The e-file errors of a module's return for the error report (module number as in
    // ModuleSet), and "Restart E-File": the e-file review runs again.
    std::vector<EFileErrorRow> EFileErrors(int moduleNumber);
    void RestartEFile();

    // FrameView
    bool QueryClose(bool userClose) override;

    // HistoryStore, forwarded to the view's navigator.
    std::vector<SavedQuestion> HistoryQuestions() const override;
    void VisitHistoryQuestions(const std::function<void(const SavedQuestionView&)>& visit) const override;
    const std::vector<NavigationEntry>& NavigationList() const override;
    void ClearHistory() override;
    void RestoreQuestions(std::vector<SavedQuestion> questions) override;
    void RestoreNavigationList(std::vector<NavigationEntry> entries) override;

private:
    static int FrameCommandFor(FrameRequest request);

    // LinkHost
    void OpenWebAddress(const std::string& url) override;
    void StartUpdate(const std::string& target) override;
    CHTMLWnd* HelpViewerWindow() override { return nullptr; }
    FormMgr* ModuleForCode(const std::string& code) override;
    void ShowFormCopy(FormMgr& module, int form, int copy) override;

    CommandRouter& commands_;
    ModuleSet& modules_;
    Settings& settings_;
    AppPaths paths_;
    CTaxDoc* doc_ = nullptr;
    CTaxView* view_ = nullptr;
    FormsSide* forms_ = nullptr;
    ReportSide* reports_ = nullptr;
    CTaxPrint* print_ = nullptr;
    Shell* shell_ = nullptr;
    CWebBrowser* browser_ = nullptr;
    CHelpDesk* help_ = nullptr;
    DesktopServices desktop_;
    std::unique_ptr<CLinkHandler> links_;
    std::vector<OfxTransaction> pageSales_;  // the sales the page's selection offers
    int resets_ = 0;
    int shownResets_ = -1;
};

}  // namespace tolvar
