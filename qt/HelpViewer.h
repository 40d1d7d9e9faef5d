#pragma once
// The help viewer: one modeless window, reused for every help request. A book selector, Back,
// Forward, Index, Search Topics and Print Topic, and the page. What it shows is decided by the
// core's help desk (app/HelpDesk.h); this window draws it and hands every click back. Its size
// and place are remembered; help asked for while a dialog is up opens over that dialog and
// can be used beside it.
//
// Also here: the search dialog of a book (its pages, and the pages that have the words typed,
// best first, as the user types), the interview topic list of the main frame, and F1 in every
// window of the program.

#include <QComboBox>
#include <QDialog>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QWidget>

#include <map>
#include <memory>
#include <string>

#include "app/HelpDesk.h"
#include "help/HelpSearch.h"

class HtmlWindow;
class QLabel;
class QLineEdit;
class QListWidget;
class QToolButton;
class QtUi;
class MainWindow;

namespace tolvar {
class AppHelp;
class CTaxApp;
class Settings;
}  // namespace tolvar

class HelpViewer final : public QWidget, public tolvar::HelpViewerWindow {
    Q_OBJECT

public:
    HelpViewer(tolvar::CHelpDesk& desk, tolvar::Settings& settings, QtUi& ui, QWidget* parent);
    ~HelpViewer() override;

    // HelpViewerWindow
    tolvar::CHTMLWnd& Page() override;
    void ShowViewer(const tolvar::HelpViewerState& state) override;
    void ShowSearch(const std::string& book) override;

    HtmlWindow* PageWindow() const { return page_; }
    QComboBox* BookSelector() const { return books_; }
    QToolButton* Button(const char* name) const;
    // Print Topic: the printer dialog, then the page on show.
    void PrintTopic();
    // The page on show into a PDF file (for tests and the command line); false when it failed.
    bool PrintTopicToPdf(const QString& path);
    // The search dialog once it was opened.
    class HelpSearchDialog* SearchDialog() const { return search_; }
    // The full-text index of a book, made on first use.
    const tolvar::HelpSearchIndex& IndexOf(const std::string& book);

    static constexpr const char* kPlaceKey = "HELPVIEWER";

protected:
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void SavePlace();
    void RestorePlace();
    // Over a modal dialog the viewer becomes its window, so that it can be used beside it.
    void FollowModalDialog();

    tolvar::CHelpDesk& desk_;
    tolvar::Settings& settings_;
    QtUi& ui_;
    QComboBox* books_ = nullptr;
    QToolButton* back_ = nullptr;
    QToolButton* forward_ = nullptr;
    QToolButton* index_ = nullptr;
    QToolButton* search_button_ = nullptr;
    QToolButton* print_ = nullptr;
    HtmlWindow* page_ = nullptr;
    QPointer<class HelpSearchDialog> search_;
    QPointer<QWidget> home_;  // the parent when no dialog is up
    std::map<std::string, std::unique_ptr<tolvar::HelpSearchIndex>> indexes_;
    bool placed_ = false;
    bool syncing_ = false;
};

class HelpSearchDialog final : public QDialog {
    Q_OBJECT

public:
    HelpSearchDialog(HelpViewer& viewer, tolvar::CHelpDesk& desk, QWidget* parent);
    void SetBook(const std::string& book);
    const std::string& Book() const { return book_; }
    QLineEdit* Words() const { return words_; }
    QListWidget* Results() const { return results_; }
    // Opens the chosen page (the current row) in the viewer and closes.
    void Display();

private:
    void Find();

    HelpViewer& viewer_;
    tolvar::CHelpDesk& desk_;
    std::string book_;
    QLineEdit* words_ = nullptr;
    QListWidget* results_ = nullptr;
    QLabel* count_ = nullptr;
};

// The interview topic list: its entries indented 20 pixels a level, parents in bold; choosing
// one starts its topic.
class InterviewTopicsBox final : public QComboBox {
    Q_OBJECT

public:
    InterviewTopicsBox(tolvar::AppHelp& help, QWidget* parent);
    // Shows the entry of the interview's question.
    void Sync();

private:
    tolvar::AppHelp& help_;
    bool syncing_ = false;
};

// Puts help into the program: the viewer for the core's help desk, F1 over every window (a
// window names its topic by its kind or by a "helpTopic" property), and the interview topic
// list on its own bar. Returns the topic list (null without an interview).
InterviewTopicsBox* InstallHelp(MainWindow& window, tolvar::CTaxApp& app, QtUi& ui);
