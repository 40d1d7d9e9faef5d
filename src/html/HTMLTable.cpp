/*
 * Fills a table block from TABLE's attributes and copies or rehomes one. FromAttributes turns the
 * attributes into the fields the layout pass reads, keeping padding and spacing in their stored
 * form of the given value plus one. CopyFrom rebuilds every row and cell as new objects and clones
 * their block lists, and the caption's, against the target document. SetDocument hands the
 * document down to every cell's blocks and the caption before the base class takes it.
 */
#include "html/HTMLTable.h"

#include <algorithm>
#include <cstdlib>

#include "platform/Text.h"

namespace tolvar {

void CHTMLTable::FromAttributes(const CHTMLAttributeList& attrs, int currentAlign) {
    const std::string& a = attrs.Text(HtmlAttr::ALIGN);
    align = ParseHAlign(a, currentAlign);
    // Only "left" and "right" make the table float; any other ALIGN, such as "center", keeps it in
    // the flow.
    floating = EqualsNoCase1252(a, "left") || EqualsNoCase1252(a, "right");
    bgColor = AttrColor(attrs, HtmlAttr::BGCOLOR, HtmlRgb(255, 255, 255));
    border = std::max(attrs.Number(HtmlAttr::BORDER, 0), 0);
    if (attrs.Has(HtmlAttr::CELLPADDING)) {
        int value = std::max(attrs.Number(HtmlAttr::CELLPADDING), 0);
        // Stored as the given value plus one: CELLPADDING=4 gives 5; 0 to 48 give 1 to 49, and 49
        // or more give 50.
        cellPadding = value > 48 ? 50 : value + 1;
    } else {
        // With no CELLPADDING the stored value is 2 when there is a border, else 1.
        cellPadding = border > 0 ? 2 : 1;
    }
    if (attrs.Has(HtmlAttr::CELLSPACING)) {
        int value = std::max(attrs.Number(HtmlAttr::CELLSPACING), 0);
        // CELLSPACING=2 gives 3; 0 to 38 give 1 to 39, and 39 or more give 40.
        cellSpacing = value >= 39 ? 40 : value + 1;
    } else {
        cellSpacing = 3;
    }
    tableWidth = AttrLength(attrs, HtmlAttr::WIDTH);
    borderColor = AttrColor(attrs, HtmlAttr::BORDERCOLOR, HtmlRgb(0, 0, 0));
    // Without HSPACE the field keeps the value it already held.
    if (attrs.Has(HtmlAttr::HSPACE)) hspace = std::clamp(attrs.Number(HtmlAttr::HSPACE), 0, 20);
}

void CHTMLTable::CopyFrom(CHTMLDocument* doc, const CSectionBase& other) {
    CSectionBase::CopyFrom(doc, other);
    // The caller must pass a CHTMLTable, since the cast is not checked.
    const auto& o = static_cast<const CHTMLTable&>(other);
    align = o.align;
    floating = o.floating;
    bgColor = o.bgColor;
    border = o.border;
    cellPadding = o.cellPadding;
    cellSpacing = o.cellSpacing;
    tableWidth = o.tableWidth;
    borderColor = o.borderColor;
    hspace = o.hspace;
    captionBottom = o.captionBottom;
    columnMin = o.columnMin;
    columnMax = o.columnMax;
    columnWidth = o.columnWidth;
    // Clearing first makes a second copy replace the rows instead of adding to them.
    rows.clear();
    for (const auto& row : o.rows) {
        auto r = std::make_unique<CHTMLTableRow>();
        r->halign = row->halign;
        r->valign = row->valign;
        r->bgColor = row->bgColor;
        for (const auto& cell : row->cells) {
            auto c = std::make_unique<CHTMLTableCell>();
            c->header = cell->header;
            c->colSpan = cell->colSpan;
            c->rowSpan = cell->rowSpan;
            c->cellWidth = cell->cellWidth;
            c->cellHeight = cell->cellHeight;
            c->bgColor = cell->bgColor;
            c->halign = cell->halign;
            c->valign = cell->valign;
            CloneBlockList(doc, cell->blocks, c->blocks);
            r->cells.push_back(std::move(c));
        }
        rows.push_back(std::move(r));
    }
    CloneBlockList(doc, o.caption, caption);
}

void CHTMLTable::SetDocument(CHTMLDocument* doc) {
    for (auto& row : rows)
        for (auto& cell : row->cells)
            for (auto& block : cell->blocks) block->SetDocument(doc);
    for (auto& block : caption) block->SetDocument(doc);
    // The cells' blocks and the caption are rehomed before the base class.
    CSectionBase::SetDocument(doc);
}

}  // namespace tolvar
