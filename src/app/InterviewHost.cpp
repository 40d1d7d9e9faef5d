#include "app/InterviewHost.h"

#include "app/CommandRouter.h"
#include "app/Commands.h"
#include "app/FormsSide.h"
#include "app/ReportSide.h"
#include "app/TaxPrint.h"
#include "app/HelpDesk.h"
#include "app/WebBrowser.h"
#include "efile/EFile.h"
#include "efile/EFileTransmit.h"
#include "file/TaxModule.h"
#include "html/ReturnTemplateContext.h"
#include "platform/Ui.h"
#include "reports/OfxImport.h"
#include "file/ModuleSet.h"
#include "file/TaxDoc.h"
#include "interview/TaxView.h"
#include "platform/Shell.h"
#include "platform/Text.h"

namespace tolvar {

InterviewHost::InterviewHost(CommandRouter& commands, ModuleSet& modules, Ui& ui, Settings& settings, AppPaths paths)
    : TaxViewHost(ui), commands_(commands), modules_(modules), settings_(settings), paths_(std::move(paths)) {}

InterviewHost::~InterviewHost() = default;

bool InterviewHost::ReturnChanged() {
    if (view_ == nullptr) return false;
    if (resets_ == shownResets_) {
        // The same return, its figures perhaps changed by the command: the indicator follows.
        view_->ResultMayHaveChanged();
        return false;
    }
    shownResets_ = resets_;
    view_->ShowReturn();
    return true;
}

// ---- TaxViewHost

// The frame command behind each request the view makes.
int InterviewHost::FrameCommandFor(FrameRequest request) {
    switch (request) {
        case FrameRequest::NewReturn: return cmd::kFileNew;
        case FrameRequest::OpenReturn: return cmd::kFileOpen;
        case FrameRequest::SaveReturn: return cmd::kFileSave;
        case FrameRequest::Backup: return cmd::kFileBackup;
        case FrameRequest::Exit: return cmd::kAppExit;
        case FrameRequest::OnlineUpdates: return cmd::kOnlineUpdates;
        case FrameRequest::InstallState: return cmd::kStateInstall;
        case FrameRequest::FormInstructions: return cmd::kHelpFormInstructions;
        case FrameRequest::ExpertHelp: return cmd::kHelpExpert;
    }
    return 0;
}

void InterviewHost::RunFrameCommand(FrameRequest request) {
    commands_.Execute(FrameCommandFor(request));
    ReturnChanged();
}

bool InterviewHost::SaveReturn() {
    if (doc_ == nullptr) return false;
    commands_.Execute(cmd::kFileSave);
    return !doc_->IsModified();
}

void InterviewHost::SetModified() {
    if (doc_) doc_->SetModified(true);
}

void InterviewHost::FollowLink(CHTMLWnd& page, const std::string& target) {
    if (!links_) {
        CLinkHandler::Services services;
        services.programDir = paths_.ProgramDir();
        services.settings = &settings_;
        services.ui = &HostUi();
        services.shell = shell_;
        services.host = this;
        links_ = std::make_unique<CLinkHandler>(std::move(services));
    }
    links_->HandleLink(target, &page);
}

void InterviewHost::ShowHelpTopic(const std::string& address) {
    if (help_) help_->Open(address);
    else TaxViewHost::ShowHelpTopic(address);
}

void InterviewHost::OpenWebPage(const std::string& address) {
    if (browser_) browser_->OpenWebPage(address);
    else if (shell_) shell_->OpenUrl(address);
}

bool InterviewHost::CreateEFiles(bool sendNow) {
    if (doc_ == nullptr) return false;
    std::unique_ptr<CEFileSender> sender;
    if (desktop_.http && desktop_.ftp && desktop_.transfers)
        sender = std::make_unique<CEFileSender>(*desktop_.http, *desktop_.ftp, *desktop_.transfers, HostUi(), settings_);
    EFileServices services;
    services.modules = &modules_;
    services.doc = doc_;
    services.settings = &settings_;
    services.ui = &HostUi();
    services.paths = paths_;
    services.sender = sender.get();
    services.expandTemplate = [this](FormMgr& module, const std::string& page) {
        return ReturnTemplateContext::Expand(modules_, settings_, module, page);
    };
    CEFile efile(std::move(services));
    const bool goOn = sendNow ? efile.SubmitNow() : efile.SubmitLater();
    ReturnChanged();
    // E-file alerts held the file back: the error report says which, each with its form.
    FormMgr* federal = modules_.GetFederalFormMgr();
    if (goOn && reports_ && federal && federal->GetNamedInt("EFAlerted") != 0 && federal->GetNamedInt("EFByPass") == 0) {
        reports_->ShowReport(kReportEFileErrors);
        return false;
    }
    return goOn;
}

bool InterviewHost::OpenEFileUpload() {
    EFileServices services;
    services.modules = &modules_;
    services.doc = doc_;
    services.settings = &settings_;
    services.ui = &HostUi();
    services.paths = paths_;
    OpenWebPage(CEFile(std::move(services)).WebUploadAddress());
    return true;
}

void InterviewHost::ImportBrokerage() {
    FormMgr* federal = modules_.GetFederalFormMgr();
    if (federal == nullptr || doc_ == nullptr) return;
    if (!desktop_.http || !desktop_.transfers || !desktop_.brokerageDialogs) {
        TaxViewHost::ImportBrokerage();
        return;
    }
    COfxImport import(*desktop_.http, *desktop_.transfers, HostUi(), settings_);
    const bool imported = import.ImportFromMenu(*federal, *desktop_.brokerageDialogs);
    if (imported) {
        doc_->SetModified(true);
        HostUi().MessageBox(COfxImport::kSucceeded, COfxImport::kCaption, MsgButtons::Ok, MsgIcon::Information);
        // The page on show (a list of sales), the refund indicator and the explorer take the
        // new copies.
        if (view_) view_->ReloadPage();
        if (forms_) forms_->CopiesChanged();
    }
    ReturnChanged();
}

void InterviewHost::PrintReturn(int moduleNumber, bool forEFile, bool recordTime) {
    if (!print_) return TaxViewHost::PrintReturn(moduleNumber, forEFile, recordTime);
    // The e-file's paper copy is the same return; only the mailed one notes its print time.
    print_->PrintReturn(moduleNumber, recordTime && !forEFile);
}

void InterviewHost::PrintFormCopy(const FormPosition& copy, int option) {
    if (!print_) return TaxViewHost::PrintFormCopy(copy, option);
    TaxModule* module = modules_.GetModule(copy.module);
    FormMgr* mgr = module ? module->GetFormMgr() : nullptr;
    FormCopy* target = mgr && copy.form > 0 ? mgr->GetFormById(copy.form, copy.copy) : nullptr;
    // A worksheet the return does not have yet (the comparisons, the W-4) is made to print it.
    if (!target && mgr && copy.form > 0 && copy.copy == 0 && mgr->GetCopyCount(copy.form) == 0) {
        target = mgr->CreateForm(copy.form, 0, 0);
        if (target) {
            mgr->RecalculateAll();
            SetModified();
        }
    }
    print_->PrintForm(target, option);
}

void InterviewHost::PrintSet(int moduleNumber, const std::string& set, const std::string& title) {
    if (!print_) return TaxViewHost::PrintSet(moduleNumber, set, title);
    print_->PrintSet(moduleNumber, set, title);
}

void InterviewHost::PrintSignatureAuthorization() {
    if (!print_) return TaxViewHost::PrintSignatureAuthorization();
    print_->PrintSignatureAuthorization();
}

void InterviewHost::ShowReport(int report) {
    if (!reports_) return TaxViewHost::ShowReport(report);
    reports_->ShowReport(report);
}

void InterviewHost::ShowReportTopic(int number, int moduleNumber) {
    if (!reports_) return TaxViewHost::ShowReportTopic(number, moduleNumber);
    reports_->ShowReportTopic(number, moduleNumber);
}

void InterviewHost::ShowLoanCalculator() {
    if (!reports_) return TaxViewHost::ShowLoanCalculator();
    reports_->ShowCalculator(CalcMode::Loan);
}

void InterviewHost::ShowSavingsCalculator() {
    if (!reports_) return TaxViewHost::ShowSavingsCalculator();
    reports_->ShowCalculator(CalcMode::Savings);
}

std::vector<EFileErrorRow> InterviewHost::EFileErrors(int moduleNumber) {
    std::vector<EFileErrorRow> rows;
    TaxModule* module = modules_.GetModule(moduleNumber);
    if (!view_ || !module) return rows;
    const std::string code = module->IsFederal() ? std::string("US") : module->GetName();
    for (const InterviewEngine::EFileAlert& alert : view_->Engine().CollectEFileAlerts("AD_" + code + "Audit")) {
        EFileErrorRow row{alert.title, alert.form, alert.copy, {}};
        TaxModule* owner = alert.form.size() >= 2 ? modules_.FindModule(alert.form.substr(0, 2)) : nullptr;
        FormMgr* mgr = owner ? owner->GetFormMgr() : nullptr;
        if (const int form = mgr ? mgr->FindForm(alert.form) : 0; form != 0) row.formTitle = mgr->GetFormTitle(form);
        rows.push_back(std::move(row));
    }
    return rows;
}

void InterviewHost::RestartEFile() {
    if (!view_) return;
    WaitCursor wait(HostUi());
    view_->Engine().StartAudits(true);
}

bool InterviewHost::BrokeragePageLogIn(const std::string& userId, std::string& password) {
    pageSales_.clear();
    OfxCredentials credentials;
    credentials.userId = userId;
    credentials.password = password;
    WipeSecret(password);
    if (modules_.GetFederalFormMgr() == nullptr) return false;
    if (!desktop_.http || !desktop_.transfers) {
        TaxViewHost::ImportBrokerage();
        return false;
    }
    if (Trim(credentials.userId).empty()) {
        HostUi().MessageBox("Enter your LotLedger user ID and password, then choose Retrieve My Sales.", COfxImport::kCaption,
                            MsgButtons::Ok, MsgIcon::Information);
        return false;
    }
    COfxImport import(*desktop_.http, *desktop_.transfers, HostUi(), settings_);
    std::optional<std::vector<OfxTransaction>> sales = import.FetchForPage(credentials);
    if (!sales) return false;
    pageSales_ = std::move(*sales);
    return true;
}

std::string InterviewHost::BrokerageSelectionTable() {
    if (pageSales_.empty()) return "<p><i>No sales are waiting to be imported. Go back and sign in to your LotLedger account.</i></p>";
    return OfxSelectionTableHtml(pageSales_);
}

bool InterviewHost::BrokeragePageSelection(const std::vector<std::string>& pairs) {
    FormMgr* federal = modules_.GetFederalFormMgr();
    if (federal == nullptr || pageSales_.empty()) return false;
    std::vector<OfxTransaction> picked = pageSales_;
    ApplyOfxPageSelection(picked, pairs);
    if (picked.empty()) {
        HostUi().MessageBox(COfxImport::kNothingChecked, COfxImport::kCaption, MsgButtons::Ok, MsgIcon::Warning);
        return false;
    }
    const int made = CreateCapitalGainCopies(*federal, picked, HostUi());
    pageSales_.clear();
    if (made > 0) {
        if (doc_) doc_->SetModified(true);
        HostUi().MessageBox(COfxImport::kSucceeded, COfxImport::kCaption, MsgButtons::Ok, MsgIcon::Information);
    }
    return true;
}

// ---- LinkHost

void InterviewHost::OpenWebAddress(const std::string& url) { OpenWebPage(url); }

void InterviewHost::StartUpdate(const std::string&) { RunFrameCommand(FrameRequest::OnlineUpdates); }

FormMgr* InterviewHost::ModuleForCode(const std::string& code) {
    TaxModule* module = modules_.FindModule(code);
    return module ? module->GetFormMgr() : nullptr;
}

void InterviewHost::ShowFormCopy(FormMgr& module, int form, int copy) {
    if (!forms_ || !forms_->ShowFormCopy(module, form, copy)) Later("Opening a form from a page", "The forms view");
}

void InterviewHost::ShowFormsExplorer() {
    if (!forms_ || !forms_->ShowExplorer()) TaxViewHost::ShowFormsExplorer();
}

void InterviewHost::OpenNavigationEntry(const NavigationEntry& entry) {
    // A form page or a copy of a form, chosen from the history list or met by Back, opens in
    // the forms view; other pages have no way back here.
    const bool form = entry.kind == NavigationEntry::kFormPage || entry.kind == NavigationEntry::kFormCopy;
    if (form && forms_ && forms_->ShowFormCopy(entry.formPos.module, entry.formPos.form, entry.formPos.copy)) return;
    TaxViewHost::OpenNavigationEntry(entry);
}

std::optional<LineItemDetailsResult> InterviewHost::EditLineItemDetails(FormMgr& module, FormCopy& copy, Field& field) {
    if (!forms_ || !forms_->HasDetailsDialog()) return TaxViewHost::EditLineItemDetails(module, copy, field);
    const std::optional<Money> total = forms_->EditDetails(module, copy, field);
    if (!total) return std::nullopt;
    // A calculated line takes the details' total as an override, as in the forms view.
    return LineItemDetailsResult{*total, true};
}

void InterviewHost::LeaveInterview() {
    if (!forms_ || !forms_->ShowForms()) TaxViewHost::LeaveInterview();
}

// ---- FrameView

bool InterviewHost::QueryClose(bool userClose) { return view_ == nullptr || view_->QueryClose(userClose); }

// ---- HistoryStore

std::vector<SavedQuestion> InterviewHost::HistoryQuestions() const {
    return view_ ? view_->History().HistoryQuestions() : std::vector<SavedQuestion>{};
}

void InterviewHost::VisitHistoryQuestions(const std::function<void(const SavedQuestionView&)>& visit) const {
    if (view_) view_->History().VisitHistoryQuestions(visit);
}

const std::vector<NavigationEntry>& InterviewHost::NavigationList() const {
    static const std::vector<NavigationEntry> none;
    return view_ ? view_->History().NavigationList() : none;
}

void InterviewHost::ClearHistory() {
    ++resets_;
    pageSales_.clear();  // another return's sales never wait for this one
    if (view_) view_->History().ClearHistory();
}

void InterviewHost::RestoreQuestions(std::vector<SavedQuestion> questions) {
    if (view_) view_->History().RestoreQuestions(std::move(questions));
}

void InterviewHost::RestoreNavigationList(std::vector<NavigationEntry> entries) {
    if (view_) view_->History().RestoreNavigationList(std::move(entries));
}

}  // namespace tolvar
