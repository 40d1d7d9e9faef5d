#include "reports/ReportGenerators.h"

#include <vector>

#include "engine/FormMgr.h"
#include "engine/TaxDate.h"
#include "platform/Text.h"
#include "reports/Calculator.h"

namespace tolvar {

namespace {

// One form copy of a report and its fields by name.
class ReportCopy {
public:
    ReportCopy(FormMgr& mgr, int form, FormCopy* copy) : mgr_(&mgr), form_(form), copy_(copy) {}

    FormCopy* Copy() const { return copy_; }
    Field* FieldNamed(const char* name) const {
        const int number = mgr_->FindField(form_, name, 0);
        return number == 0 ? nullptr : copy_->GetField(number);
    }
    Money Amount(const char* name) const {
        Field* field = FieldNamed(name);
        return field ? field->GetAmount() : 0;
    }
    bool Checked(const char* name) const {
        Field* field = FieldNamed(name);
        return field && field->IsSet() && field->GetInt() != 0;
    }
    TaxDate Date(const char* name) const {
        Field* field = FieldNamed(name);
        return field ? field->GetDate() : kNoDate;
    }
    std::string Text(const char* name) const {
        Field* field = FieldNamed(name);
        return field ? field->GetText() : std::string();
    }
    // "<A HREF="taxform:FORM,COPY">" + text + "</A>"
    std::string Link(const std::string& text) const {
        return "<A HREF=\"taxform:" + mgr_->GetFormName(form_) + "," + std::to_string(copy_->GetCopyNumber()) + "\">" + CellText(text) +
               "</A>";
    }
    static std::string CellText(const std::string& text) { return text.empty() ? std::string("&nbsp;") : HtmlEscapeText(text); }

private:
    FormMgr* mgr_;
    int form_;
    FormCopy* copy_;
};

// Orders the list by exchange sort: every later element that compares lower is swapped into
// each position in turn.
template <typename Less>
void ExchangeSort(std::vector<ReportCopy>& copies, Less less) {
    for (size_t i = 0; i < copies.size(); ++i)
        for (size_t j = i + 1; j < copies.size(); ++j)
            if (less(copies[j], copies[i])) std::swap(copies[i], copies[j]);
}

int CompareNoCase(const std::string& a, const std::string& b) {
    const std::string x = ToUpper1252(a), y = ToUpper1252(b);
    return x < y ? -1 : (x > y ? 1 : 0);
}

std::string ReportHead(const std::string& title, int columns, const std::vector<std::string>& headers) {
    std::string html = "<HTML><HEAD><TITLE>" + title + "</TITLE></HEAD>\r\n<BODY>\r\n<CENTER>\r\n<FONT FACE=\"Arial\">\r\n" +
                       "<TABLE><TR><TD ALIGN=CENTER><H2><FONT COLOR=\"#000080\">" + title + "</FONT></H2></TD></TR>\r\n<TR>" +
                       "<TABLE BORDER=1 CELLPADDING=2 COLS=" + std::to_string(columns) + ">\r\n<TR>";
    for (const std::string& header : headers) html += "<TH>" + header;
    html += "</TR>\r\n";
    return html;
}

std::string ReportEnd() { return "</TABLE></TR>\r\n</TABLE>\r\n</FONT>\r\n</CENTER>\r\n</BODY>\r\n</HTML>\r\n"; }

std::string AmountCell(Money cents) { return "<TD ALIGN=RIGHT>" + ReportAmountText(cents); }

}  // namespace

std::string ReportTitle(int report) {
    switch (report) {
        case 2: return "2004 Depreciation Summary";
        case 3:
        case 4: return "Electronic Filing Error Report";
        case 5: return "Partner List";
        case 6: return "Partner Distributive Share";
        case 7: return "2003 Disposal Summary";
        case 16: return "2003 Short Term Capital Gains Summary";
        case 17: return "2003 Long Term Capital Gains Summary";
        case 18: return "2003 State Depreciation Summary";
        default: return "2003 Depreciation Summary";
    }
}

std::string ReportAmountText(Money cents) {
    std::string text = MoneyToText(cents);
    if (text.ends_with(".00")) text.resize(text.size() - 3);
    return text;
}

std::string CapitalGainsReport(FormMgr& federal, int report, int sortKind) {
    const bool shortTerm = report == kReportShortTermGains;
    std::vector<ReportCopy> copies;
    if (const int form = federal.FindForm("USDCAPGAIN"); form != 0) {
        const int count = federal.GetCopyCount(form);
        for (int ordinal = 1; ordinal <= count; ++ordinal) {
            FormCopy* copy = federal.GetForm(form, ordinal);
            if (!copy) continue;
            ReportCopy row(federal, form, copy);
            const bool wanted = shortTerm ? row.Amount("STGAIN") != 0 : (row.Amount("MIDLTGAIN") != 0 || row.Amount("LONGLTGAIN") != 0);
            if (wanted) copies.push_back(row);
        }
    }
    auto description = [](const ReportCopy& row) {
        std::string text = row.Text("DESCRIPTION");
        return text.empty() ? row.Text("PROPERTY") : text;
    };
    if (sortKind == 2)
        ExchangeSort(copies, [](const ReportCopy& a, const ReportCopy& b) { return a.Date("SOLD") < b.Date("SOLD"); });
    else
        ExchangeSort(copies, [&](const ReportCopy& a, const ReportCopy& b) { return CompareNoCase(description(a), description(b)) < 0; });

    std::string title = ReportTitle(report);
    std::string html = ReportHead(title, 8,
                                  {"Description", "Date Acquired", "&nbsp;Date Sold&nbsp;", "Sales Price", "Cost or Basis", "Gain/Loss",
                                   "Post-May 5 Gain/Loss", "Wash Sale"});
    Money totals[4] = {0, 0, 0, 0};
    for (const ReportCopy& row : copies) {
        const bool washSale = row.Checked("YESWASHSALE");
        const Money amounts[4] = {row.Amount("SALES"), washSale ? row.Amount("SALES") : row.Amount("BASIS"), row.Amount("HTMLGAIN"),
                                  row.Amount("HTMLGAINMAY5")};
        html += "<TR><TD>" + row.Link(row.Text("PROPERTY"));
        html += "<TD ALIGN=CENTER>" + ReportCopy::CellText(DateToShortText(row.Date("ACQUIRED")));
        html += "<TD ALIGN=RIGHT>" + ReportCopy::CellText(DateToShortText(row.Date("SOLD")));
        for (int k = 0; k < 4; ++k) {
            html += AmountCell(amounts[k]);
            totals[k] += amounts[k];
        }
        html += std::string("<TD ALIGN=CENTER>") + (washSale ? "<B>X</B>" : "&nbsp;") + "</TR>\r\n";
    }
    html += "<TR><TD COLSPAN=3 ALIGN=RIGHT><I><b>TOTALS &nbsp;</b></I>";
    for (Money total : totals) html += AmountCell(total);
    html += "<TD>&nbsp;</TR>\r\n";
    return html + ReportEnd();
}

}  // namespace tolvar
