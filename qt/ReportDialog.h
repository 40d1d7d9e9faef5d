#pragma once
// The "Report" dialog: one page about the return (a help topic expanded against it, or a
// calculator's schedule) with Print and Close.

#include <QDialog>

#include <functional>

#include "reports/ReportTopics.h"

class HtmlWindow;
class QPushButton;

class ReportDialog : public QDialog {
    Q_OBJECT

public:
    ReportDialog(const tolvar::ReportPage& page, std::function<void(const tolvar::ReportPage&)> print,
                 QWidget* parent = nullptr);

    HtmlWindow* Page() const { return window_; }
    QPushButton* PrintButton() const { return print_; }
    QPushButton* CloseButton() const { return close_; }

private:
    tolvar::ReportPage page_;
    HtmlWindow* window_ = nullptr;
    QPushButton* print_ = nullptr;
    QPushButton* close_ = nullptr;
};
