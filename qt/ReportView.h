#pragma once
// The report view's widget: the button bar of the report over an HTML window with the report's
// page. It draws the core's CReportView and forwards button presses and followed links to it.

#include <QWidget>

#include <memory>
#include <string>
#include <vector>

namespace tolvar {
class CReportView;
class CTaxApp;
class HtmlTextPrintSource;
class ImageSource;
}

class MainWindow;
class QStackedWidget;
class QtUi;

class CDIBButton;
class HtmlWindow;
class QHBoxLayout;

class ReportView : public QWidget {
    Q_OBJECT

public:
    ReportView(tolvar::CReportView& core, QWidget* parent = nullptr);

    // Shows what the core has now: its buttons (the checked sort marked) and its page.
    void Refresh();

    HtmlWindow* Page() const { return page_; }
    const std::vector<CDIBButton*>& Buttons() const { return buttons_; }

private:
    void Press(size_t index);

    tolvar::CReportView& core_;
    QWidget* bar_ = nullptr;
    QHBoxLayout* barLayout_ = nullptr;
    HtmlWindow* page_ = nullptr;
    std::vector<CDIBButton*> buttons_;
    int shownReport_ = 0;
};

// A report's page (or a page of the "Report" dialog) ready for paper: the return's names and
// the date and time at the top of each page; null when the page cannot be laid out.
std::unique_ptr<tolvar::HtmlTextPrintSource> MakeReportPrintSource(tolvar::CTaxApp& app, tolvar::ImageSource* images,
                                                                   const std::string& html, const std::string& title);

// Gives the application's reports their windows: the report view in the frame's central views
// (Close brings back the view that showed before), the "Report" dialog, the calculators.
void InstallReports(tolvar::CTaxApp& app, QtUi& ui, MainWindow& window, QStackedWidget* views);
