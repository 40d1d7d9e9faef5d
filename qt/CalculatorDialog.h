#pragma once
// The loan and savings calculator dialog: draws the core's CCalculatorDlg (fields, saved
// entries, live result) and forwards typing, leaving a field and the buttons to it.

#include <QDialog>

#include <functional>
#include <map>

#include "reports/CalculatorDialog.h"

class QComboBox;
class QLineEdit;
class QPushButton;

class CalculatorDialog : public QDialog {
    Q_OBJECT

public:
    using FieldId = tolvar::CCalculatorDlg::FieldId;

    // schedule: shows the schedule of an entry ("Display Schedule").
    CalculatorDialog(tolvar::CCalculatorDlg& core, std::function<void(const tolvar::CalcEntry&)> schedule,
                     QWidget* parent = nullptr);

    QLineEdit* Edit(FieldId field) const;
    QComboBox* Descriptions() const { return description_; }
    QComboBox* Periods() const { return period_; }
    QComboBox* Frequencies() const { return frequency_; }
    QLineEdit* Result() const { return result_; }
    QPushButton* ScheduleButton() const { return schedule_; }
    QPushButton* SaveButton() const { return save_; }
    QPushButton* ClearButton() const { return clear_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Brings every widget in line with the core.
    void ShowCore();
    void FillDescriptions();
    // Runs the check of a changed field; false when it was refused (the focus goes back to it).
    bool CheckField(FieldId field);
    bool CheckAll();

    tolvar::CCalculatorDlg& core_;
    std::function<void(const tolvar::CalcEntry&)> scheduleFn_;
    QComboBox* description_ = nullptr;
    std::map<FieldId, QLineEdit*> edits_;
    QComboBox* period_ = nullptr;
    QComboBox* frequency_ = nullptr;
    QLineEdit* result_ = nullptr;
    QPushButton* schedule_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* clear_ = nullptr;
    QPushButton* close_ = nullptr;
    bool showing_ = false;
    bool checking_ = false;
};
