#pragma once
// CHTMLWnd: the window that shows one page, as the core sees it. It loads a page from literal
// text, a file or a help book, expands and parses it, lays it out for its client width, keeps
// the scroll position, answers what lies under the mouse, moves the keyboard focus from link
// to link, finds text and prints the page. The Qt widget (qt/HtmlWindow) draws it, forwards
// input to it and mirrors its link stops as focusable child widgets; the core never draws on
// its own.
//
// Coordinates: "page" points are in the laid-out page; "client" points are in the window, i.e.
// the page point minus the scroll position.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "html/HTMLDocument.h"
#include "html/PageTemplate.h"
#include "platform/Canvas.h"
#include "platform/Clock.h"

namespace tolvar {

class CHTMLWnd;
class ControlFactory;
class FormCopy;
class FormMgr;
class ImageSource;
class PageOwner;
class Settings;
class Ui;

// What the HTML window tells the window that owns it.
class CHTMLWndOwner {
public:
    // A link was activated (a click, or Enter or Space on a focused link); the owner normally
    // passes it to the link handler with this window.
    virtual void LinkFollowed(CHTMLWnd& window, const std::string& target) = 0;
    // Part of the client area needs drawing again (client coordinates).
    virtual void InvalidateRect(const HtmlRect& /*rect*/) {}
    // A new page or a new layout: scroll bars and link stops follow.
    virtual void PageChanged() {}
    // The page scrolled; by default the whole client area is drawn again.
    virtual void PageScrolled(HtmlPoint /*from*/, HtmlPoint /*to*/) { InvalidateRect({0, 0, 1 << 20, 1 << 20}); }

protected:
    ~CHTMLWndOwner() = default;
};

// One stop of the keyboard focus: a link, or one area of an image map, in page order. Its
// child identifier is the first unused one from 100 upwards.
struct CHTMLLinkStop {
    int childId = 0;
    std::string target;
    std::string frameTarget;
    const CHTMLUrlWnd* urlWnd = nullptr;
    const CHTMLMapArea* area = nullptr;  // for a map's stop
};

// What a printed page carries besides the page itself.
struct CHTMLPrintHeader {
    std::string names;       // the named text value "CombNames"
    bool dateTime = true;    // setting DateTime of section "Print"
    LocalDateTime when;

    // names from the caller; dateTime from the settings (default on); when from the clock.
    static CHTMLPrintHeader From(const std::string& names, const Settings* settings, const Clock& clock);
    // "names - 04/15/03  09:05 AM", as much of it as there is.
    std::string Text() const;
};

class CHTMLWnd {
public:
    static constexpr int kFirstChildId = 100;

    CHTMLWnd();
    ~CHTMLWnd();
    CHTMLWnd(const CHTMLWnd&) = delete;
    CHTMLWnd& operator=(const CHTMLWnd&) = delete;

    // ---- set-up (none of these is owned)
    void SetOwner(CHTMLWndOwner* owner) { owner_ = owner; }
    // The canvas pages are measured on; the window lays out only when it has one.
    void SetMeasureCanvas(Canvas* canvas);
    void SetImageSource(ImageSource* images) { document_.images.SetSource(images); }
    // Parse errors are shown through ui; REG link targets come from settings.
    void SetUi(Ui* ui) { ui_ = ui; }
    void SetSettings(const Settings* settings) { settings_ = settings; }
    // What templates read: the return's modules, and the current module and form copy.
    void SetTemplateContext(TemplateContext* context) { template_.SetContext(context); }
    void SetCurrentForm(FormMgr* formMgr, FormCopy* copy) {
        formMgr_ = formMgr;
        copy_ = copy;
    }
    // The base font size in points (12 unless given); gaps scale with it.
    void SetBaseFontPoints(int points);
    // Pages shown from now on get live form controls (PageControls.h) whose windows the factory
    // makes and whose news go to the page owner; without a factory the layout keeps placeholder
    // boxes for them. The controls' font is 10 points, 8 on screens 640 pixels wide or less.
    void SetControlFactory(ControlFactory* factory, PageOwner* owner) {
        controlFactory_ = factory;
        pageOwner_ = owner;
    }
    void SetControlFontPoints(int points) { controlFontPoints_ = points; }

    // ---- page sources. Each clears the window first and answers false, leaving it empty, when
    // the page cannot be had; parse errors are also shown to the user.
    bool ShowText(std::string_view text);
    bool ShowFile(const std::string& path);
    bool ShowBookPage(const std::string& bookFile, std::string_view page);
    bool GoToAnchor(std::string_view name);
    void Clear();

