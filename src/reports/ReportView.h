#pragma once
// CReportView: the report view that takes the place of the interview in the main frame. It
// knows the button bar of each report, which sort button is checked, the report's window
// title, and makes the HTML of the report through the generator it is given; a sort button
// makes it again. What the buttons and the links do beyond that (print, close, open a form
// copy, the e-file's restart) is the host's work.

#include <functional>
#include <string>
#include <vector>

namespace tolvar {

// What the report view asks of the main frame.
class ReportViewHost {
public:
    virtual ~ReportViewHost() = default;
    // The report's page printed (title: the report's window title).
    virtual void PrintReport(const std::string& html, const std::string& title) = 0;
    // Back to the view the user was in before the report opened.
    virtual void CloseReport() = 0;
    // A row's link: the copy (identity) of the form of that name opened in the forms view.
    virtual void ShowReportFormCopy(const std::string& formName, int copyNumber) = 0;
    // "Forms" of the e-file error report: back to the forms.
    virtual void ReportBackToForms() { CloseReport(); }
    // "Restart E-File" of the e-file error report.
    virtual void RestartEFile() {}
};

enum class ReportButtonKind { Sort, Print, Close, Forms, RestartEFile };

struct ReportButton {
    std::string text;
    int command = 0;  // the button's command number; 0 for Close
    ReportButtonKind kind = ReportButtonKind::Print;
    int sortKind = 0;  // of a sort button: 1, 2 or 3
};

class CReportView {
public:
    // The HTML of a report in a sort kind; empty when the report has no generator.
    using Generator = std::function<std::string(int report, int sortKind)>;

    CReportView(ReportViewHost& host, Generator generator);

    // The button bar of a report number, in order.
    static std::vector<ReportButton> ButtonsOf(int report);
    // Whether a report number is one the report view shows (1 to 7, 16 to 18; not the client
    // manager's 8 to 15).
    static bool IsViewReport(int report);

    // Shows a report: its title and buttons, the first sort button checked, the HTML made.
    void Open(int report);
    // Makes the HTML again with the checked sort (after the return changed).
    void Refresh();
    bool IsOpen() const { return report_ != 0; }
    void Closed() { report_ = 0; }

    int Report() const { return report_; }
    int SortKind() const { return sortKind_; }
    const std::string& Title() const { return title_; }
    const std::string& Html() const { return html_; }
    const std::vector<ReportButton>& Buttons() const { return buttons_; }

    // A button pressed (its place in Buttons()).
    void Press(size_t button);
    // A link followed on the report's page; true when it was a form link.
    bool FollowLink(const std::string& target);

private:
    ReportViewHost& host_;
    Generator generator_;
    int report_ = 0;
    int sortKind_ = 1;
    std::string title_;
    std::string html_;
    std::vector<ReportButton> buttons_;
};

}  // namespace tolvar
