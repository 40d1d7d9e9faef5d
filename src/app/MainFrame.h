#pragma once
// The main frame's rules: where the window goes and how small it may get, the auto-save
// timer, whether the program may close, the toolbars and the status bar, and the frame's own
// commands. The window itself (qt/MainWindow) draws this and forwards its events here through
// FrameHost, the few things the rules need to ask of a real window.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/AppSettings.h"
#include "app/Commands.h"

namespace tolvar {

class CTaxDoc;
class CommandRouter;
class Ui;

// The screen the frame starts on: the size a maximised window's client area would have, and
// the horizontal pixels per logical inch.
struct ScreenInfo {
    int fullWidth = 1024;
    int fullHeight = 768;
    int logicalDpiX = 96;
};

struct FrameSize {
    int width = 0;
    int height = 0;
    bool operator==(const FrameSize&) const = default;
};

// What the frame's rules ask of the window.
class FrameHost {
public:
    virtual ~FrameHost() = default;
    // (Re)starts the auto-save timer with this period; a running timer starts over.
    virtual void StartAutoSaveTimer(int milliseconds) = 0;
    virtual void StopAutoSaveTimer() = 0;
    virtual bool IsActiveWindow() const = 0;
    virtual bool IsMinimized() const = 0;
    virtual bool IsVisible() const = 0;
    virtual FrameRect WindowRect() const = 0;
    // Closes the window the way the user would, so that QueryClose is asked.
    virtual void CloseWindow() = 0;
    virtual std::optional<Rgb> ChooseColor(Rgb initial) = 0;
    // Milliseconds since the user last pressed a key or a mouse button in the program.
    virtual int IdleMilliseconds() const { return 1 << 30; }
    // A field's edit holds text the user typed that is not stored yet.
    virtual bool EntryOpen() const { return false; }
};

// The view the frame hosts (the interview view or the forms view).
class FrameView {
public:
    virtual ~FrameView() = default;
    // Whether the frame may close. userClose is false when the session is ending.
    virtual bool QueryClose(bool userClose) = 0;
};

class CMainFrame {
public:
    static constexpr int kAutoSavePeriodMs = 180000;
    static constexpr int kAutoSaveRetryMs = 10000;
    // A tick that would ask something waits until the user has not typed for this long, and
    // then looks again after as long.
    static constexpr int kAutoSaveQuietMs = 4000;
    static constexpr const char* kCaption = "Tolvar 2003";
    static constexpr const char* kUntitledAutoSaveMessage =
        "AutoSave is turned on.\n\nHowever, the currently open return has not been given a filename. In the "
        "following dialog that appears, please specify a filename for the currently open return.\n\nNote: If you do "
        "not wish to use AutoSave, this feature can be turned off by selecting the Preferences menu.";
    static constexpr const char* kAutoSaveQuestion =
        "Tolvar can save your return for you every three minutes while you work (AutoSave).\n\n"
        "Would you like to turn AutoSave on?\n\n"
        "You can change this at any time in the Preferences menu.";

    CMainFrame(AppSettings& settings, Ui& ui, CommandRouter& commands);
    CMainFrame(const CMainFrame&) = delete;
    CMainFrame& operator=(const CMainFrame&) = delete;

    // Placement. Screens below 801 by 601 start maximised.
    static bool StartsMaximized(const ScreenInfo& screen);
    // Six logical inches plus 120 pixels wide (at most the screen), the full height, centred
    // horizontally at the top.
    static FrameRect DefaultRect(const ScreenInfo& screen);
    // The frame never gets narrower than the default width nor lower than kMinFrameHeight (or
    // the screen, when that is lower).
    static constexpr int kMinFrameHeight = 540;
    static FrameSize MinTrackSize(const ScreenInfo& screen);
    static FrameRect EnlargeToMinimum(FrameRect rect, FrameSize minimum);
    // Moved (and cut down when larger) so that it lies wholly on the screen's work area.
    static FrameRect FitToScreen(FrameRect rect, const ScreenInfo& screen);
    // The rectangle to show the frame in: "WINCOORDS" when saved, else the default, then
    // enlarged to the minimum tracking size and fitted to the screen. Coordinates count from
    // the top left of the screen's work area, the top being where the frame's title bar begins.
    FrameRect InitialRect(const ScreenInfo& screen) const;

