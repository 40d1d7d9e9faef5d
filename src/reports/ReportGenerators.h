#pragma once
// The HTML reports of the report view: summaries over many form copies of the return, sorted
// as the user chooses, each row linked to its form copy ("taxform:FORM,COPY").

#include <string>
#include <string_view>
#include <vector>

#include "engine/Money.h"

namespace tolvar {

class FormMgr;

constexpr int kReportDepreciation = 1;
constexpr int kReportNextYearDepreciation = 2;
constexpr int kReportEFileErrors = 3;       // the federal return's
constexpr int kReportEFileErrorsState = 4;  // a state return's
constexpr int kReportPartnerList = 5;
constexpr int kReportPartnerShare = 6;
constexpr int kReportDisposals = 7;
constexpr int kReportShortTermGains = 16;
constexpr int kReportLongTermGains = 17;
constexpr int kReportStateDepreciation = 18;

// The report view's window title of a report number ("2003 Depreciation Summary" for any
// number it does not know).
std::string ReportTitle(int report);

// Money text with every ".00" removed: "1,234.50", "1,234", "-5".
std::string ReportAmountText(Money cents);

// Capital gains summary 16 (short term) or 17 (long term) over the copies of the capital gain
// form of the federal module; sort kind 1 by description, 2 by date sold.
std::string CapitalGainsReport(FormMgr& federal, int report, int sortKind);

// Depreciation summary 1 (2003, with the amortization table), 2 (2004 depreciation and
// amortization) or 18 (state depreciation); assets grouped by the business they belong to with
// subtotals, sort kind 1 by name, 2 by date placed in service, 3 by form and copy.
std::string DepreciationReport(FormMgr& federal, int report, int sortKind);
// Disposal summary 7: sold depreciable assets by business, then assets not on a worksheet.
std::string DisposalReport(FormMgr& federal, int sortKind);
// Partner list 5 (each partnership of a Schedule K-1 copy with its identification number) and
// distributive share 6 (the K-1 amounts with their totals); sort kind 1 by copy, 2 by name.
std::string PartnerReport(FormMgr& federal, int report, int sortKind);

// One e-file error of the return: the alert's message and the form copy it is about (no form:
// formName empty).
struct EFileErrorRow {
    std::string message;
    std::string formName;   // "USF1040"
    int copyNumber = 0;     // identity
    std::string formTitle;  // "Form 1040", the link's text
};
// The electronic filing error report (3 federal, 4 a state): every e-file error of the return
// with a link to its form copy, or the word that none holds the e-file up. module names the
// return ("Federal", "California").
std::string EFileErrorReport(const std::string& module, const std::vector<EFileErrorRow>& rows);

// The report of a number: 1, 2, 5, 6, 7, 16, 17, 18; empty for a report without a generator
// here (3 and 4 are made from the alerts of the return).
std::string GenerateReport(FormMgr& federal, int report, int sortKind);

}  // namespace tolvar
