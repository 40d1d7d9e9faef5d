#pragma once
// The "Select Browser" dialog over CSelectBrowserDlg: one option per browser (the desktop's
// default, those installed here, "Other"), the other browser's command line with "Browse...",
// and OK, Cancel, Help.

#include <QDialog>

#include <vector>

#include "app/WebBrowser.h"

class QButtonGroup;
class QLineEdit;
class QPushButton;
class QRadioButton;

class SelectBrowserDialog final : public QDialog {
    Q_OBJECT
public:
    SelectBrowserDialog(tolvar::CSelectBrowserDlg& model, QWidget* parent = nullptr);

    void accept() override;
    QRadioButton* Option(int index) const { return options_[static_cast<size_t>(index)]; }
    QLineEdit* OtherEdit() const { return other_; }
    QPushButton* BrowseButton() const { return browse_; }

private:
    void Refresh();
    void Browse();

    tolvar::CSelectBrowserDlg& model_;
    QButtonGroup* group_ = nullptr;
    std::vector<QRadioButton*> options_;
    QLineEdit* other_ = nullptr;
    QPushButton* browse_ = nullptr;
};

class QtBrowserDialog final : public tolvar::BrowserDialog {
public:
    bool Run(tolvar::CSelectBrowserDlg& dialog) override;
};
