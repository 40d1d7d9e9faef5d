#pragma once
// The interview view on screen: it draws the state of the core's CTaxView and forwards every
// click to it. A header bar carries the page's pictures, the seven step buttons, the refund
// indicator and the logo; below it the page (an HtmlWindow whose controls report to the core
// view) and the side area with its panes (SideAreaWidget); at the bottom Back, Continue and the
// help and details buttons. What a button does is decided by the core view.

#include <QColor>
#include <QWidget>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "SideArea.h"
#include "interview/TaxView.h"

class HtmlWindow;
class QLabel;
class QSplitter;
class QToolButton;
class QtControlFactory;

namespace tolvar {
class Ui;
}

// The refund or the amount owed of the federal return, with the matching picture.
class RefundIndicatorView : public QWidget {
    Q_OBJECT

public:
    explicit RefundIndicatorView(QWidget* parent = nullptr);
    void Show(const tolvar::RefundIndicator& refund);
    QString Text() const;
    QColor TextColor() const;
    bool Owed() const { return owed_; }

private:
    void SetTextColor(const QColor& color);

    QLabel* picture_;
    QLabel* text_;
    bool owed_ = false;
    bool shown_ = false;
    tolvar::Money amount_ = 0;
};

class InterviewView : public QWidget, private tolvar::TaxViewWindow {
    Q_OBJECT

public:
    InterviewView(tolvar::CTaxView& view, tolvar::Ui& ui, QWidget* parent = nullptr);
    ~InterviewView() override;

    // Run after every click the view handled, so that the main window can follow (title,
    // modified state, command states).
    void SetAfterAction(std::function<void()> fn) { afterAction_ = std::move(fn); }

    tolvar::CTaxView& Core() { return view_; }
    HtmlWindow* PageWindow() const { return page_; }
    QToolButton* ButtonFor(int id) const;
    SideAreaWidget* SideArea() const { return side_; }
    RefundIndicatorView* Refund() const { return refund_; }
    QLabel* HeaderPicture(int index) const { return header_[static_cast<size_t>(index)]; }

    // Reads the whole state of the core view again.
    void Refresh();

private:
    // tolvar::TaxViewWindow
    void ViewChanged() override { Refresh(); }
    void WorkPosted() override;
    void MovePageFocus(tolvar::CFormControl& from, tolvar::PageFocusMove move) override;
    void OpenFormCopy(const tolvar::FormPosition& position, bool nextCopy) override;

    QToolButton* MakeButton(int id, QWidget* parent);
    void Clicked(int id);
    void RunPosted();
    void ApplyFocus();
    void ShowSideArea();
    // The page's row beside the side area: its share of the frame window's height.
    void SplitForSideArea();

    tolvar::CTaxView& view_;
    tolvar::Ui& ui_;
    std::unique_ptr<QtControlFactory> controls_;
    HtmlWindow* page_ = nullptr;
    QSplitter* splitter_ = nullptr;
    SideAreaWidget* side_ = nullptr;
    std::array<QLabel*, 4> header_{};
    QLabel* logo_ = nullptr;
    // The bitmap names the pictures and buttons show, so that a refresh sets only what changed.
    std::array<std::string, 4> headerShown_{};
    std::string logoShown_;
    std::map<int, std::string> faceShown_;
    bool picturesSet_ = false;
    RefundIndicatorView* refund_ = nullptr;
    std::map<int, QToolButton*> buttons_;
    std::function<void()> afterAction_;
    int focusedGeneration_ = -1;
    bool sideShown_ = false;
    bool sideZoomed_ = false;
    bool splitting_ = false;
    bool runQueued_ = false;
};
