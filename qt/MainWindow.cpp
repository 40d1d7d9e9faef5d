#include "MainWindow.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QColorDialog>
#include <QFontMetrics>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSessionManager>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include "Bitmaps.h"
#include "QtUi.h"
#include "FirstFrame.h"
#include "ReturnPlaceholder.h"
#include "TaxLineEdit.h"
#include "app/AppSettings.h"
#include "app/CommandRouter.h"
#include "app/Commands.h"
#include "app/TaxApp.h"
#include "file/TaxDoc.h"

using tolvar::CMainFrame;
using tolvar::CommandInfo;
using tolvar::MenuItem;

namespace {

// Bar sizes of the frame: the main toolbar's buttons and pictures, then the secondary ones'.
constexpr QSize kMainImage(44, 32);
constexpr QSize kMainButton(51, 38);
constexpr QSize kSecondaryImage(18, 18);
constexpr QSize kSecondaryButton(30, 30);
constexpr int kRecentTextChars = 60;

QString RecentText(int number, const std::string& path) {
    QString text = QtUi::PathToQt(path);
    if (text.size() > kRecentTextChars) text = text.left(12) + "..." + text.right(kRecentTextChars - 15);
    return QString("&%1 %2").arg(number).arg(text.replace('&', "&&"));
}

}  // namespace

MainWindow::MainWindow(tolvar::CTaxApp& app, QtUi& ui, QWidget* parent)
    : QMainWindow(parent), app_(app), frame_(app.Frame()), ui_(ui) {
    setObjectName("MainWindow");
    // The installed icon of the program; from the build tree, the interview step's picture.
    // The theme lookup is slow and the first frame does not need the icon.
    AfterFirstFrame(this, [this] {
        setWindowIcon(QIcon::fromTheme(QStringLiteral("example.harrowbrook.Tolvar2003"), QIcon(TolvarBitmap("IDB_QNA_S"))));
    });
    // The bars show and hide through View > Toolbar and Status Bar only, so the core knows.
    setContextMenuPolicy(Qt::PreventContextMenu);

    for (const CommandInfo& info : tolvar::AllCommands()) MakeAction(info.id);
    for (int i = 0; i < tolvar::defaults::kRecentFiles; ++i) {
        const int id = tolvar::cmd::kFileRecent1 + i;
        auto* action = new QAction(this);
        action->setVisible(false);
        connect(action, &QAction::triggered, this, [this, id] { RunCommand(id); });
        actions_[id] = action;
        recentActions_.push_back(action);
    }
    BuildMenus();
    BuildToolbars();
    BuildStatusBar();

    timer_ = new QTimer(this);
    timer_->setObjectName("AutoSaveTimer");
    connect(timer_, &QTimer::timeout, this, [this] {
        frame_.OnAutoSaveTick();
        RefreshFromCore();
    });
    connect(qApp, &QGuiApplication::commitDataRequest, this, &MainWindow::OnCommitDataRequest);
    lastInput_.start();
    qApp->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now && !qobject_cast<QMenu*>(now) && !qobject_cast<QMenuBar*>(now)) focusField_ = now;
    });

    frame_.SetHost(this);
    app_.Modules().SetMainWindow(this);
    frame_.OnCreate();
    RefreshFromCore();
}

MainWindow::~MainWindow() {
    frame_.SetHost(nullptr);
    app_.Modules().SetMainWindow(nullptr);
}

tolvar::ScreenInfo MainWindow::ScreenInfoOf(const QScreen* screen) {
    tolvar::ScreenInfo info;
    if (!screen) return info;
    const QRect available = screen->availableGeometry();
    // The client area of a maximised window: the work area less its title bar.
    const int titleBar = QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight);
    info.fullWidth = available.width();
    info.fullHeight = available.height() - titleBar;
    info.logicalDpiX = qRound(screen->logicalDotsPerInchX());
    return info;
}

void MainWindow::ShowAsStartupSays() {
    const tolvar::FrameSize minimum = app_.MinTrackSize();
    const tolvar::FrameRect rect = app_.InitialFrameRect();
    setMinimumSize(minimum.width, minimum.height);
    // The core's rectangle counts from the work area's top left, where the frame (title bar
    // included) begins: the window is sized by its client area and placed by its frame.
    const QRect work = WorkArea();
    // A window shown without a view of its own shows which return is open.
    (void)Placeholder();
    resize(rect.Width(), rect.Height());
    move(work.left() + rect.left, work.top() + rect.top);
    if (app_.StartsMaximized()) showMaximized();
    else show();
    // The window manager's real frame may be larger than the style's title bar: once it is
    // known, the whole frame is brought onto the work area.
    QTimer::singleShot(0, this, [this] { KeepOnScreen(); });
    RefreshFromCore();
}

