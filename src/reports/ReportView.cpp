#include "reports/ReportView.h"

#include <cstdlib>

#include "platform/Text.h"
#include "reports/ReportGenerators.h"

namespace tolvar {

namespace {

constexpr int kPrintCommand = 158;

ReportButton Sort(const char* text, int command, int kind) { return {text, command, ReportButtonKind::Sort, kind}; }

}  // namespace

CReportView::CReportView(ReportViewHost& host, Generator generator) : host_(host), generator_(std::move(generator)) {}

std::vector<ReportButton> CReportView::ButtonsOf(int report) {
    const ReportButton print{"Print", kPrintCommand, ReportButtonKind::Print, 0};
    const ReportButton close{"Close", 0, ReportButtonKind::Close, 0};
    switch (report) {
        case kReportEFileErrors:
        case kReportEFileErrorsState:
            return {{"Forms", 174, ReportButtonKind::Forms, 0}, {"Restart E-File", 173, ReportButtonKind::RestartEFile, 0}, print};
        case kReportPartnerList:
        case kReportPartnerShare: return {Sort("Sort By Copy #", 176, 1), Sort("Sort By Name", 177, 2), print, close};
        case kReportShortTermGains:
        case kReportLongTermGains:
            return {Sort("Sort By Description", 159, 1), Sort("Sort By Date Sold", 160, 2), print, close};
        default:
            return {Sort("Sort By Name", 159, 1), Sort("Sort By Date", 160, 2), Sort("Sort By Copy #", 260, 3), print, close};
    }
}

bool CReportView::IsViewReport(int report) {
    return (report >= kReportDepreciation && report <= kReportDisposals) ||
           (report >= kReportShortTermGains && report <= kReportStateDepreciation);
}

void CReportView::Open(int report) {
    report_ = report;
    sortKind_ = 1;
    title_ = ReportTitle(report);
    buttons_ = ButtonsOf(report);
    Refresh();
}

void CReportView::Refresh() {
    if (report_ == 0) return;
    html_ = generator_ ? generator_(report_, sortKind_) : std::string();
}

void CReportView::Press(size_t button) {
    if (button >= buttons_.size()) return;
    const ReportButton pressed = buttons_[button];
    switch (pressed.kind) {
        case ReportButtonKind::Sort:
            sortKind_ = pressed.sortKind;
            Refresh();
            break;
        case ReportButtonKind::Print: host_.PrintReport(html_, title_); break;
        case ReportButtonKind::Close: host_.CloseReport(); break;
        case ReportButtonKind::Forms: host_.ReportBackToForms(); break;
        case ReportButtonKind::RestartEFile: host_.RestartEFile(); break;
    }
}

bool CReportView::FollowLink(const std::string& target) {
    constexpr std::string_view kPrefix = "taxform:";
    if (target.size() <= kPrefix.size() || ToUpper1252(target.substr(0, kPrefix.size())) != "TAXFORM:") return false;
    const std::string spec = target.substr(kPrefix.size());
    const size_t comma = spec.find(',');
    if (comma == std::string::npos) return false;
    const std::string form = ToUpper1252(Trim(spec.substr(0, comma)));
    const int copy = std::atoi(spec.c_str() + comma + 1);
    if (form.empty() || copy <= 0) return false;
    host_.ShowReportFormCopy(form, copy);
    return true;
}

}  // namespace tolvar
