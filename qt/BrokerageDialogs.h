#pragma once
// The brokerage import's windows: the log-in ("Retrieve LotLedger Data") and the selection of
// the sales to import ("Import LotLedger Data"), a list with check boxes and Select All /
// Clear All.

#include <QDialog>
#include <functional>

#include "reports/OfxImport.h"

class QLineEdit;
class QTreeWidget;

namespace tolvar {
class Ui;
}

class BrokerageLogInDialog : public QDialog {
public:
    explicit BrokerageLogInDialog(QWidget* parent = nullptr);
    ~BrokerageLogInDialog() override;
    // The entries; the password entry is emptied once read.
    tolvar::OfxCredentials TakeCredentials();
    QLineEdit* UserEdit() const { return user_; }
    QLineEdit* PasswordEdit() const { return password_; }
    std::function<void()> onHelp;

private:
    QLineEdit* user_ = nullptr;
    QLineEdit* password_ = nullptr;
};

class BrokerageSelectionDialog : public QDialog {
public:
    BrokerageSelectionDialog(const std::vector<tolvar::OfxTransaction>& sales, tolvar::Ui& ui,
                             QWidget* parent = nullptr);
    // The rows checked, in order.
    std::vector<size_t> Checked() const;
    void SetAllChecked(bool on);
    QTreeWidget* List() const { return list_; }
    std::function<void()> onHelp;

private:
    void Yes();
    QTreeWidget* list_ = nullptr;
    tolvar::Ui& ui_;
};

// Both dialogs for the import, over the main window.
class QtBrokerageDialogs final : public tolvar::OfxImportDialogs {
public:
    explicit QtBrokerageDialogs(tolvar::Ui& ui) : ui_(ui) {}
    void SetParent(QWidget* parent) { parent_ = parent; }
    std::optional<tolvar::OfxCredentials> LogIn() override;
    bool Select(std::vector<tolvar::OfxTransaction>& sales) override;
    std::function<void()> onHelp;

private:
    tolvar::Ui& ui_;
    QWidget* parent_ = nullptr;
};
