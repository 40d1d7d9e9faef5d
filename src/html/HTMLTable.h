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

class CHTMLTable : public CSectionBase {
public:
    static constexpr int kMaxColumns = 32;

    const char* GetClassName() const override { return "CHTMLTable"; }
    void CopyFrom(CHTMLDocument* document, const CSectionBase& other) override;
    void SetDocument(CHTMLDocument* document) override;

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
};

}  // namespace tolvar