QAction* MainWindow::MakeAction(int id) {
    const CommandInfo* info = tolvar::FindCommand(id);
    auto* action = new QAction(QtUi::ToQt(info->text), this);
    action->setObjectName(QString("command%1").arg(id));
    if (*info->shortcut) action->setShortcut(QKeySequence(QString::fromLatin1(info->shortcut)));
    action->setStatusTip(QtUi::ToQt(info->statusTip));
    action->setToolTip(QtUi::ToQt(tolvar::PlainCommandText(*info)));
    action->setCheckable(info->checkable);
    action->setIcon(CommandIcon(QString::fromLatin1(info->image), QtUi::ToQt(info->text)));
    // Menus show their own check marks and texts; the pictures are for the toolbars.
    action->setIconVisibleInMenu(false);
    connect(action, &QAction::triggered, this, [this, id] { RunCommand(id); });
    actions_[id] = action;
    return action;
}

QAction* MainWindow::ActionFor(int id) const {
    auto it = actions_.find(id);
    return it == actions_.end() ? nullptr : it->second;
}

QToolBar* MainWindow::SecondaryToolbar(tolvar::SecondaryToolbar which) const {
    auto it = secondaryToolbars_.find(which);
    return it == secondaryToolbars_.end() ? nullptr : it->second;
}

void MainWindow::BuildMenus() {
    for (const tolvar::Menu& menu : frame_.Menus()) {
        QMenu* qmenu = menuBar()->addMenu(QtUi::ToQt(menu.title));
        connect(qmenu, &QMenu::aboutToShow, this, &MainWindow::RefreshActions);
        AddMenuItems(qmenu, menu.items);
    }
}

void MainWindow::AddMenuItems(QMenu* menu, const std::vector<MenuItem>& items) {
    for (const MenuItem& item : items) {
        switch (item.kind) {
            case MenuItem::Kind::Command:
                if (QAction* action = ActionFor(item.id)) menu->addAction(action);
                break;
            case MenuItem::Kind::Separator: menu->addSeparator(); break;
            case MenuItem::Kind::Submenu: {
                QMenu* sub = menu->addMenu(QtUi::ToQt(item.title));
                connect(sub, &QMenu::aboutToShow, this, &MainWindow::RefreshActions);
                AddMenuItems(sub, item.items);
                break;
            }
            case MenuItem::Kind::RecentFiles:
                for (QAction* action : recentActions_) menu->addAction(action);
                break;
        }
    }
}

QToolBar* MainWindow::MakeToolbar(const QString& title, const std::vector<int>& commands, QSize image, QSize button) {
    auto* toolbar = new QToolBar(title, this);
    toolbar->setObjectName(QString(title).remove(' ') + "Toolbar");
    toolbar->setIconSize(image);
    toolbar->setMovable(false);
    for (int id : commands) {
        if (id == 0) {
            toolbar->addSeparator();
            continue;
        }
        QAction* action = ActionFor(id);
        if (!action) continue;
        toolbar->addAction(action);
        if (QWidget* widget = toolbar->widgetForAction(action)) widget->setFixedSize(button);
    }
    addToolBar(Qt::TopToolBarArea, toolbar);
    return toolbar;
}

void MainWindow::BuildToolbars() {
    mainToolbar_ = MakeToolbar("Main", tolvar::MainToolbarCommands(), kMainImage, kMainButton);
    // The secondary bar of the view takes the row below: beside the main one it would not fit
    // the frame's default width.
    addToolBarBreak(Qt::TopToolBarArea);
    for (tolvar::SecondaryToolbar which : tolvar::kSecondaryToolbars)
        secondaryToolbars_[which] = MakeToolbar(QString::fromLatin1(tolvar::SecondaryToolbarTitle(which)),
                                                tolvar::SecondaryToolbarCommands(which), kSecondaryImage,
                                                kSecondaryButton);
}

void MainWindow::BuildStatusBar() {
    QStatusBar* bar = statusBar();
    for (int i = 0; i < 5; ++i) {
        auto* pane = new QLabel(bar);
        pane->setObjectName(QString("StatusPane%1").arg(i + 1));
        // Widths follow the stretch factors, never the texts, so a long path cannot widen the
        // window past its minimum.
        pane->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        pane->setMinimumWidth(8);
        if (i > 0) pane->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        if (i == 0) bar->addWidget(pane, 2);
        else bar->addPermanentWidget(pane, i == CMainFrame::kWidePane ? CMainFrame::kWidePaneFactor : 1);
        panes_.push_back(pane);
    }
}

