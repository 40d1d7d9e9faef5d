#pragma once
// The transfer dialog: a status text, a progress bar, "Transfer" and "Cancel". The transfer
// itself runs on a thread of its own, so the window stays responsive and Cancel stops it at
// once; what the transfer reports comes back to the window through queued calls.

#include <QDialog>

#include <memory>
#include <thread>

#include "platform/Transfer.h"

class QLabel;
class QProgressBar;
class QPushButton;

class TransferDialog final : public QDialog {
    Q_OBJECT
public:
    TransferDialog(const tolvar::TransferMonitor::Job& job, QWidget* parent = nullptr);
    ~TransferDialog() override;

    // Starts the transfer now (the "Transfer" button; otherwise the start timer does).
    void StartTransfer();
    // Cancel: the transfer stops; before it started, it never will.
    void reject() override;

    const tolvar::TransferOutcome& Outcome() const { return outcome_; }
    QString StatusText() const;
    int Progress() const;
    bool Started() const { return started_; }

private:
    void Finished(const tolvar::TransferOutcome& outcome);

    const tolvar::TransferMonitor::Job& job_;
    tolvar::TransferControl control_;
    tolvar::TransferOutcome outcome_;
    std::thread worker_;
    bool started_ = false;
    bool finished_ = false;
    QLabel* status_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QPushButton* transfer_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

// The TransferMonitor of the program: each job in a modal TransferDialog over the active window.
class QtTransferMonitor final : public tolvar::TransferMonitor {
public:
    tolvar::TransferOutcome Run(const Job& job) override;
};
