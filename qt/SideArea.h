#pragma once
// The interview view's side area below the page: a bar of picture buttons (the form, expert
// help, the history list, the form instructions, Previous and Next, Zoom and Close) over one of
// four panes. The form pane is a forms view of its own on the copy the page works on; the two
// help panes are page windows; the history list lists the pages seen and opens one on a click.
// Which pane shows, what the buttons do and whether a line can open are decided by the core
// view (CTaxView); this widget draws that and forwards the clicks.

#include <QListWidget>
#include <QStyledItemDelegate>
#include <QWidget>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "interview/TaxView.h"

class FormsView;
class HtmlWindow;
class QLabel;
class QStackedWidget;
class QToolButton;

namespace tolvar {
class CDataFile;
class CFormsView;
class CTaxDoc;
}  // namespace tolvar

// The history list: one line per page seen, the current one highlighted.
class HistoryListWidget final : public QListWidget {
    Q_OBJECT

public:
    explicit HistoryListWidget(QWidget* parent = nullptr);
    // The navigation list entry a line stands for; -1 for none.
    static int EntryOf(const QListWidgetItem* item);

signals:
    // A line was clicked, or Enter pressed on it.
    void EntryChosen(int entry);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// Draws a history line: the highlight colour behind the selected line, the side area's own
// colour behind the others.
class HistoryLineDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

class SideAreaWidget final : public QWidget {
    Q_OBJECT

public:
    SideAreaWidget(tolvar::CTaxView& view, tolvar::Ui& ui, QWidget* parent = nullptr);
    ~SideAreaWidget() override;

    // Run after a click this area handled, so that the view and the window can follow.
    void SetAfterAction(std::function<void()> fn) { afterAction_ = std::move(fn); }
    // The document the form pane's entries mark as changed.
    void SetDocument(tolvar::CTaxDoc* doc);
    // The form pane's line item details need the return file; print and close go to the frame.
    void SetDetailsFile(std::function<tolvar::CDataFile*()> file);
    void SetCommandRunner(std::function<void(int)> run);

    // Reads the core view's side state again: the pane, the buttons, the pane's contents.
    void Refresh();

    // The pane on show (tolvar::sidepanes::kForm, ...); 0 for none.
    int ShownPane() const { return shown_; }
    // The bar and the panes are made the first time one of them is asked for.
    QToolButton* ButtonFor(int id);
    FormsView* FormPane() { EnsureBuilt(); return formPane_; }
    tolvar::CFormsView& FormPaneCore() { return *formCore_; }
    HtmlWindow* HelpWindow() { EnsureBuilt(); return help_; }
    HtmlWindow* InstructionsWindow() { EnsureBuilt(); return instructions_; }
    HistoryListWidget* History() { EnsureBuilt(); return history_; }
    QLabel* Caption() { EnsureBuilt(); return caption_; }

private:
    void EnsureBuilt();
    QToolButton* MakeButton(const tolvar::SideAreaButton& button, QWidget* parent);
    void Clicked(int id);
    void EntryChosen(int entry);
    void ShowForm();
    void ShowTopic(int pane, HtmlWindow* window);
    // Refills the history list when it is being shown, or when its lines or the place of the
    // user in them changed.
    void FillHistory(bool showing);
    void ApplyFontSize();
    void AfterAction();

    tolvar::CTaxView& view_;
    tolvar::Ui& ui_;
    std::unique_ptr<tolvar::CFormsView> formCore_;
    QStackedWidget* stack_ = nullptr;
    FormsView* formPane_ = nullptr;
    HtmlWindow* help_ = nullptr;
    HtmlWindow* instructions_ = nullptr;
    HistoryListWidget* history_ = nullptr;
    QLabel* caption_ = nullptr;
    std::map<int, QToolButton*> buttons_;
    std::function<void()> afterAction_;
    std::function<tolvar::CDataFile*()> detailsFile_;
    std::function<void(int)> commandRunner_;
    std::map<int, std::string> topicShown_;  // the address each help pane's window shows
    std::string zoomFace_;
    int shown_ = 0;
    int fontPoints_ = 0;
    std::vector<tolvar::HistoryLine> historyLines_;  // what the list shows
    int historyPosition_ = -1;
    bool inAction_ = false;
};
