#pragma once
// A table block: rows of cells, each cell with a block list of its own, and a caption.

#include <array>
#include <memory>
#include <vector>

#include "html/HTMLBlocks.h"

namespace tolvar {

class CHTMLTableCell {
public:
    bool header = false;  // TH
    int colSpan = 1;
    int rowSpan = 1;
    HtmlLength cellWidth;
    int cellHeight = 0;
    HtmlColor bgColor = kNoColor;  // none: the row's, else the table's
    int halign = kAlignLeft;
    int valign = kVAlignMiddle;
    CBlockList blocks;
};

class CHTMLTableRow {
public:
    int halign = kAlignNone;  // none: the cells choose
    int valign = -1;          // -1: not given
    HtmlColor bgColor = kNoColor;
    std::vector<std::unique_ptr<CHTMLTableCell>> cells;
};

// Where the layout put a cell (layout pass), relative to the table's position. Columns and
// rows beyond the grid's last are cut off; cells past the 32nd column are not shown.
struct CHTMLCellBox {
    CHTMLTableCell* cell = nullptr;
    int row = 0;
    int column = 0;
    int rowSpan = 1;
    int colSpan = 1;
    HtmlRect box;      // the cell with its padding
    HtmlPoint origin;  // where the cell's block list starts
    int contentWidth = 0;
    int contentHeight = 0;
};

class CHTMLTable : public CSectionBase {
public:
    static constexpr int kMaxColumns = 32;

    const char* GetClassName() const override { return "CHTMLTable"; }
    void CopyFrom(CHTMLDocument* document, const CSectionBase& other) override;
    void SetDocument(CHTMLDocument* document) override;
    // Layout pass.
    void PlaceControls() override;
    int Layout(Canvas& dc, int x, CFloatList& floats, int& widthOut, int& y) override;
    int Draw(Canvas& dc, const HtmlRect& clip, int x, int y) override;
    std::string HitTest(HtmlPoint point) const override;
    const CHTMLMapArea* FindMapArea(HtmlPoint point) const override;
    bool GetMapAreaRect(const CHTMLMapArea* area, HtmlRect& rect) const override;
    void RefreshMetrics(Canvas& dc) override;
    void Recalculate() override;
    void GetWidthRange(Canvas& dc, int& minWidth, int& maxWidth) override;

    // TABLE's attributes; the current alignment is the default.
    void FromAttributes(const CHTMLAttributeList& attrs, int currentAlign);

    int align = kAlignLeft;
    bool floating = false;  // ALIGN "left" or "right"
    HtmlColor bgColor = HtmlRgb(255, 255, 255);
    int border = 0;
    int cellPadding = 2;  // stored as the value given + 1
    int cellSpacing = 3;  // stored as the value given + 1
    HtmlLength tableWidth;
    HtmlColor borderColor = HtmlRgb(0, 0, 0);
    int hspace = 5;

    std::vector<std::unique_ptr<CHTMLTableRow>> rows;
    CBlockList caption;
    bool captionBottom = false;

    // Column widths of the last layout (layout pass).
    std::array<int, kMaxColumns> columnMin{};
    std::array<int, kMaxColumns> columnMax{};
    std::array<int, kMaxColumns> columnWidth{};

    // Layout pass: the grid and where things went, relative to the table's position.
    int ColumnCount() const { return columns_; }
    const std::vector<CHTMLCellBox>& CellBoxes() const { return cellBoxes_; }
    const std::vector<int>& RowTops() const { return rowTop_; }
    const std::vector<int>& RowHeights() const { return rowHeight_; }
    HtmlPoint CaptionOrigin() const { return captionOrigin_; }
    int CaptionHeight() const { return captionHeight_; }
    int GridTop() const { return gridTop_; }
    int GridHeight() const { return gridHeight_; }
    int GridWidth() const { return gridWidth_; }
    // A floating table takes no room in the flow; its height is still its own.
    bool IsFloat() const { return floating; }

private:
    void BuildGrid();
    void ComputeColumnRanges(Canvas& dc);
    void ComputeColumnWidths(int target, bool hasWidth);
    int CellIndexAt(HtmlPoint point) const;

    std::vector<CHTMLCellBox> cellBoxes_;
    std::vector<int> rowTop_;
    std::vector<int> rowHeight_;
    std::array<int, kMaxColumns> columnPercent_{};
    int columns_ = 0;
    bool gridValid_ = false;
    uint64_t rangesFor_ = 0;  // the canvas the column ranges were measured on
    int captionMin_ = 0;
    int captionMax_ = 0;
    HtmlPoint captionOrigin_;
    int captionHeight_ = 0;
    int gridTop_ = 0;
    int gridHeight_ = 0;
    int gridWidth_ = 0;
};

}  // namespace tolvar