void MainWindow::RefreshActions() {
    tolvar::CommandRouter& router = app_.Commands();
    for (const auto& [id, action] : actions_) {
        action->setEnabled(router.IsEnabled(id));
        if (action->isCheckable()) action->setChecked(router.IsChecked(id));
    }
    for (int id : {tolvar::cmd::kEditCut, tolvar::cmd::kEditCopy, tolvar::cmd::kEditPaste})
        if (QAction* action = ActionFor(id)) action->setEnabled(ClipboardCommandEnabled(id));
    const std::vector<std::string> files = app_.GetSettings().RecentFiles();
    for (size_t i = 0; i < recentActions_.size(); ++i) {
        const bool present = i < files.size();
        recentActions_[i]->setVisible(present);
        if (present) recentActions_[i]->setText(RecentText(static_cast<int>(i) + 1, files[i]));
    }
}

void MainWindow::RefreshFromCore() {
    setWindowTitle(QtUi::ToQt(frame_.WindowTitle()));
    RefreshActions();

    const bool bars = frame_.ToolbarsVisible();
    mainToolbar_->setVisible(bars);
    for (const auto& [which, toolbar] : secondaryToolbars_)
        toolbar->setVisible(bars && which == frame_.ActiveSecondaryToolbar());
    statusBar()->setVisible(frame_.StatusBarVisible());

    const std::vector<std::string> texts = frame_.StatusPanes();
    for (size_t i = 0; i < panes_.size() && i < texts.size(); ++i)
        panes_[i]->setText(i == CMainFrame::kWidePane ? QtUi::PathToQt(texts[i]) : QtUi::ToQt(texts[i]));

    FillPlaceholder();
}

ReturnPlaceholder* MainWindow::Placeholder() {
    // Made only for a window that has no view: the program sets its views before the window
    // first shows, and the placeholder's pictures would cost the start-up for nothing.
    if (placeholder_ == nullptr && centralWidget() == nullptr) {
        placeholder_ = new ReturnPlaceholder(this);
        setCentralWidget(placeholder_);
        FillPlaceholder();
    }
    return placeholder_;
}

void MainWindow::FillPlaceholder() {
    if (!placeholder_) return;
    const tolvar::CTaxDoc* doc = app_.Document();
    const bool untitled = !doc || doc->IsUntitled();
    placeholder_->SetReturn(doc ? QtUi::PathToQt(doc->GetTitle()) : QString("none"),
                            untitled ? QString("Not saved yet") : QtUi::PathToQt(doc->GetPathName()));
}

namespace {

// The editable text of a widget: a line edit (the tax edits too), an editable combo box's edit,
// or a text area.
QLineEdit* LineEditOf(QWidget* widget) {
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) return edit;
    if (auto* combo = qobject_cast<QComboBox*>(widget)) return combo->isEditable() ? combo->lineEdit() : nullptr;
    return nullptr;
}

}  // namespace

bool MainWindow::RunClipboardCommand(int id) {
    if (id != tolvar::cmd::kEditCut && id != tolvar::cmd::kEditCopy && id != tolvar::cmd::kEditPaste) return false;
    QWidget* field = focusField_.data();
    if (QLineEdit* edit = LineEditOf(field)) {
        edit->setFocus(Qt::OtherFocusReason);
        if (id == tolvar::cmd::kEditCut) edit->cut();
        else if (id == tolvar::cmd::kEditCopy) edit->copy();
        else if (auto* taxEdit = qobject_cast<TaxLineEdit*>(edit)) taxEdit->PasteTyped();  // through its rules
        else edit->paste();
    } else if (auto* area = qobject_cast<QPlainTextEdit*>(field)) {
        area->setFocus(Qt::OtherFocusReason);
        if (id == tolvar::cmd::kEditCut) area->cut();
        else if (id == tolvar::cmd::kEditCopy) area->copy();
        else area->paste();
    }
    return true;
}

