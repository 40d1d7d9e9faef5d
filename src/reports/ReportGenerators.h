#pragma once
// The HTML reports of the report view: summaries over many form copies of the return, sorted
// as the user chooses, each row linked to its form copy ("taxform:FORM,COPY").

#include <string>
#include <string_view>

#include "engine/Money.h"

namespace tolvar {

class FormMgr;

constexpr int kReportShortTermGains = 16;
constexpr int kReportLongTermGains = 17;

// The report view's window title of a report number ("2003 Depreciation Summary" for any
// number it does not know).
std::string ReportTitle(int report);

// Money text with every ".00" removed: "1,234.50", "1,234", "-5".
std::string ReportAmountText(Money cents);

// Capital gains summary 16 (short term) or 17 (long term) over the copies of the capital gain
// form of the federal module; sort kind 1 by description, 2 by date sold.
std::string CapitalGainsReport(FormMgr& federal, int report, int sortKind);

}  // namespace tolvar
