#pragma once
// The HTML reports of the report view: summaries over many form copies of the return, sorted
// as the user chooses, each row linked to its form copy ("taxform:FORM,COPY").

#include <string>
#include <string_view>

#include "engine/Money.h"

namespace tolvar {

class FormMgr;

constexpr int kReportDepreciation = 1;
constexpr int kReportNextYearDepreciation = 2;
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
// The report of a number: 1, 2, 7, 16, 17, 18; empty for a report without a generator.
std::string GenerateReport(FormMgr& federal, int report, int sortKind);

}  // namespace tolvar