bool MainWindow::ClipboardCommandEnabled(int id) const {
    QWidget* field = focusField_.data();
    const QLineEdit* edit = LineEditOf(field);
    const auto* area = qobject_cast<const QPlainTextEdit*>(field);
    if (edit == nullptr && area == nullptr) return false;
    const bool readOnly = edit ? edit->isReadOnly() : area->isReadOnly();
    const bool selection = edit ? edit->hasSelectedText() : area->textCursor().hasSelection();
    if (id == tolvar::cmd::kEditPaste) return !readOnly && !QGuiApplication::clipboard()->text().isEmpty();
    if (id == tolvar::cmd::kEditCut) return !readOnly && selection && (!edit || edit->echoMode() == QLineEdit::Normal);
    return selection && (!edit || edit->echoMode() == QLineEdit::Normal);
}

void MainWindow::RunCommand(int id) {
    if (!RunClipboardCommand(id)) app_.Commands().Execute(id);
    RefreshFromCore();
}

void MainWindow::SetCentralView(QWidget* view) {
    setCentralWidget(view);  // deletes the placeholder, if there was one
    placeholder_ = nullptr;
}

void MainWindow::StartAutoSaveTimer(int milliseconds) { timer_->start(milliseconds); }

void MainWindow::StopAutoSaveTimer() { timer_->stop(); }

bool MainWindow::IsActiveWindow() const { return isActiveWindow(); }

bool MainWindow::IsMinimized() const { return isMinimized(); }

bool MainWindow::IsVisible() const { return isVisible(); }

QRect MainWindow::WorkArea() const {
    const QScreen* where = screen() ? screen() : QGuiApplication::primaryScreen();
    return where ? where->availableGeometry() : QRect(0, 0, 1024, 768);
}

void MainWindow::KeepOnScreen() {
    if (isMaximized() || isMinimized() || !isVisible()) return;
    const QRect work = WorkArea();
    const QRect frame = frameGeometry();
    const QSize decoration = frame.size() - size();
    // A frame taller or wider than the work area gives up client size, down to the minimum.
    const QSize most(std::max(work.width() - decoration.width(), 200), std::max(work.height() - decoration.height(), 200));
    if (minimumWidth() > most.width() || minimumHeight() > most.height())
        setMinimumSize(std::min(minimumWidth(), most.width()), std::min(minimumHeight(), most.height()));
    if (width() > most.width() || height() > most.height())
        resize(std::min(width(), most.width()), std::min(height(), most.height()));
    const QRect now = frameGeometry();
    const int left = std::clamp(now.left(), work.left(), std::max(work.left(), work.right() + 1 - now.width()));
    const int top = std::clamp(now.top(), work.top(), std::max(work.top(), work.bottom() + 1 - now.height()));
    if (left != now.left() || top != now.top()) move(left, top);
}

tolvar::FrameRect MainWindow::WindowRect() const {
    // Placed by the frame, sized by the client area, counted from the work area's top left.
    const QRect work = WorkArea();
    const QRect frame = frameGeometry();
    const int left = frame.left() - work.left();
    const int top = frame.top() - work.top();
    return tolvar::FrameRect{left, top, left + width(), top + height()};
}

void MainWindow::CloseWindow() { close(); }

int MainWindow::IdleMilliseconds() const {
    return static_cast<int>(std::min<qint64>(lastInput_.elapsed(), 1 << 30));
}

bool MainWindow::EntryOpen() const {
    QWidget* focused = QApplication::focusWidget();
    if (auto* tax = qobject_cast<TaxLineEdit*>(focused)) return tax->Rules().IsModified();
    if (auto* edit = qobject_cast<QLineEdit*>(focused)) return edit->isModified();
    return false;
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::KeyPress || type == QEvent::MouseButtonPress || type == QEvent::ShortcutOverride)
        lastInput_.restart();
    return QMainWindow::eventFilter(watched, event);
}

std::optional<tolvar::Rgb> MainWindow::ChooseColor(tolvar::Rgb initial) {
    const QColor chosen =
        QColorDialog::getColor(QColor(initial.red, initial.green, initial.blue), this, "Select Background Color");
    if (!chosen.isValid()) return std::nullopt;
    return tolvar::Rgb{static_cast<uint8_t>(chosen.red()), static_cast<uint8_t>(chosen.green()),
                       static_cast<uint8_t>(chosen.blue())};
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (!closing_ && !frame_.QueryClose(false)) {
        event->ignore();
        return;
    }
    closing_ = true;
    frame_.OnDestroy();
    event->accept();
}

void MainWindow::OnCommitDataRequest(QSessionManager& manager) {
    // Without leave to ask, nothing can be asked: the session ends as the return stands.
    if (!manager.allowsInteraction()) return;
    const bool mayClose = frame_.QueryClose(true);
    manager.release();
    if (mayClose) closing_ = true;
    else manager.cancel();
}
