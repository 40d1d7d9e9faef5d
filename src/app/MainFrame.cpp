#include "app/MainFrame.h"

#include <algorithm>

#include "app/CommandRouter.h"
#include "file/TaxDoc.h"
#include "platform/Ui.h"

namespace tolvar {

CMainFrame::CMainFrame(AppSettings& settings, Ui& ui, CommandRouter& commands)
    : settings_(settings), ui_(ui), commands_(commands) {}

bool CMainFrame::StartsMaximized(const ScreenInfo& screen) {
    return screen.fullHeight < 601 || screen.fullWidth < 801;
}

FrameRect CMainFrame::DefaultRect(const ScreenInfo& screen) {
    const int width = std::min(6 * screen.logicalDpiX + 120, screen.fullWidth);
    const int left = (screen.fullWidth - width) / 2;
    return FrameRect{left, 0, left + width, screen.fullHeight};
}

FrameSize CMainFrame::MinTrackSize(const ScreenInfo& screen) {
    // The default width, and a height that an 800 by 600 screen holds: never the whole height,
    // which would leave the frame no room for its own title bar.
    return FrameSize{DefaultRect(screen).Width(), std::min(screen.fullHeight, kMinFrameHeight)};
}

FrameRect CMainFrame::EnlargeToMinimum(FrameRect rect, FrameSize minimum) {
    rect.right = rect.left + std::max(rect.Width(), minimum.width);
    rect.bottom = rect.top + std::max(rect.Height(), minimum.height);
    return rect;
}

FrameRect CMainFrame::FitToScreen(FrameRect rect, const ScreenInfo& screen) {
    const int width = std::min(rect.Width(), screen.fullWidth);
    const int height = std::min(rect.Height(), screen.fullHeight);
    const int left = std::clamp(rect.left, 0, screen.fullWidth - width);
    const int top = std::clamp(rect.top, 0, screen.fullHeight - height);
    return FrameRect{left, top, left + width, top + height};
}

FrameRect CMainFrame::InitialRect(const ScreenInfo& screen) const {
    FrameRect rect = settings_.WinCoords().value_or(DefaultRect(screen));
    return FitToScreen(EnlargeToMinimum(rect, MinTrackSize(screen)), screen);
}

void CMainFrame::StartTimer(int milliseconds) {
    timerPeriod_ = milliseconds;
    if (host_) host_->StartAutoSaveTimer(milliseconds);
}

void CMainFrame::StopTimer() {
    timerPeriod_ = 0;
    if (host_) host_->StopAutoSaveTimer();
}

void CMainFrame::OnCreate() {
    autoSaveAsked_ = settings_.AutoSaveAsked();
    StartTimer(kAutoSavePeriodMs);
}

bool CMainFrame::UserBusy() const {
    return host_ && (host_->IdleMilliseconds() < kAutoSaveQuietMs || host_->EntryOpen());
}

void CMainFrame::AutoSaveNow() {
    if (!settings_.AutoSave() || !host_ || !doc_ || !doc_->IsModified()) return;
    if (doc_->IsUntitled()) {
        // Cancelled once: the user chose not to name the return now; asking every three
        // minutes would only interrupt the work.
        if (untitledDeclined_) return;
        ui_.MessageBox(kUntitledAutoSaveMessage, kCaption, MsgButtons::Ok, MsgIcon::Information);
    }
    // The ordinary Save command: an untitled return is asked for its name there.
    commands_.Execute(cmd::kFileSave);
    if (doc_->IsUntitled()) untitledDeclined_ = true;
}

void CMainFrame::OnAutoSaveTick() {
    // A tick that arrives from inside a dialog (of a command, of a save, of this very tick)
    // waits for the next one: the document is in the middle of something.
    if (inTick_ || !doc_ || commands_.Busy() || (autoSaveAllowed_ && !*autoSaveAllowed_)) return;
    // Whatever the tick may show (the question, the untitled return's name) must not catch keys
    // meant for a field, nor pop up over text the user has not finished: it waits for a pause.
    const bool wouldAsk = !autoSaveAsked_ ? settings_.AutoSave()
                                          : settings_.AutoSave() && doc_->IsModified() && doc_->IsUntitled() &&
                                                !untitledDeclined_;
    if (wouldAsk && UserBusy()) {
        StartTimer(kAutoSaveQuietMs);
        return;
    }
    if (autoSaveAsked_ && host_ && host_->IdleMilliseconds() < kAutoSaveQuietMs) {
        // Even a silent save waits for a pause in the typing.
        StartTimer(kAutoSaveQuietMs);
        return;
    }
    inTick_ = true;
    if (timerPeriod_ != kAutoSavePeriodMs && autoSaveAsked_) StartTimer(kAutoSavePeriodMs);
    if (autoSaveAsked_) {
        AutoSaveNow();
    } else if (settings_.AutoSave()) {
        // The question is only put to someone who is looking at the program.
        if (host_ && host_->IsActiveWindow() && !host_->IsMinimized()) {
            StopTimer();
            const bool yes = ui_.MessageBox(kAutoSaveQuestion, kCaption, MsgButtons::YesNo, MsgIcon::Question) ==
                             MsgAnswer::Yes;
            settings_.SetAutoSave(yes);
            if (yes) AutoSaveNow();
            settings_.SetAutoSaveAsked(true);
            autoSaveAsked_ = true;
            StartTimer(kAutoSavePeriodMs);
        } else {
            StartTimer(kAutoSaveRetryMs);
        }
    }
    inTick_ = false;
}

bool CMainFrame::QueryClose(bool sessionEnding) {
    if (view_ && !view_->QueryClose(!sessionEnding)) return false;
    if (doc_ && !doc_->SaveModified()) return false;
    if (host_ && host_->IsVisible() && !host_->IsMinimized()) settings_.SetWinCoords(host_->WindowRect());
    return true;
}

void CMainFrame::OnDestroy() { StopTimer(); }

std::string CMainFrame::WindowTitle() const {
    std::string title = doc_ ? doc_->GetTitle() : std::string();
    if (title.empty()) title = CTaxDoc::kUntitled;
    // A changed return that is not saved yet says so.
    if (doc_ && doc_->IsModified()) title += " *";
    const std::string view = viewTitle_ ? viewTitle_() : std::string();
    return std::string(kCaption) + " - " + title + (view.empty() ? std::string() : " - " + view);
}

std::vector<std::string> CMainFrame::StatusPanes() const {
    std::string path;
    if (doc_) path = doc_->IsUntitled() ? std::string(CTaxDoc::kUntitled) : doc_->GetPathName();
    ViewStatus status = viewStatus_ ? viewStatus_() : ViewStatus{};
    if (status.message.empty()) status.message = "Ready";
    return {status.message, path, status.view, settings_.AutoSave() ? "AutoSave" : "",
            settings_.AutoBackup() ? "Auto-Backup" : ""};
}

void CMainFrame::RegisterCommands() {
    auto toggle = [this](int id, bool (AppSettings::*get)() const, void (AppSettings::*set)(bool)) {
        commands_.Register(id, {[this, get, set] { (settings_.*set)(!(settings_.*get)()); }, {},
                                [this, get] { return (settings_.*get)(); }});
    };
    toggle(cmd::kPrefAutoSave, &AppSettings::AutoSave, &AppSettings::SetAutoSave);
    toggle(cmd::kPrefCalendar, &AppSettings::Calendar, &AppSettings::SetCalendar);
    toggle(cmd::kPrefBackgroundImages, &AppSettings::BackgroundImages, &AppSettings::SetBackgroundImages);

    commands_.Register(cmd::kPrefBackgroundColor, {[this] {
                                                       if (!host_) return;
                                                       auto chosen = host_->ChooseColor(
                                                           RgbFromColorValue(settings_.FormBgColor()));
                                                       if (chosen) settings_.SetFormBgColor(ColorValueFromRgb(*chosen));
                                                   },
                                                   {},
                                                   {}});
    commands_.Register(cmd::kViewToolbar, {[this] { toolbarsVisible_ = !toolbarsVisible_; }, {},
                                           [this] { return toolbarsVisible_; }});
    commands_.Register(cmd::kViewStatusBar, {[this] { statusBarVisible_ = !statusBarVisible_; }, {},
                                             [this] { return statusBarVisible_; }});
    commands_.Register(cmd::kAppExit, {[this] {
                                           if (host_) host_->CloseWindow();
                                       },
                                       {},
                                       {}});
}

}  // namespace tolvar
