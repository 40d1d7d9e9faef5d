#pragma once
// The main window: draws the main frame of the core (CMainFrame) and forwards to it. Menus and
// toolbars are built from the core's command tables, each action runs its command through the
// core's router, the auto-save timer ticks the core, and closing asks the core first. The
// central area holds the interview view or the forms view once they exist; until then a
// placeholder names the open return.

#include <QElapsedTimer>
#include <QMainWindow>
#include <QPointer>

#include <map>
#include <optional>
#include <vector>

#include "app/MainFrame.h"

class QAction;
class QLabel;
class QMenu;
class QScreen;
class QSessionManager;
class QTimer;
class QToolBar;
class QtUi;
class ReturnPlaceholder;

namespace tolvar {
class CTaxApp;
}

class MainWindow : public QMainWindow, public tolvar::FrameHost {
    Q_OBJECT

public:
    MainWindow(tolvar::CTaxApp& app, QtUi& ui, QWidget* parent = nullptr);
    ~MainWindow() override;

    // What start-up needs to know of a screen before any window exists.
    static tolvar::ScreenInfo ScreenInfoOf(const QScreen* screen);

    // Places and shows the window as start-up decided: the saved or default rectangle, or
    // maximised on a small screen.
    void ShowAsStartupSays();

    // Brings every widget in line with the core: title, command states, recent files, bars,
    // status panes, the placeholder. Run after each command and each timer tick.
    void RefreshFromCore();

    // Runs a command through the core, as a menu entry would.
    void RunCommand(int id);

    // The central area: the view engineer's widget replaces the placeholder here.
    void SetCentralView(QWidget* view);

    QAction* ActionFor(int id) const;
    QToolBar* MainToolbar() const { return mainToolbar_; }
    QToolBar* SecondaryToolbar(tolvar::SecondaryToolbar which) const;
    const std::vector<QLabel*>& StatusPanes() const { return panes_; }
    QTimer* AutoSaveTimer() const { return timer_; }
    // What a window without a view shows; made when first asked for, none once a view is set.
    ReturnPlaceholder* Placeholder();

    // FrameHost
    void StartAutoSaveTimer(int milliseconds) override;
    void StopAutoSaveTimer() override;
    bool IsActiveWindow() const override;
    bool IsMinimized() const override;
    bool IsVisible() const override;
    tolvar::FrameRect WindowRect() const override;
    void CloseWindow() override;
    std::optional<tolvar::Rgb> ChooseColor(tolvar::Rgb initial) override;
    int IdleMilliseconds() const override;
    bool EntryOpen() const override;

protected:
    void closeEvent(QCloseEvent* event) override;
    // Notes the time of every key and mouse press in the program (auto-save waits for a pause).
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAction* MakeAction(int id);
    void BuildMenus();
    void AddMenuItems(QMenu* menu, const std::vector<tolvar::MenuItem>& items);
    void BuildToolbars();
    QToolBar* MakeToolbar(const QString& title, const std::vector<int>& commands, QSize image, QSize button);
    void BuildStatusBar();
    void FillPlaceholder();
    void RefreshActions();
    void OnCommitDataRequest(QSessionManager& manager);
    QRect WorkArea() const;
    void KeepOnScreen();
    // Cut, Copy and Paste act on the text field that has (or last had) the keyboard focus; true
    // when the command was one of them.
    bool RunClipboardCommand(int id);
    bool ClipboardCommandEnabled(int id) const;

    tolvar::CTaxApp& app_;
    tolvar::CMainFrame& frame_;
    QtUi& ui_;
    std::map<int, QAction*> actions_;
    std::vector<QAction*> recentActions_;
    QToolBar* mainToolbar_ = nullptr;
    std::map<tolvar::SecondaryToolbar, QToolBar*> secondaryToolbars_;
    std::vector<QLabel*> panes_;
    QTimer* timer_ = nullptr;
    ReturnPlaceholder* placeholder_ = nullptr;
    bool closing_ = false;
    QElapsedTimer lastInput_;
    QPointer<QWidget> focusField_;  // the last focused widget outside the menus
};
