#pragma once
// The layout pass's shared pieces: the float list, fonts and colours for the canvas, laying out
// and drawing block lists and whole pages, and walking a laid-out page.

#include <functional>
#include <string>
#include <vector>

#include "html/HTMLBlocks.h"
#include "platform/Canvas.h"

namespace tolvar {

class CHTMLDocument;
struct CHTMLMapArea;

// Floats and list indentation of one block list being laid out. Each side keeps entries of an
// edge offset from its margin, a top and a bottom y (inclusive) and a level: 0 for a float,
// the list depth for an indentation entry.
class CFloatList {
public:
    static constexpr int kListIndent = 35;
    static constexpr int kEndless = 0x3FFFFFFF;

    CFloatList(int leftMargin, int rightMargin) : left_(leftMargin), right_(rightMargin) {}

    int LeftMargin() const { return left_; }
    int RightMargin() const { return right_; }
    // The free space at y: the left margin plus the largest offset of the left entries that
    // cover y, and the right margin plus the smallest of the right ones.
    int LeftEdge(int y) const;
    int RightEdge(int y) const;

    // A float of that size put at the left (right) edge at y.
    void AddLeftFloat(int y, int width, int height);
    void AddRightFloat(int y, int width, int height);

    // A block of list depth `depth` starts at y: deeper levels open entries 35 pixels further
    // in each, from y on; levels below the depth end at y - 1.
    void SetDepth(int depth, int y);
    int Depth() const { return depth_; }

    // Where a CLEAR of that side (CSection::kClearLeft, kClearRight, kClearBoth) moves y to:
    // below the lowest float of the side, indentation not counted; y itself when none is lower.
    int ClearY(int side, int y) const;
    // Below the lowest float of either side (0 when there is none).
    int FloatBottom() const;

private:
    struct Entry {
        int offset;
        int top;
        int bottom;  // inclusive
        int level;   // 0: a float
    };
    int left_;
    int right_;
    std::vector<Entry> lefts_;
    std::vector<Entry> rights_;
    int depth_ = 0;
};

// The canvas font of a run: its face, size (3/4 for subscript and superscript), weight and
// styles. Points become pixels at 96 to the inch.
CanvasFont CanvasFontOf(const CRunLook& look);
int PixelsOfPoints(int points);
// A colour reference as a canvas colour; fallback for "no colour".
CanvasColor CanvasColorOf(HtmlColor color, CanvasColor fallback = {});
// A gap of n at the document's base font size.
int ScaledGap(const CHTMLDocument* document, int gap);

HtmlRect OffsetRect(const HtmlRect& rect, int dx, int dy);
bool RectContains(const HtmlRect& rect, HtmlPoint point);  // right and bottom exclusive
CanvasRect ToCanvasRect(const HtmlRect& rect);
HtmlRect ToHtmlRect(const CanvasRect& rect);

// Lays the blocks out one below the other from y; returns the height taken. widthOut is the
// widest block's extent to the right of x.
int LayoutBlockList(Canvas& dc, CBlockList& blocks, int x, CFloatList& floats, int& widthOut, int& y);
// Draws the blocks whose list origin is at (x, y) on the device.
void DrawBlockList(Canvas& dc, const HtmlRect& clip, CBlockList& blocks, int x, int y);
std::string HitTestBlockList(const CBlockList& blocks, HtmlPoint point);
void GetBlockListWidthRange(Canvas& dc, CBlockList& blocks, int& minWidth, int& maxWidth);

// A whole page: blocks from x = 4 in a width of the client width - 16, from y = 8. Controls
// are told where they went unless placeControls is off (a print copy shares the screen page's
// controls). Returns the scrolling extent: the content width + 16 and the content height + 8.
HtmlPoint LayoutHTMLPage(Canvas& dc, CHTMLDocument& document, int clientWidth, bool placeControls = true);
// The page's background and blocks inside clip (device), with the page scrolled by scroll.
void DrawHTMLPage(Canvas& dc, CHTMLDocument& document, const HtmlRect& clip, HtmlPoint scroll);

// Every paragraph of a laid-out block list, tables' cells and captions included, in page order,
// with the origin of the list that holds it (so the paragraph's page position is origin plus
// its position). Stops when fn answers false.
void ForEachSection(const CBlockList& blocks, HtmlPoint origin,
                    const std::function<bool(const CSection&, HtmlPoint origin)>& fn);
// Where a block's list origin lies on the page; false when the block is not in the document.
bool FindBlockOrigin(const CHTMLDocument& document, const CSectionBase* block, HtmlPoint& origin);

// The boxes (relative to the paragraph) of the text and images of a link in a paragraph.
void LinkBoxes(const CSection& section, int linkNumber, std::vector<HtmlRect>& out);

// Whether an image-map area holds a point given relative to the image.
bool MapAreaContains(const CHTMLMapArea& area, HtmlPoint point);
HtmlRect MapAreaBounds(const CHTMLMapArea& area);

// Form controls without a live control: the box the layout reserves and how it is drawn.
HtmlPoint PlaceholderControlSize(Canvas& dc, CHTMLDocument* document, const CHTMLControlTag& control);
void DrawPlaceholderControl(Canvas& dc, CHTMLDocument* document, const CHTMLControlTag& control,
                            const HtmlRect& box);

// The roman numeral of 1 to 20 (numbers out of range take the nearest end).
std::string RomanNumeral(int number, bool upper);

}  // namespace tolvar
