#pragma once
// The widget that shows a CHTMLWnd: it paints the part of the page that is exposed, scrolls
// by moving what is already drawn, turns mouse clicks into link activations and mirrors the
// page's link stops as focusable child widgets, so that Tab moves from link to link in page
// order together with the page's other controls. What a link does is decided by the owner
// (normally the link handler); the widget only reports it.

#include <QAbstractScrollArea>

#include <functional>
#include <memory>
#include <vector>

#include "QtCanvas.h"
#include "QtImageSource.h"
#include "html/HTMLWnd.h"

class HtmlLinkStop;

class HtmlWindow : public QAbstractScrollArea, private tolvar::CHTMLWndOwner {
    Q_OBJECT

public:
    using LinkFn = std::function<void(tolvar::CHTMLWnd& window, const std::string& target)>;

    explicit HtmlWindow(QWidget* parent = nullptr);
    ~HtmlWindow() override;

    tolvar::CHTMLWnd& Page() { return page_; }
    const tolvar::CHTMLWnd& Page() const { return page_; }
    // Who acts on followed links (the link handler, normally).
    void SetLinkFollowed(LinkFn fn) { linkFollowed_ = std::move(fn); }

    // The page printed into a PDF file; false when the file could not be written.
    bool PrintToPdf(const QString& path, const tolvar::CHTMLPrintHeader& header);

    // The focus widgets of the link stops, in tab order (for tests and accessibility).
    const std::vector<HtmlLinkStop*>& LinkStopWidgets() const { return stopWidgets_; }

    QSize sizeHint() const override { return {640, 480}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    friend class HtmlLinkStop;
    // tolvar::CHTMLWndOwner
    void LinkFollowed(tolvar::CHTMLWnd& window, const std::string& target) override;
    void InvalidateRect(const tolvar::HtmlRect& rect) override;
    void PageChanged() override;
    void PageScrolled(tolvar::HtmlPoint from, tolvar::HtmlPoint to) override;

    void SyncScrollBars();
    void SyncLinkStops();
    // Gives every control of the page the name a screen reader reads out: its label.
    void NameControls();
    void StopFocused(int index, bool focused);

    tolvar::CHTMLWnd page_;
    QtCanvas measure_;
    QtImageSource images_;
    LinkFn linkFollowed_;
    std::vector<HtmlLinkStop*> stopWidgets_;
    int stopsGeneration_ = -1;
    bool syncing_ = false;
};

// The invisible focus stop of one link: a tab stop outside the visible area that takes the
// keyboard focus for its link, shows the focus frame and follows the link on Enter or Space.
class HtmlLinkStop final : public QWidget {
    Q_OBJECT

public:
    HtmlLinkStop(HtmlWindow* window, int index);
    int Index() const { return index_; }
    // The window is going: events that still come do nothing.
    void Detach() { window_ = nullptr; }

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    HtmlWindow* window_;
    int index_;
};