    void SetHost(FrameHost* host) { host_ = host; }
    void SetDocument(CTaxDoc* doc) { doc_ = doc; }
    CTaxDoc* Document() const { return doc_; }
    void SetView(FrameView* view) { view_ = view; }
    FrameView* View() const { return view_; }
    // Cleared by the return file while a save runs; auto-save waits for it.
    void SetSaveGuard(const bool* autoSaveAllowed) { autoSaveAllowed_ = autoSaveAllowed; }

    // The window exists: the frame learns whether the auto-save question was asked, and the
    // auto-save timer starts.
    void OnCreate();
    // Timer 1.
    void OnAutoSaveTick();
    // Before the window closes. sessionEnding: the desktop session is ending. False keeps the
    // program running.
    bool QueryClose(bool sessionEnding);
    void OnDestroy();

    std::string WindowTitle() const;

    // Bars. At start one secondary toolbar shows, and the status bar is hidden.
    bool ToolbarsVisible() const { return toolbarsVisible_; }
    bool StatusBarVisible() const { return statusBarVisible_; }
    SecondaryToolbar ActiveSecondaryToolbar() const { return secondaryToolbar_; }
    void SetActiveSecondaryToolbar(SecondaryToolbar toolbar) { secondaryToolbar_ = toolbar; }
    // The five panes: the message, the open return, the view, and the AutoSave and
    // Auto-Backup indicators.
    std::vector<std::string> StatusPanes() const;
    // The view the frame shows names the third pane and may give the first its message (the
    // forms view: the current field's state).
    struct ViewStatus {
        std::string view = "Interview";
        std::string message;
    };
    void SetViewStatus(std::function<ViewStatus()> source) { viewStatus_ = std::move(source); }
    // The title of what the central area shows when it is not the return itself (a report);
    // the window title ends with it.
    void SetViewTitle(std::function<std::string()> source) { viewTitle_ = std::move(source); }
    static constexpr int kWidePane = 1;        // the second pane is seven times the standard width
    static constexpr int kWidePaneFactor = 7;

    // The main menu as start-up left it (IRS publications only when installed).
    void BuildMenus(bool irsPublicationsInstalled) { menus_ = BuildMainMenu(irsPublicationsInstalled); }
    const std::vector<Menu>& Menus() const { return menus_; }

    // The frame's own commands: preferences, bars, exit.
    void RegisterCommands();

    bool AutoSaveAsked() const { return autoSaveAsked_; }
    // The user cancelled the name asked for the untitled return: auto-save asks no more this run.
    bool UntitledSaveDeclined() const { return untitledDeclined_; }
    int TimerPeriod() const { return timerPeriod_; }  // 0 while stopped

private:
    void StartTimer(int milliseconds);
    void StopTimer();
    void AutoSaveNow();
    // Whether a box popping up now would meet the user's typing.
    bool UserBusy() const;

    AppSettings& settings_;
    Ui& ui_;
    CommandRouter& commands_;
    FrameHost* host_ = nullptr;
    CTaxDoc* doc_ = nullptr;
    FrameView* view_ = nullptr;
    const bool* autoSaveAllowed_ = nullptr;

    bool inTick_ = false;
    bool autoSaveAsked_ = false;
    bool untitledDeclined_ = false;
    int timerPeriod_ = 0;
    bool toolbarsVisible_ = true;
    bool statusBarVisible_ = false;
    SecondaryToolbar secondaryToolbar_ = SecondaryToolbar::Interview;
    std::vector<Menu> menus_;
    std::function<ViewStatus()> viewStatus_;
    std::function<std::string()> viewTitle_;
};

}  // namespace tolvar
