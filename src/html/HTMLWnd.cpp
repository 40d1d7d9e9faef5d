/*
 * Loads one page from literal text, a file or a help-book page, expands its template, parses it
 * into document_, numbers its link stops, binds form controls and lays it out on the measuring
 * canvas. Scroll position, focus, selection and the pressed link live in members that Clear
 * resets. laidOut_ gates every step that needs geometry: anchors, painting, hit tests, focus
 * rectangles and search. Redraw requests reach the owner in client coordinates, found by
 * subtracting scroll_ from page coordinates. Printing lays out a separate copy of the page at
 * paper width and cuts it into sheets, and ShowPageSource maps a tool's source name onto one of
 * the three Show calls.
 */
#include "html/HTMLWnd.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>

#include "help/HelpBook.h"
#include "html/HTMLLayout.h"
#include "html/HTMLParser.h"
#include "html/HTMLTable.h"
#include "html/PageControls.h"
#include "platform/PosixFile.h"
#include "platform/Settings.h"
#include "platform/Text.h"

namespace tolvar {

namespace {

// Bands reserved at the top and bottom of every printed sheet; both come off the device page
// height to give the body height.
constexpr int kHeaderHeight = 28;
constexpr int kFooterHeight = 28;

// Compares the prefix without case, so "<body>" matches "<BODY>"; text shorter than the prefix
// never matches.
bool StartsWithUpper(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && EqualsNoCase1252(text.substr(0, prefix.size()), prefix);
}

}  // namespace

// ---- print header

CHTMLPrintHeader CHTMLPrintHeader::From(const std::string& names, const Settings* settings, const Clock& clock) {
    CHTMLPrintHeader header;
    header.names = names;
    // Without settings the date and time are printed; with settings, any nonzero Print/DateTime
    // turns them on, and 1 is the default.
    header.dateTime = settings ? settings->GetInt("Print", "DateTime", 1) != 0 : true;
    header.when = clock.Now();
    return header;
}

std::string CHTMLPrintHeader::Text() const {
    std::string out = names;
    if (dateTime) {
        // 12-hour clock: hour 0 gives 12 AM, 12 gives 12 PM and 13 gives 1 PM.
        int hour12 = when.hour % 12 == 0 ? 12 : when.hour % 12;
        char buf[48];
        // Each field is cut to two digits so buf stays short; the year is made non-negative, so
        // 2003 prints 03 and -1 prints 99.
        std::snprintf(buf, sizeof buf, "%02d/%02d/%02d  %02d:%02d %s", when.month % 100, when.day % 100,
                      ((when.year % 100) + 100) % 100, hour12, when.minute % 100, when.hour < 12 ? "AM" : "PM");
        // The separator appears only when there are names; with dateTime off the header is just
        // the names.
        if (!out.empty()) out += " - ";
        out += buf;
    }
    return out;
}

// ---- the window

CHTMLWnd::CHTMLWnd() = default;
CHTMLWnd::~CHTMLWnd() = default;

void CHTMLWnd::SetMeasureCanvas(Canvas* canvas) {
    measure_ = canvas;
    // A null canvas leaves the old layout in place until the next Relayout, which then marks the
    // page not laid out.
    if (measure_) Relayout();
}

void CHTMLWnd::SetBaseFontPoints(int points) {
    // Zero or negative sizes fall back to 12 points.
    document_.baseFontPoints = points > 0 ? points : 12;
    Relayout();
}

void CHTMLWnd::Clear() {
    document_.Clear();
    stops_.clear();
    focus_ = -1;
    selection_ = {};
    pressed_ = false;
    pressedLink_.clear();
    scroll_ = {0, 0};
    extent_ = {0, 0};
    laidOut_ = false;
    // Bumping the generation lets holders of earlier link stops, such as mirrored child widgets,
    // see that those stops are stale.
    ++generation_;
    Changed();
}

bool CHTMLWnd::Load(std::string html) {
    template_.Reset();
    // The template is reset and pointed at the current form before Expand, so one page's expansion
    // state does not carry into the next.
    template_.SetCurrent(formMgr_, copy_);
    std::string expanded = template_.Expand(html);
    CHTMLParser parser(ui_, settings_);
    // A failed parse empties the window; Clear also notifies the owner.
    if (!parser.ParseText(expanded, document_, this)) {
        Clear();
        return false;
    }
    // Counts again after the Clear done by each Show call, so a loaded page never shares a
    // generation with the empty window.
    ++generation_;
    BuildLinkStops();
    if (controlFactory_) {
        // The controls' windows take the child identifiers after the link stops'.
        PageControlContext controls;
        controls.factory = controlFactory_;
        controls.owner = pageOwner_;
        controls.measure = measure_;
        controls.formMgr = formMgr_;
        controls.copy = copy_;
        controls.ui = ui_;
        controls.controlFontPoints = controlFontPoints_;
        // Example: with 3 link stops, the stops take 100 to 102 and the controls start at 103.
        controls.firstChildId = kFirstChildId + static_cast<int>(stops_.size());
        BindPageControls(document_, controls);
    }
    // Layout runs after the controls are bound so their boxes are placed with the page.
    Relayout();
    return true;
}

bool CHTMLWnd::ShowText(std::string_view text) {
    try {
        Clear();
        pageFile_.clear();
        document_.images.SetBaseFolder({});
        std::string html;
        // "<BODY>..." gets only the HTML wrapper; "Hi" becomes "<HTML><BODY>Hi</BODY></HTML>".
        if (StartsWithUpper(text, "<HTML>")) html = std::string(text);
        else if (StartsWithUpper(text, "<BODY>")) html = "<HTML>" + std::string(text) + "</HTML>";
        else html = "<HTML><BODY>" + std::string(text) + "</BODY></HTML>";
        return Load(std::move(html));
    } catch (const std::exception&) {
        Clear();
        return false;
    }
}

bool CHTMLWnd::ShowFile(const std::string& path) {
    try {
        Clear();
        pageFile_.clear();
        std::vector<uint8_t> bytes;
        // The window was already cleared, so an unreadable file leaves it empty and pageFile_
        // blank.
        if (!ReadWholeFile(path, bytes)) return false;
        pageFile_ = path;
        // Relative image names on the page resolve against the page file's folder.
        document_.images.SetBaseFolder(std::filesystem::path(path).parent_path().string());
        return Load(std::string(bytes.begin(), bytes.end()));
    } catch (const std::exception&) {
        Clear();
        return false;
    }
}

bool CHTMLWnd::ShowBookPage(const std::string& bookFile, std::string_view page) {
    try {
        Clear();
        pageFile_.clear();
        document_.images.SetBaseFolder({});
        CHelpBook book;
        // bookFile_ and bookTitle_ change only once the book opens; Clear leaves them as they
        // were.
        if (!book.Open(bookFile)) return false;
        bookFile_ = bookFile;
        bookTitle_ = book.Title();
        std::string address(page);
        // "%20" becomes a space, so "MY%20PAGE#TOP" gives page "MY PAGE" and anchor "TOP".
        for (size_t at = address.find("%20"); at != std::string::npos; at = address.find("%20", at + 1))
            address.replace(at, 3, " ");
        size_t hash = address.find('#');
        std::string name = address.substr(0, hash);
        // Without '#', substr(0, npos) keeps the whole address and the anchor stays empty.
        std::string anchor = hash == std::string::npos ? std::string() : address.substr(hash + 1);
        std::string html;
        if (!book.ReadPage(name, html)) return false;
        if (!Load(std::move(html))) return false;
        // A missing anchor does not fail the page; the page stays shown at the top.
        if (!anchor.empty()) GoToAnchor(anchor);
        return true;
    } catch (const std::exception&) {
        Clear();
        return false;
    }
}

bool CHTMLWnd::GoToAnchor(std::string_view name) {
    try {
        const CHTMLNamedAnchor* anchor = document_.FindAnchor(name);
        // Anchor positions exist only after layout, so an anchor asked for before layout is not
        // followed.
        if (!anchor || !anchor->paragraph || !laidOut_) return false;
        HtmlPoint origin;
        if (!FindBlockOrigin(document_, anchor->paragraph, origin)) return false;
        HtmlPoint at = anchor->paragraph->PointOfChar(anchor->position);
        // Only the vertical position changes; ScrollTo clamps it, so an anchor near the page end
        // may land lower in the window.
        ScrollTo(scroll_.x, origin.y + at.y);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// ---- geometry

void CHTMLWnd::SetClientSize(int width, int height) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    // Only the width feeds the layout; a height change just re-clamps the scroll to the new
    // maximum.
    bool relayout = width != clientWidth_;
    clientWidth_ = width;
    clientHeight_ = height;
    if (relayout) Relayout();
    else ScrollTo(scroll_.x, scroll_.y);
}

void CHTMLWnd::Relayout() {
    try {
        if (!measure_) {
            // Without a canvas Paint draws the background only.
            laidOut_ = false;
            return;
        }
        extent_ = LayoutHTMLPage(*measure_, document_, clientWidth_);
        laidOut_ = true;
        // The old position may lie beyond the new extent.
        scroll_ = {std::clamp(scroll_.x, 0, std::max(extent_.x - clientWidth_, 0)),
                   std::clamp(scroll_.y, 0, std::max(extent_.y - clientHeight_, 0))};
        // The owner hears of every new layout, even an unchanged extent, and the whole client area
        // is redrawn.
        Changed();
    } catch (const std::exception&) {
        // Out of memory half-way: the page is dropped rather than shown half laid out.
        Clear();
    }
}

bool CHTMLWnd::ScrollTo(int x, int y) {
    // Example: extent 900 high in a 500-high client gives maxY 400, so ScrollTo(0, 1000) lands at
    // 400; a page smaller than the client always scrolls to 0.
    int maxX = std::max(extent_.x - clientWidth_, 0);
    int maxY = std::max(extent_.y - clientHeight_, 0);
    HtmlPoint to{std::clamp(x, 0, maxX), std::clamp(y, 0, maxY)};
    if (to == scroll_) return false;
    HtmlPoint from = scroll_;
    scroll_ = to;
    // The owner hears only of real moves, with both positions so it can shift what is on screen.
    if (owner_) owner_->PageScrolled(from, to);
    return true;
}

bool CHTMLWnd::EnsureVisible(const HtmlRect& r) {
    int x = scroll_.x;
    int y = scroll_.y;
    // Bottom is checked before top, so for a rectangle taller than the client the top wins.
    // Example: client 500, rect 600 to 1200: y becomes 700, then 600. Left wins over right the
    // same way.
    if (r.bottom > y + clientHeight_) y = r.bottom - clientHeight_;
    if (r.top < y) y = r.top;
    if (r.right > x + clientWidth_) x = r.right - clientWidth_;
    if (r.left < x) x = r.left;
    return ScrollTo(x, y);
}

void CHTMLWnd::Invalidate(const HtmlRect& r) {
    // Page to client coordinates: subtract the scroll position.
    if (owner_) owner_->InvalidateRect(OffsetRect(r, -scroll_.x, -scroll_.y));
}

void CHTMLWnd::InvalidateAll() {
    if (owner_) owner_->InvalidateRect({0, 0, clientWidth_, clientHeight_});
}

void CHTMLWnd::Changed() {
    // Without an owner nothing is notified or redrawn.
    if (owner_) {
        owner_->PageChanged();
        InvalidateAll();
    }
}

// ---- drawing

void CHTMLWnd::Paint(Canvas& dc, const HtmlRect& clip) {
    try {
        // Without a layout only the background is filled.
        if (!laidOut_) {
            dc.FillRect(ToCanvasRect(clip), CanvasColorOf(document_.bgColor, {255, 255, 255}));
            return;
        }
        dc.SetClip(ToCanvasRect(clip));
        DrawHTMLPage(dc, document_, clip, scroll_);
        if (HasSelection()) {
            // The selection frame is converted to client coordinates and widened a pixel on each
            // side.
            HtmlRect r = OffsetRect(SelectionRect(), -scroll_.x, -scroll_.y);
            dc.FrameRect({r.left - 1, r.top, r.right + 1, r.bottom}, {0, 120, 215}, 2);
        }
        // A wrapped link gives several rectangles, each framed on its own.
        if (focus_ >= 0)
            for (const HtmlRect& r : StopRects(focus_)) {
                HtmlRect c = OffsetRect(r, -scroll_.x, -scroll_.y);
                dc.DrawFocusRect({c.left - 1, c.top, c.right + 1, c.bottom});
            }
        dc.ResetClip();
    } catch (const std::exception&) {
        // Out of memory while drawing: the window stays as it was.
    }
}

// ---- mouse

std::string CHTMLWnd::LinkAt(HtmlPoint client) const {
    try {
        if (!laidOut_) return {};
        // Client to page coordinates: add the scroll position; an empty string means no link.
        return HitTestBlockList(document_.Blocks(), {client.x + scroll_.x, client.y + scroll_.y});
    } catch (const std::exception&) {
        return {};
    }
}

void CHTMLWnd::MouseDown(HtmlPoint client) {
    pressedLink_ = LinkAt(client);
    // Only a press on a link arms MouseUp.
    pressed_ = !pressedLink_.empty();
}

bool CHTMLWnd::MouseUp(HtmlPoint client) {
    if (!pressed_) return false;
    pressed_ = false;
    std::string link = LinkAt(client);
    // Press and release are matched by target, so two links with the same target count as one.
    if (link.empty() || link != pressedLink_) return false;
    if (owner_) owner_->LinkFollowed(*this, link);
    return true;
}

// ---- link stops

void CHTMLWnd::BuildLinkStops() {
    stops_.clear();
    // Old indices no longer mean anything once the list is rebuilt, so the focus is dropped.
    focus_ = -1;
    for (const auto& u : document_.UrlWnds()) {
        if (u->map) {
            for (const CHTMLMapArea& area : u->map->areas) {
                // Areas without an href or with an empty link take no stop; a map gives one stop
                // per remaining area.
                if (area.noHref || area.link.empty()) continue;
                CHTMLLinkStop stop;
                stop.target = area.link;
                stop.frameTarget = area.frameTarget;
                stop.urlWnd = u.get();
                stop.area = &area;
                stops_.push_back(std::move(stop));
            }
        } else if (!u->target.empty()) {
            CHTMLLinkStop stop;
            stop.target = u->target;
            stop.frameTarget = u->frameTarget;
            stop.urlWnd = u.get();
            stops_.push_back(std::move(stop));
        }
    }
    // Identifiers are numbered after filtering, so they run without gaps from 100 in stops_ order.
    for (size_t i = 0; i < stops_.size(); ++i) stops_[i].childId = kFirstChildId + static_cast<int>(i);
}

std::vector<HtmlRect> CHTMLWnd::StopRects(int index) const {
    try {
        std::vector<HtmlRect> out;
        // -1 and other out-of-range indices give no rectangles, so callers may pass focus_
        // unchecked.
        if (index < 0 || static_cast<size_t>(index) >= stops_.size() || !laidOut_) return out;
        const CHTMLLinkStop& stop = stops_[static_cast<size_t>(index)];
        if (stop.area) {
            for (const auto& block : document_.Blocks()) {
                HtmlRect r;
                // A map area gets a single rectangle, from the first block that can place it.
                if (block->GetMapAreaRect(stop.area, r)) {
                    out.push_back(r);
                    break;
                }
            }
            return out;
        }
        // Every box of this link number is collected, one per piece where the link wraps over
        // lines or sections.
        int number = stop.urlWnd ? stop.urlWnd->linkNumber : 0;
        ForEachSection(document_.Blocks(), {0, 0}, [&](const CSection& s, HtmlPoint o) {
            std::vector<HtmlRect> boxes;
            LinkBoxes(s, number, boxes);
            // Boxes are relative to their section; the walk's origin plus the section position
            // turns them into page coordinates.
            for (const HtmlRect& b : boxes) out.push_back(OffsetRect(b, o.x + s.position.x, o.y + s.position.y));
            return true;
        });
        return out;
    } catch (const std::exception&) {
        return {};
    }
}

void CHTMLWnd::SetFocusedStop(int index) {
    if (index < -1 || index >= static_cast<int>(stops_.size())) index = -1;
    if (index == focus_) return;
    // The margins exceed the frame Paint draws one pixel outside the box, so no trace of the old
    // frame stays.
    for (const HtmlRect& r : StopRects(focus_)) Invalidate({r.left - 2, r.top - 1, r.right + 2, r.bottom + 1});
    focus_ = index;
    std::vector<HtmlRect> rects = StopRects(focus_);
    // Scrolling comes before the new frames are invalidated, so Invalidate converts them with the
    // new scroll position.
    if (!rects.empty()) EnsureVisible(rects.front());
    for (const HtmlRect& r : rects) Invalidate({r.left - 2, r.top - 1, r.right + 2, r.bottom + 1});
}

bool CHTMLWnd::FocusNextStop(bool forward) {
    if (stops_.empty()) return false;
    int count = static_cast<int>(stops_.size());
    // From no focus, forward starts at the first stop and backward at the last. Example: 3 stops,
    // focus 2, forward gives 3, so the focus is cleared and false lets it leave the page.
    int next = focus_ < 0 ? (forward ? 0 : count - 1) : focus_ + (forward ? 1 : -1);
    if (next < 0 || next >= count) {
        SetFocusedStop(-1);
        return false;
    }
    SetFocusedStop(next);
    return true;
}

bool CHTMLWnd::ActivateFocusedStop() {
    if (focus_ < 0 || static_cast<size_t>(focus_) >= stops_.size()) return false;
    // A copy, since the owner's handler may show another page, which clears stops_.
    std::string target = stops_[static_cast<size_t>(focus_)].target;
    if (owner_) owner_->LinkFollowed(*this, target);
    return true;
}

// ---- search

bool CHTMLWnd::FindText(std::string_view text, bool matchCase) {
    try {
        if (text.empty() || !laidOut_) return false;
        // With a selection, sections before it are skipped and the search resumes one character
        // after the match start.
        bool passed = selection_.section == nullptr;  // searching from the top
        const CSection* foundIn = nullptr;
        int foundAt = -1;
        ForEachSection(document_.Blocks(), {0, 0}, [&](const CSection& s, HtmlPoint) {
            int from = 0;
            if (!passed) {
                if (&s != selection_.section) return true;
                passed = true;
                // Starting at start + 1 finds overlapping matches: "aa" in "aaa" matches at 0,
                // then at 1.
                from = selection_.start + 1;
            }
            int at = s.FindText(from, text, matchCase);
            if (at < 0) return true;
            foundIn = &s;
            foundAt = at;
            // Returning false ends the section walk at the first match.
            return false;
        });
        // The search does not wrap; with no further match the old selection stays.
        if (!foundIn) return false;
        if (HasSelection()) Invalidate(SelectionRect());
        selection_ = {foundIn, foundAt, static_cast<int>(text.size())};
        HtmlRect r = SelectionRect();
        EnsureVisible(r);
        Invalidate({r.left - 2, r.top - 2, r.right + 2, r.bottom + 2});
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

HtmlRect CHTMLWnd::SelectionRect() const {
    const CSection* s = selection_.section;
    if (!s) return {};
    HtmlPoint origin;
    if (!FindBlockOrigin(document_, s, origin)) return {};
    for (const CHTMLLine& line : s->Lines()) {
        // Only the line holding the start counts, and the width stops at that line's end, so a
        // wrapped match is framed on its first line only.
        if (selection_.start < line.start || selection_.start >= line.start + line.length) continue;
        HtmlPoint p = s->PointOfChar(selection_.start);
        int w = 0;
        int end = std::min(selection_.start + selection_.length, line.start + line.length);
        // Width is the sum of the characters' advances: start 4, length 3, advances 7, 8 and 6
        // give 21.
        for (int c = selection_.start; c < end && static_cast<size_t>(c) < s->Advances().size(); ++c)
            w += s->Advances()[static_cast<size_t>(c)];
        return {origin.x + p.x, origin.y + p.y, origin.x + p.x + w, origin.y + p.y + line.height};
    }
    return {};
}

// ---- printing

int CHTMLWnd::PrintPage(PrintDevice& device, const CHTMLPrintHeader& header) const {
    try {
        const int pageWidth = device.PageWidth();
        const int pageHeight = device.PageHeight();
        // Example: page height 1000 leaves a body of 944.
        const int bodyHeight = pageHeight - kHeaderHeight - kFooterHeight;
        // Sheets too small to hold content print nothing and return 0.
        if (pageWidth <= 40 || bodyHeight <= 40) return 0;
        Canvas* dc = device.BeginPage();
        if (!dc) return 0;

        // A copy of the page for the paper, laid out at the paper's width.
        CHTMLDocument paper;
        // A separate copy keeps the screen's layout and scroll untouched while the paper layout
        // runs at another width.
        paper.images.SetSource(document_.images.Source());
        paper.images.SetBaseFolder(document_.images.BaseFolder());
        paper.title = document_.title;
        paper.textColor = document_.textColor;
        paper.linkColor = document_.linkColor;
        paper.proportionalFace = document_.proportionalFace;
        paper.fixedFace = document_.fixedFace;
        paper.fontWeight = document_.fontWeight;
        paper.baseFontPoints = document_.baseFontPoints;
        CloneBlockList(&paper, document_.Blocks(), paper.Blocks());
        HtmlPoint extent = LayoutHTMLPage(*dc, paper, pageWidth, false);
        // The extent holds 8 units below the content; taking them off gives where the content
        // ends.
        const int contentBottom = std::max(extent.y - 8, 0);

        // Pages break between lines, between table rows and at forced breaks.
        std::vector<int> breaks;
        std::vector<int> forced;
        for (const auto& block : paper.Blocks()) {
            const CSectionBase& b = *block;
            // Break candidates are every block top, each text line top and each row top of
            // non-floating tables; page blocks force breaks.
            breaks.push_back(b.position.y);
            if (auto* s = dynamic_cast<const CSection*>(&b)) {
                for (const CHTMLLine& line : s->Lines()) breaks.push_back(s->position.y + line.y);
            } else if (auto* t = dynamic_cast<const CHTMLTable*>(&b); t && !t->floating) {
                for (int top : t->RowTops()) breaks.push_back(t->position.y + top);
            } else if (dynamic_cast<const CPage*>(&b)) {
                forced.push_back(b.position.y);
            }
        }
        // Both lists are sorted for upper_bound.
        std::sort(breaks.begin(), breaks.end());
        std::sort(forced.begin(), forced.end());

        const std::string headerText = header.Text();
        int pages = 0;
        int top = 0;
        while (true) {
            int limit = top + bodyHeight;
            int bottom = limit;
            // A forced break within the sheet wins, then the content end if it fits, then the last
            // candidate above the limit. Example: top 0, body 944, breaks at 900 and 960: bottom
            // is 900.
            auto f = std::upper_bound(forced.begin(), forced.end(), top);
            if (f != forced.end() && *f <= limit) {
                bottom = *f;
            } else if (contentBottom <= limit) {
                bottom = contentBottom;
            } else {
                auto b = std::upper_bound(breaks.begin(), breaks.end(), limit);
                // With no candidate between top and limit, the sheet is cut at the limit, even
                // mid-line.
                if (b != breaks.begin() && *(b - 1) > top) bottom = *(b - 1);
            }
            // The first sheet was begun before layout, so only later sheets call BeginPage here.
            if (pages > 0) {
                dc = device.BeginPage();
                if (!dc) return 0;
            }
            ++pages;

            CanvasColor ink{0, 0, 0};
            dc->SetFont({"Arial", 13});
            CanvasFontMetrics hm = dc->GetFontMetrics();
            dc->DrawText(0, 4 + hm.ascent, headerText, ink);
            dc->DrawLine(0, kHeaderHeight - 6, pageWidth - 1, kHeaderHeight - 6, {128, 128, 128});

            HtmlRect body{0, kHeaderHeight, pageWidth, kHeaderHeight + (bottom - top)};
            dc->SetClip(ToCanvasRect(body));
            // Shifting by kHeaderHeight - top puts page point top just below the header; the clip
            // hides content past bottom.
            DrawBlockList(*dc, body, paper.Blocks(), 0, kHeaderHeight - top);
            DrawPageControlsForPrint(*dc, paper, {0, kHeaderHeight - top});
            dc->ResetClip();

            char footer[32];
            std::snprintf(footer, sizeof footer, "Page %i", pages);
            dc->SetFont({"Courier New", 13});
            CanvasFontMetrics fm = dc->GetFontMetrics();
            int fw = dc->TextWidth(footer);
            dc->DrawText((pageWidth - fw) / 2, pageHeight - kFooterHeight + 8 + fm.ascent, footer, ink);
            // A failure on any sheet returns 0, even after sheets were printed.
            if (!device.EndPage()) return 0;
            // bottom always exceeds top, since the body is over 40 high, so the loop advances and
            // ends.
            if (bottom >= contentBottom) break;
            top = bottom;
        }
        if (!device.Finish()) return 0;
        return pages;
    } catch (const std::exception&) {
        return 0;
    }
}

// ---- page sources of the tools

bool ShowPageSource(CHTMLWnd& window, const std::string& source, const std::filesystem::path& programDir,
                    std::string& error) {
    try {
        namespace fs = std::filesystem;
        // "string:" matches in any case; the text after its 7 characters is shown as a page.
        if (StartsWithUpper(source, "string:")) {
            if (window.ShowText(std::string_view(source).substr(7))) return true;
            error = "the text does not parse";
            return false;
        }
        std::error_code ec;
        // An existing file wins over a book name; ec keeps file-system errors from throwing.
        if (fs::is_regular_file(source, ec)) {
            if (window.ShowFile(source)) return true;
            error = source + ": cannot be shown";
            return false;
        }
        std::string address = source;
        std::string topic;
        bool byTopic = StartsWithUpper(address, "topic:");
        if (byTopic) address = address.substr(6);
        // The first '/' splits book from page, or the first '\\' when there is no '/'; an empty
        // book name is rejected.
        size_t slash = address.find('/');
        if (slash == std::string::npos) slash = address.find('\\');
        if (slash == std::string::npos || slash == 0 || slash + 1 > address.size()) {
            error = source + ": no such file, and not BOOK/PAGE";
            return false;
        }
        std::string book = address.substr(0, slash);
        std::string page = address.substr(slash + 1);
        fs::path bookFile = CHelpBook::BookPath(programDir, book);
        if (byTopic) {
            CHelpBook help;
            std::optional<std::string> found;
            // A book that fails to open and a missing topic give the same error.
            if (help.Open(bookFile.string())) found = help.FindTopic(page);
            if (!found) {
                error = "no topic \"" + page + "\" in " + bookFile.string();
                return false;
            }
            page = *found;
        }
        // Page names are looked up in upper case, so "HELP/intro" asks book HELP for page "INTRO".
        if (window.ShowBookPage(bookFile.string(), ToUpper1252(page))) return true;
        error = "no page \"" + page + "\" in " + bookFile.string();
        return false;
    } catch (const std::exception&) {
        // Every std::exception is reported as out of memory.
        error = "out of memory";
        return false;
    }
}

}  // namespace tolvar
