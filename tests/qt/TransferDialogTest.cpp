// The transfer dialog runs its transfer off the window's thread: the window keeps answering,
// it shows the transfer's status and progress, and Cancel stops the transfer at once.

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QLineEdit>
#include <QTimer>

#include <atomic>
#include <cstdlib>
#include <chrono>
#include <thread>

#include "SelectBrowserDialog.h"
#include "TransferDialog.h"
#include "platform/Settings.h"

namespace {

using Clock = std::chrono::steady_clock;
using tolvar::TransferControl;
using tolvar::TransferMonitor;
using tolvar::TransferOutcome;

// With TOLVAR_SHOT_DIR set, the dialogs are saved there as pictures to look at.
void Shot(QWidget& widget, const char* name) {
    // The picture takes its name from name and is written only when the variable is set, so
    // ordinary runs leave no files.
    if (const char* dir = std::getenv("TOLVAR_SHOT_DIR")) widget.grab().save(QString(dir) + "/" + name + ".png");
}

// A transfer that reports progress until it is cancelled (or ten seconds pass).
TransferOutcome Endless(TransferControl& control, std::atomic<int>& ran) {
    // ran counts calls, so a test can tell whether the transfer started at all.
    ++ran;
    control.SetStatus("Uploading File via Secure Connection 1...");
    // At most 1000 rounds of 10 ms, about ten seconds, checking for a cancel on each round; the
    // progress cycles from 0 to 99.
    for (int i = 0; i < 1000 && !control.Cancelled(); ++i) {
        control.SetProgress(i % 100);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    TransferOutcome outcome;
    // The outcome is Cancelled only if a cancel was seen; a transfer that ran out its rounds
    // reports Done.
    outcome.result = control.Cancelled() ? TransferOutcome::Result::Cancelled : TransferOutcome::Result::Done;
    return outcome;
}

// startDelayMs 0 lets the transfer begin at once, yet the status read straight after construction
// is still the job's initial status.
TEST(TransferDialog, CancelStopsARunningTransferWhileTheWindowAnswers) {
    std::atomic<int> ran{0};
    TransferMonitor::Job job;
    job.initialStatus = "Initializing Secure Connection 1...";
    job.startDelayMs = 0;
    job.run = [&ran](TransferControl& control) { return Endless(control, ran); };
    TransferDialog dialog(job);
    EXPECT_EQ(dialog.StatusText(), "Initializing Secure Connection 1...");

    // Timers fire while the transfer runs: the window's own thread is free.
    int ticks = 0;
    QString seenStatus;
    int seenProgress = -1;
    // A 20 ms timer over the 300 ms before the cancel would tick about 15 times; at least 5 ticks
    // shows the event loop kept running while the transfer slept.
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    tick.start(20);
    // At 300 ms the dialog's status and progress are sampled, and reject, as Cancel does, ends
    // exec.
    QTimer::singleShot(300, [&] {
        seenStatus = dialog.StatusText();
        seenProgress = dialog.Progress();
        Shot(dialog, "transfer-dialog");
        dialog.reject();
    });
    const auto started = Clock::now();
    dialog.exec();
    // Finishing in under 2 s, against the transfer's ten-second loop, shows the cancel stopped it
    // rather than its own end.
    EXPECT_LT(Clock::now() - started, std::chrono::seconds(2));
    EXPECT_EQ(ran.load(), 1);
    EXPECT_EQ(dialog.Outcome().result, TransferOutcome::Result::Cancelled);
    EXPECT_EQ(seenStatus, "Uploading File via Secure Connection 1...");
    EXPECT_GT(seenProgress, 0);
    EXPECT_GE(ticks, 5);
}

// With a ten-second start delay, rejecting after 50 ms cancels before the transfer begins, so run
// is never called and the outcome is still Cancelled.
TEST(TransferDialog, CancelBeforeTheStartMeansItNeverRuns) {
    std::atomic<int> ran{0};
    TransferMonitor::Job job;
    job.startDelayMs = 10000;
    job.run = [&ran](TransferControl& control) { return Endless(control, ran); };
    TransferDialog dialog(job);
    QTimer::singleShot(50, [&] { dialog.reject(); });
    dialog.exec();
    EXPECT_EQ(ran.load(), 0);
    EXPECT_EQ(dialog.Outcome().result, TransferOutcome::Result::Cancelled);
}

// StartTransfer skips the ten-second delay, and exec ends on its own once run returns, since
// nothing rejects the dialog. The dialog keeps the returned outcome, including its status of 201,
// and the last progress of 100.
TEST(TransferDialog, TransferButtonStartsAtOnceAndTheOutcomeComesBack) {
    TransferMonitor::Job job;
    job.startDelayMs = 10000;
    job.run = [](TransferControl& control) {
        control.SetProgress(100);
        TransferOutcome outcome;
        outcome.result = TransferOutcome::Result::Done;
        outcome.status = 201;
        return outcome;
    };
    TransferDialog dialog(job);
    QTimer::singleShot(20, [&] { dialog.StartTransfer(); });
    const auto started = Clock::now();
    dialog.exec();
    EXPECT_LT(Clock::now() - started, std::chrono::seconds(2));
    EXPECT_TRUE(dialog.Outcome().Ok());
    EXPECT_EQ(dialog.Outcome().status, 201);
    EXPECT_EQ(dialog.Progress(), 100);
}

// Option 0 starts checked with the other-command edit and Browse button disabled; clicking option
// 2 enables both. accept writes the choice and the typed command under the Settings section of the
// given settings.
TEST(SelectBrowserDialog, OtherFieldFollowsTheChoiceAndOkStores) {
    tolvar::MemSettings settings;
    tolvar::CSelectBrowserDlg model(settings, {{"web.desktop", "Web", "/bin/echo %u"}});
    SelectBrowserDialog dialog(model);
    EXPECT_TRUE(dialog.Option(0)->isChecked());
    EXPECT_FALSE(dialog.OtherEdit()->isEnabled());
    EXPECT_FALSE(dialog.BrowseButton()->isEnabled());
    dialog.Option(2)->click();
    dialog.show();
    Shot(dialog, "select-browser");
    EXPECT_TRUE(dialog.OtherEdit()->isEnabled());
    EXPECT_TRUE(dialog.BrowseButton()->isEnabled());
    dialog.OtherEdit()->setText("mybrowser --new %URL");
    dialog.accept();
    EXPECT_EQ(settings.GetInt("Settings", "Browser", 0), 101);
    EXPECT_EQ(settings.GetString("Settings", "BrowserOther", ""), "mybrowser --new %URL");
}

}  // namespace
