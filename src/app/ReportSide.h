#pragma once
// The reports of the main frame: the report view that takes the place of the interview (or the
// forms) while a report shows, the "Report" dialog of help topics about the return and of the
// calculators' schedules, the loan and savings calculators, and the Reports menu.
//
// What needs a window is handed in by the Qt side as plain functions, so that the rules here
// run in tests without one.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "reports/Calculator.h"
#include "reports/ReportGenerators.h"
#include "reports/ReportTopics.h"
#include "reports/ReportView.h"

namespace tolvar {

class CommandRouter;
class CTaxDoc;
class FormsSide;
class ModuleSet;
class Settings;
class Ui;

class ReportSide final : public ReportViewHost {
public:
    ReportSide(ModuleSet& modules, Settings& settings, Ui& ui, std::filesystem::path programDir);
    ~ReportSide() override;

    CReportView& View() { return *view_; }
    void SetDocument(CTaxDoc* doc) { doc_ = doc; }
    void SetForms(FormsSide* forms) { forms_ = forms; }

    // ---- the Qt side
    // Shows (true) or takes away (false) the report view in the frame's central area; taking
    // it away brings back the view that showed before.
    void SetViewShower(std::function<void(bool)> shower) { showView_ = std::move(shower); }
    // The report view's page changed (a sort, a refresh): the widget shows View().Html().
    void SetViewChanged(std::function<void()> changed) { viewChanged_ = std::move(changed); }
    // The modal "Report" dialog with a page.
    void SetDialog(std::function<void(const ReportPage&)> dialog) { dialog_ = std::move(dialog); }
    // The modal calculator dialog of a mode.
    void SetCalculator(std::function<void(CalcMode)> calculator) { calculator_ = std::move(calculator); }
    // Prints an HTML page (title: what the print job is called).
    void SetPrinter(std::function<void(const std::string& html, const std::string& title)> printer) {
        printer_ = std::move(printer);
    }
    // The e-file's alerts collected for the error report; "Restart E-File" runs restart.
    void SetEFileErrors(std::function<std::vector<EFileErrorRow>(int moduleNumber)> errors, std::function<void()> restart) {
        efileErrors_ = std::move(errors);
        restartEFile_ = std::move(restart);
    }

    // ---- what pages and menus ask for
    // A report of the report view (1 to 7, 16 to 18); 3 is the federal e-file error report, 4
    // the one of moduleNumber's state.
    void ShowReport(int report, int moduleNumber = 1);
    // A topic of the "Report" dialog for a module (module number as in ModuleSet).
    void ShowReportTopic(int number, int moduleNumber = 1);
    void ShowCalculator(CalcMode mode);
    // The schedule of a calculator entry in the "Report" dialog.
    void ShowSchedule(CalcMode mode, const CalcEntry& entry);
    // Prints a page of the "Report" dialog.
    void PrintPage(const ReportPage& page);

    bool ReportShown() const { return view_->IsOpen(); }
    // The frame's title while a report shows: the report's title, else empty.
    std::string ViewTitle() const { return view_->IsOpen() ? view_->Title() : std::string(); }
    // Takes the report view away (Close, a new return, a form link).
    void CloseReport() override;
    // The return changed under the report: a new or opened return closes it.
    void ReturnChanged();

    void RegisterCommands(CommandRouter& commands);

private:
    // ReportViewHost
    void PrintReport(const std::string& html, const std::string& title) override;
    void ShowReportFormCopy(const std::string& formName, int copyNumber) override;
    void ReportBackToForms() override;
    void RestartEFile() override;

    std::string Generate(int report, int sortKind);

    ModuleSet& modules_;
    Settings& settings_;
    Ui& ui_;
    std::filesystem::path programDir_;
    CTaxDoc* doc_ = nullptr;
    FormsSide* forms_ = nullptr;
    std::unique_ptr<CReportView> view_;
    int efileModule_ = 1;
    std::function<void(bool)> showView_;
    std::function<void()> viewChanged_;
    std::function<void(const ReportPage&)> dialog_;
    std::function<void(CalcMode)> calculator_;
    std::function<void(const std::string&, const std::string&)> printer_;
    std::function<std::vector<EFileErrorRow>(int)> efileErrors_;
    std::function<void()> restartEFile_;
};

}  // namespace tolvar
