/*
 * Routes report requests from the menus and the report view to the form managers, and from there
 * to window callbacks handed in by the Qt side. The report view is built with a generator lambda
 * that leads to Generate. Generate either builds an e-file error report for the module ShowReport
 * last chose, or recalculates the federal return and produces a standard report. Dialog topics and
 * calculator schedules go to the dialog callback instead. Leaving a report for a form, the forms
 * or the e-file restart closes the view first. An unset callback means that step is skipped, or a
 * message is shown.
 */
#include "app/ReportSide.h"

#include "app/CommandRouter.h"
#include "app/Commands.h"
#include "app/FormsSide.h"
#include "engine/FormMgr.h"
#include "file/ModuleSet.h"
#include "file/TaxDoc.h"
#include "file/TaxModule.h"
#include "platform/Ui.h"

namespace tolvar {

namespace {

// Caption of every message box raised by the report side.
constexpr const char* kCaption = "Tolvar 2003";

}  // namespace

ReportSide::ReportSide(ModuleSet& modules, Settings& settings, Ui& ui, std::filesystem::path programDir)
    : modules_(modules), settings_(settings), ui_(ui), programDir_(std::move(programDir)) {
    // The view keeps this object as its host and gets each page's HTML by calling the lambda with
    // a report number and sort kind, so Generate runs only when the view asks for a page.
    view_ = std::make_unique<CReportView>(*this, [this](int report, int sortKind) { return Generate(report, sortKind); });
}

ReportSide::~ReportSide() = default;

std::string ReportSide::Generate(int report, int sortKind) {
    // Both e-file error reports read efileModule_, which ShowReport set. A missing module or form
    // manager gives the title "Federal", and an unset error callback gives an empty row list.
    if (report == kReportEFileErrors || report == kReportEFileErrorsState) {
        TaxModule* module = modules_.GetModule(efileModule_);
        FormMgr* mgr = module ? module->GetFormMgr() : nullptr;
        const std::string name = mgr ? mgr->GetModuleDescription() : std::string("Federal");
        return EFileErrorReport(name, efileErrors_ ? efileErrors_(efileModule_) : std::vector<EFileErrorRow>{});
    }
    // Every other report is built from the federal return and is recalculated first so its totals
    // are current. With no federal form manager the page is empty.
    FormMgr* federal = modules_.GetFederalFormMgr();
    if (federal == nullptr) return {};
    federal->RecalculateAll();
    return GenerateReport(*federal, report, sortKind);
}

void ReportSide::ShowReport(int report, int moduleNumber) {
    // Numbers the view cannot show are ignored, and nothing opens until a federal return is
    // loaded.
    if (!CReportView::IsViewReport(report)) return;
    if (modules_.GetFederalFormMgr() == nullptr) return;
    // Set before Open because Generate reads efileModule_ whenever the view asks for the page. For
    // example, the state error report with moduleNumber 3 names module 3's description, and every
    // other report resets the value to 1.
    efileModule_ = report == kReportEFileErrorsState ? moduleNumber : 1;
    // The wait cursor is held while the view opens and the frame is told to show it.
    WaitCursor wait(ui_);
    view_->Open(report);
    if (showView_) showView_(true);
    if (viewChanged_) viewChanged_();
}

void ReportSide::ShowReportTopic(int number, int moduleNumber) {
    TaxModule* module = modules_.GetModule(moduleNumber);
    // An unknown module, or one without forms, falls back to the federal module. If that has none
    // either, nothing is shown.
    if (module == nullptr || !module->GetFormMgr()) module = modules_.GetFederalModule();
    FormMgr* mgr = module ? module->GetFormMgr() : nullptr;
    if (mgr == nullptr) return;
    // The comparisons read their worksheet, which the return may not have yet.
    const char* worksheet = number == kTopicPriorYear ? "USWPriorYr" : (number == kTopicJointVsSeparate ? "USWJtVsSep" : nullptr);
    // Only the two comparison topics name a worksheet. FindForm gives 0 when the name is unknown.
    if (FormMgr* federal = modules_.GetFederalFormMgr(); worksheet && federal) {
        const int form = federal->FindForm(worksheet);
        // The worksheet is created only when the return has no copy of it. A created copy marks
        // the return modified so it is saved with it.
        if (form != 0 && federal->GetCopyCount(form) == 0 && federal->CreateForm(form, 0, 0) && doc_) doc_->SetModified(true);
    }
    // The chosen module is recalculated so the topic reads current values.
    mgr->RecalculateAll();
    std::string error;
    // On failure LoadReportTopic leaves its reason in error, which the warning below repeats.
    std::optional<ReportPage> page = LoadReportTopic(number, *mgr, modules_, settings_, programDir_, error);
    if (!page) {
        ui_.MessageBox("The report cannot be shown.\n\n" + error, kCaption, MsgButtons::Ok, MsgIcon::Warning);
        return;
    }
    // Without a dialog callback the page is built but not shown.
    if (dialog_) dialog_(*page);
}

void ReportSide::ShowCalculator(CalcMode mode) {
    if (calculator_) calculator_(mode);
}

void ReportSide::ShowSchedule(CalcMode mode, const CalcEntry& entry) {
    // The schedule's title and HTML both come from the same mode and entry.
    if (dialog_) dialog_(ReportPage{ScheduleTitle(mode, entry), ScheduleHtml(mode, entry)});
}

void ReportSide::PrintPage(const ReportPage& page) { PrintReport(page.html, page.title); }

void ReportSide::PrintReport(const std::string& html, const std::string& title) {
    // Without a printer callback the user is told printing is unavailable, and nothing else
    // happens.
    if (printer_) printer_(html, title);
    else ui_.MessageBox("Printing is not available here.", kCaption, MsgButtons::Ok, MsgIcon::Information);
}

void ReportSide::CloseReport() {
    // A no-op when no report shows, so the form links, ReturnChanged and the forms side's
    // before-showing hook can call it unconditionally.
    if (!view_->IsOpen()) return;
    view_->Closed();
    if (showView_) showView_(false);
}

void ReportSide::ReturnChanged() { CloseReport(); }

void ReportSide::ShowReportFormCopy(const std::string& formName, int copyNumber) {
    // The module is looked up by the first two characters of formName, for example "NY" for a form
    // name starting with NY.
    TaxModule* module = modules_.FindModule(formName.substr(0, 2));
    FormMgr* mgr = module ? module->GetFormMgr() : nullptr;
    const int form = mgr ? mgr->FindForm(formName) : 0;
    // When the form or that copy is gone, the report stays open and is refreshed and redrawn
    // instead.
    if (form == 0 || mgr->GetFormById(form, copyNumber) == nullptr) {
        ui_.MessageBox("That form is no longer in the return.", kCaption, MsgButtons::Ok, MsgIcon::Information);
        view_->Refresh();
        if (viewChanged_) viewChanged_();
        return;
    }
    CloseReport();
    if (forms_) forms_->ShowFormCopy(*mgr, form, copyNumber);
}

void ReportSide::ReportBackToForms() {
    CloseReport();
    if (forms_) forms_->ShowForms();
}

void ReportSide::RestartEFile() {
    CloseReport();
    if (restartEFile_) restartEFile_();
}

void ReportSide::RegisterCommands(CommandRouter& commands) {
    // Each report command is registered with only its run action, with no enabled or check test.
    auto add = [&commands](int id, std::function<void()> run) { commands.Register(id, {std::move(run), {}, {}}); };
    // Topics and reports from the menu always use module 1.
    add(cmd::kRepPaperInstructions, [this] { ShowReportTopic(kTopicModulePaperInstructions); });
    add(cmd::kRepEFileInstructions, [this] { ShowReportTopic(kTopicModuleEFileInstructions); });
    add(cmd::kRepJointVsSeparate, [this] { ShowReportTopic(kTopicJointVsSeparate); });
    add(cmd::kRepPriorYear, [this] { ShowReportTopic(kTopicPriorYear); });
    add(cmd::kRepNationalAverages, [this] { ShowReportTopic(kTopicNationalAverages); });
    add(cmd::kRepRozArivu, [this] { ShowReportTopic(kTopicRozArivu); });
    add(cmd::kRepDepreciation, [this] { ShowReport(kReportDepreciation); });
    add(cmd::kRepNextYearDepreciation, [this] { ShowReport(kReportNextYearDepreciation); });
    add(cmd::kRepStateDepreciation, [this] { ShowReport(kReportStateDepreciation); });
    add(cmd::kRepDisposal, [this] { ShowReport(kReportDisposals); });
    add(cmd::kRepPartnerList, [this] { ShowReport(kReportPartnerList); });
    add(cmd::kRepPartnerShare, [this] { ShowReport(kReportPartnerShare); });
    add(cmd::kRepShortTermGains, [this] { ShowReport(kReportShortTermGains); });
    add(cmd::kRepLongTermGains, [this] { ShowReport(kReportLongTermGains); });
    add(cmd::kRepLoanCalculator, [this] { ShowCalculator(CalcMode::Loan); });
    add(cmd::kRepSavingsCalculator, [this] { ShowCalculator(CalcMode::Savings); });
    // Next year's tax is worked out on the federal tax calculator worksheet.
    add(cmd::kRepTaxCalculator, [this] {
        // The report closes even when the worksheet is not found. The forms view then shows copy 0
        // only if the form exists and a forms side is set.
        FormMgr* federal = modules_.GetFederalFormMgr();
        const int form = federal ? federal->FindForm("USWTaxCalc") : 0;
        CloseReport();
        if (form != 0 && forms_) forms_->ShowFormCopy(*federal, form, 0);
    });
}

}  // namespace tolvar