    const std::string& BookFile() const { return bookFile_; }
    const std::string& BookTitle() const { return bookTitle_; }
    const std::string& PageTitle() const { return document_.title; }
    const std::string& PageFile() const { return pageFile_; }  // the file ShowFile read
    // Counts up with every page shown or cleared: the link stops belong to one generation.
    int PageGeneration() const { return generation_; }
    CHTMLDocument& Document() { return document_; }
    const CHTMLDocument& Document() const { return document_; }

    // ---- geometry and scrolling
    void SetClientSize(int width, int height);
    int ClientWidth() const { return clientWidth_; }
    int ClientHeight() const { return clientHeight_; }
    // Lays the page out again (after a size, font or control change).
    void Relayout();
    // The scrolling extent: content width + 16 and content height + 8.
    HtmlPoint Extent() const { return extent_; }
    HtmlPoint ScrollPosition() const { return scroll_; }
    // Clamped to the extent; true when it moved.
    bool ScrollTo(int x, int y);
    // Scrolls the least that brings the page rectangle into view; true when it moved.
    bool EnsureVisible(const HtmlRect& pageRect);

    // ---- drawing: background, page and focus frame inside clip (client coordinates)
    void Paint(Canvas& dc, const HtmlRect& clip);

    // ---- mouse (client coordinates)
    std::string LinkAt(HtmlPoint client) const;
    void MouseDown(HtmlPoint client);
    // A release over the link that was pressed follows it; true when one was followed.
    bool MouseUp(HtmlPoint client);

    // ---- keyboard focus among links
    const std::vector<CHTMLLinkStop>& LinkStops() const { return stops_; }
    int FocusedStop() const { return focus_; }  // -1: none
    // Focuses a stop (or none with -1), scrolls it into view and redraws its frame.
    void SetFocusedStop(int index);
    // Tab and Shift+Tab: the next or previous stop; false when the focus would leave the page.
    bool FocusNextStop(bool forward);
    // Enter or Space on the focused stop; false when none has the focus.
    bool ActivateFocusedStop();
    // The focus frame's rectangles (page coordinates).
    std::vector<HtmlRect> StopRects(int index) const;

    // ---- text search: the next match after the last one (or from the top); it is selected
    // and scrolled into view. False when there is none more.
    bool FindText(std::string_view text, bool matchCase);
    bool HasSelection() const { return selection_.section != nullptr; }
    HtmlRect SelectionRect() const;  // page coordinates

    // ---- printing: the page copied and laid out for the paper, with header and footer.
    // Returns the number of pages printed; 0 when the device failed.
    int PrintPage(PrintDevice& device, const CHTMLPrintHeader& header) const;

private:
    bool Load(std::string html);
    void BuildLinkStops();
    void Invalidate(const HtmlRect& pageRect);
    void InvalidateAll();
    void Changed();

    CHTMLDocument document_;
    CPageTemplate template_;
    CHTMLWndOwner* owner_ = nullptr;
    Canvas* measure_ = nullptr;
    Ui* ui_ = nullptr;
    const Settings* settings_ = nullptr;
    FormMgr* formMgr_ = nullptr;
    FormCopy* copy_ = nullptr;
    ControlFactory* controlFactory_ = nullptr;
    PageOwner* pageOwner_ = nullptr;
    int controlFontPoints_ = 10;

    std::string bookFile_;
    std::string bookTitle_;
    std::string pageFile_;

    int clientWidth_ = 640;
    int clientHeight_ = 480;
    HtmlPoint extent_;
    HtmlPoint scroll_;
    bool laidOut_ = false;

    std::vector<CHTMLLinkStop> stops_;
    int generation_ = 0;
    int focus_ = -1;
    std::string pressedLink_;
    bool pressed_ = false;

    struct Selection {
        const CSection* section = nullptr;
        int start = 0;
        int length = 0;
    } selection_;
};

// Shows a page named as the tools name one: "string:" and literal HTML, a file that exists, or
// a help book page "BOOK/PAGE" (or "topic:BOOK/TOPIC") of the program folder. False, with the
// reason in error, when nothing could be shown.
bool ShowPageSource(CHTMLWnd& window, const std::string& source, const std::filesystem::path& programDir,
                    std::string& error);

}  // namespace tolvar
