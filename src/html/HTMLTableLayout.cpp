// The layout pass for tables: the grid with its spans, column width ranges, the choice of
// column widths, row heights, caption and floating, then drawing and hit testing by cell.

#include <algorithm>
#include <climits>
#include <cstdint>
#include <numeric>

#include "html/HTMLDocument.h"
#include "html/HTMLLayout.h"
#include "html/HTMLTable.h"

namespace tolvar {

namespace {

// Spreads `extra` over the columns [from, to) in proportion to weights (equally when they are
// all 0); the rounding remainder goes to the last column.
void Spread(int64_t extra, std::array<int, CHTMLTable::kMaxColumns>& target,
            const std::array<int, CHTMLTable::kMaxColumns>& weights, int from, int to) {
    // Negative weights count as 0. Example: extra 10 over two columns weighted 3 and 1: total 4,
    // the first gets 10*3/4 = 7, the last gets 10-7 = 3.
    if (extra <= 0 || to <= from) return;
    int64_t total = 0;
    for (int c = from; c < to; ++c) total += std::max(weights[static_cast<size_t>(c)], 0);
    int64_t given = 0;
    for (int c = from; c < to; ++c) {
        int64_t share = total > 0 ? extra * std::max(weights[static_cast<size_t>(c)], 0) / total : extra / (to - from);
        if (c == to - 1) share = extra - given;
        // Each addition is capped at INT_MAX/4, so that later sums of a few widths stay inside
        // int.
        target[static_cast<size_t>(c)] += static_cast<int>(std::min<int64_t>(share, INT_MAX / 4));
        given += share;
    }
}

// Clamps to [0, INT_MAX/4]; negative values become 0.
int ClampInt(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, 0, INT_MAX / 4)); }

}  // namespace

// ---- the grid

void CHTMLTable::BuildGrid() {
    // The grid is kept until Recalculate clears gridValid_.
    if (gridValid_) return;
    gridValid_ = true;
    cellBoxes_.clear();
    const int rowCount = static_cast<int>(rows.size());
    // Which grid places are taken, row by row; rows are added as row spans reach them.
    std::vector<std::array<bool, kMaxColumns>> taken(rows.size(), std::array<bool, kMaxColumns>{});
    columns_ = 0;
    for (int r = 0; r < rowCount; ++r) {
        int c = 0;
        for (auto& cell : rows[static_cast<size_t>(r)]->cells) {
            while (c < kMaxColumns && taken[static_cast<size_t>(r)][static_cast<size_t>(c)]) ++c;
            // The rest of this row's cells get no box, so they are neither measured nor drawn.
            if (c >= kMaxColumns) break;  // past the 32nd column: not shown
            CHTMLCellBox box;
            box.cell = cell.get();
            box.row = r;
            box.column = c;
            // Example: ROWSPAN=5 on row 2 of a 4-row table becomes 2.
            box.rowSpan = std::clamp(cell->rowSpan, 1, rowCount - r);
            box.colSpan = std::clamp(cell->colSpan, 1, kMaxColumns - c);
            for (int rr = r; rr < r + box.rowSpan; ++rr)
                for (int cc = c; cc < c + box.colSpan; ++cc) taken[static_cast<size_t>(rr)][static_cast<size_t>(cc)] = true;
            // columns_ ends as one past the rightmost column any cell covers.
            columns_ = std::max(columns_, c + box.colSpan);
            c += box.colSpan;
            cellBoxes_.push_back(box);
        }
    }
}

void CHTMLTable::ComputeColumnRanges(Canvas& dc) {
    BuildGrid();
    // The ranges are kept for one canvas metrics id; Recalculate resets it to force a new
    // measurement.
    if (rangesFor_ == dc.MetricsId()) return;
    rangesFor_ = dc.MetricsId();
    columnMin.fill(0);
    columnMax.fill(0);
    columnPercent_.fill(0);
    // Spacing plus both paddings, less one for the stored +1. With defaults, spacing 3 and padding
    // 1 give 3+2-1 = 4.
    const int extra = cellSpacing + 2 * cellPadding - 1;
    std::vector<int> cellMin(cellBoxes_.size());
    std::vector<int> cellMax(cellBoxes_.size());
    int widestSpan = 1;
    for (size_t i = 0; i < cellBoxes_.size(); ++i) {
        CHTMLCellBox& box = cellBoxes_[i];
        int lo = 0;
        int hi = 0;
        GetBlockListWidthRange(dc, box.cell->blocks, lo, hi);
        lo += extra;
        hi = std::max(hi + extra, lo);
        const HtmlLength& w = box.cell->cellWidth;
        // A pixel WIDTH caps the cell's maximum at that width plus spacing, but never below its
        // minimum.
        if (w.value > 0 && !w.percent) hi = std::max(lo, w.value + cellSpacing);
        cellMin[i] = lo;
        cellMax[i] = hi;
        widestSpan = std::max(widestSpan, box.colSpan);
        // Only single-column cells set a column's range or its percentage directly; spanning cells
        // are handled below.
        if (box.colSpan == 1) {
            auto c = static_cast<size_t>(box.column);
            columnMin[c] = std::max(columnMin[c], lo);
            columnMax[c] = std::max(columnMax[c], hi);
            if (w.value > 0 && w.percent) columnPercent_[c] = std::max(columnPercent_[c], w.value);
        }
    }
    // Cells over several columns, the narrower spans first, widen the columns they cover.
    for (int span = 2; span <= widestSpan; ++span) {
        for (size_t i = 0; i < cellBoxes_.size(); ++i) {
            const CHTMLCellBox& box = cellBoxes_[i];
            if (box.colSpan != span) continue;
            int from = box.column;
            int to = box.column + box.colSpan;
            int64_t sumMin = 0;
            int64_t sumMax = 0;
            for (int c = from; c < to; ++c) {
                sumMin += columnMin[static_cast<size_t>(c)];
                sumMax += columnMax[static_cast<size_t>(c)];
            }
            // Any shortfall is spread in proportion to the covered columns' current values.
            // Example: a spanning cell with minimum 100 over columns with minima 30 and 10 lacks
            // 60; they become 30+45 = 75 and 10+15 = 25.
            std::array<int, kMaxColumns> weights = columnMin;
            Spread(cellMin[i] - sumMin, columnMin, weights, from, to);
            weights = columnMax;
            Spread(cellMax[i] - sumMax, columnMax, weights, from, to);
        }
    }
    // Spreading minima can push a column's minimum above its maximum; this lifts the maximum to
    // match.
    for (int c = 0; c < columns_; ++c)
        columnMax[static_cast<size_t>(c)] = std::max(columnMax[static_cast<size_t>(c)], columnMin[static_cast<size_t>(c)]);
    // The caption's range is measured with the columns and cached with them.
    GetBlockListWidthRange(dc, caption, captionMin_, captionMax_);
}

void CHTMLTable::GetWidthRange(Canvas& dc, int& minWidth, int& maxWidth) {
    ComputeColumnRanges(dc);
    // Both sums start with the spacing before the first column; each column's range already
    // includes the spacing after it.
    int64_t lo = cellSpacing;
    int64_t hi = cellSpacing;
    for (int c = 0; c < columns_; ++c) {
        lo += columnMin[static_cast<size_t>(c)];
        hi += columnMax[static_cast<size_t>(c)];
    }
    // A pixel WIDTH makes the table rigid: both bounds become the larger of that width and the
    // minima's sum. A percentage WIDTH is not used here.
    if (tableWidth.value > 0 && !tableWidth.percent) {
        lo = std::max<int64_t>(lo, tableWidth.value);
        hi = lo;
    }
    // The caption's minimum can widen the table past its columns.
    lo = std::max<int64_t>(lo, captionMin_);
    hi = std::max(hi, lo);
    minWidth = ClampInt(lo);
    maxWidth = ClampInt(hi);
}

// ---- column widths

void CHTMLTable::ComputeColumnWidths(int target, bool hasWidth) {
    // Fills columnWidth for the first columns_ columns so that they add up to target where the
    // rules allow.
    columnWidth.fill(0);
    const int n = columns_;
    if (n == 0) return;
    int64_t sumMin = 0;
    for (int c = 0; c < n; ++c) sumMin += columnMin[static_cast<size_t>(c)];
    auto each = [&](auto fn) {
        for (int c = 0; c < n; ++c) fn(static_cast<size_t>(c));
    };

    // Too narrow even for the minima: the table overflows.
    if (sumMin >= target) {
        each([&](size_t c) { columnWidth[c] = columnMin[c]; });
        return;
    }

    // Shares `room` among the columns in `cols`: between their minima and maxima as the room
    // allows, beyond their maxima in proportion to them when `stretch` is set.
    auto share = [&](const std::vector<size_t>& cols, int64_t room, bool stretch) {
        int64_t lo = 0;
        int64_t hi = 0;
        for (size_t c : cols) {
            lo += columnMin[c];
            hi += columnMax[c];
        }
        // Every column starts at its minimum; when room does not exceed the minima's sum, that is
        // the result.
        for (size_t c : cols) columnWidth[c] = columnMin[c];
        if (cols.empty() || room <= lo) return;
        // Each column gets a share of the room above the minima in proportion to its own max-min
        // slack. Example: minima 10 and 20, maxima 30 and 60, room 70: give 40, span 60, the first
        // gets 40*20/60 = 13, the last 27, giving 23 and 47.
        if (room <= hi || !stretch) {
            int64_t give = std::min(room, hi) - lo;
            int64_t span = hi - lo;
            int64_t given = 0;
            for (size_t i = 0; i < cols.size(); ++i) {
                size_t c = cols[i];
                int64_t part = span > 0 ? give * (columnMax[c] - columnMin[c]) / span : 0;
                if (i + 1 == cols.size()) part = give - given;
                columnWidth[c] += static_cast<int>(part);
                given += part;
            }
            return;
        }
        // Stretching: every column starts at its maximum and the excess is shared in proportion to
        // the maxima. Example: maxima 30 and 60, room 100: extra 10, the first gets 10*30/90 = 3,
        // the last 7.
        int64_t extra = room - hi;
        int64_t given = 0;
        for (size_t i = 0; i < cols.size(); ++i) {
            size_t c = cols[i];
            int64_t part = hi > 0 ? extra * columnMax[c] / hi : extra / static_cast<int64_t>(cols.size());
            if (i + 1 == cols.size()) part = extra - given;
            columnWidth[c] = static_cast<int>(std::min<int64_t>(columnMax[c] + part, INT_MAX / 4));
            given += part;
        }
    };

    std::vector<size_t> all(static_cast<size_t>(n));
    std::iota(all.begin(), all.end(), 0);
    // A copy, so that percentages given up below do not change the cached columnPercent_.
    std::array<int, kMaxColumns> percent = columnPercent_;
    int percentSum = 0;
    each([&](size_t c) { percentSum += percent[c]; });

    if (percentSum > 0) {
        // More than 100 percent in all: read the percentages as parts of the whole.
        if (percentSum > 100)
            each([&](size_t c) { percent[c] = static_cast<int>(int64_t{percent[c]} * 100 / percentSum); });
        int64_t width = target;
        for (;;) {
            int64_t p = 0;
            int64_t otherMax = 0;
            bool others = false;
            int64_t needPercent = 0;
            each([&](size_t c) {
                if (percent[c] > 0) {
                    p += percent[c];
                    // needPercent is the width at which every percent column reaches its maximum:
                    // a 25 percent column with maximum 50 needs 200.
                    needPercent = std::max<int64_t>(needPercent, int64_t{columnMax[c]} * 100 / percent[c]);
                } else {
                    others = true;
                    otherMax += columnMax[c];
                }
            });
            if (p == 0) break;
            // needOthers is the width at which the other columns fit their maxima in the percent
            // left over: maxima 300 with 25 percent taken need 300*100/75 = 400. At 100 percent or
            // more it is a fixed figure if there are other columns, else 0.
            int64_t needOthers = p >= 100 ? (others ? 30000 : 0) : otherMax * 100 / (100 - p);
            int64_t needed = std::max(needOthers, needPercent);
            if (target >= needed) {
                // When target suffices, a WIDTH keeps the full target; without one the table
                // shrinks to the needed width.
                width = hasWidth ? target : needed;
                break;
            }
            // Percentages that would starve their columns are given up, and we try again.
            width = target;
            bool dropped = false;
            each([&](size_t c) {
                // Example: 10 percent of a target of 200 is 20, less than a minimum of 35, so that
                // percentage is dropped. The loop ends when nothing is dropped or no percentages
                // remain, with width left at target.
                if (percent[c] > 0 && int64_t{percent[c]} * target / 100 < columnMin[c]) {
                    percent[c] = 0;
                    dropped = true;
                }
            });
            if (!dropped) break;
        }
        int64_t used = 0;
        std::vector<size_t> others;
        each([&](size_t c) {
            if (percent[c] > 0) {
                // A percent column gets its share of width, never below its minimum.
                columnWidth[c] = std::max(columnMin[c], static_cast<int>(int64_t{percent[c]} * width / 100));
                used += columnWidth[c];
            } else {
                others.push_back(c);
            }
        });
        int64_t othersMin = 0;
        for (size_t c : others) othersMin += columnMin[c];
        if (!others.empty() && used + othersMin > width) {
            // The percentages leave the other columns less than their minima: they give way,
            // down to their own minima.
            int64_t percentMin = 0;
            each([&](size_t c) {
                if (percent[c] > 0) percentMin += columnMin[c];
            });
            // Example: width 300, one percent column at 250 with minimum 100, others' minima 100:
            // room 200, span 150, give 100, so it becomes 100 + 150*100/150 = 200.
            int64_t room = std::max<int64_t>(width - othersMin, percentMin);
            int64_t span = used - percentMin;
            int64_t give = room - percentMin;
            used = 0;
            each([&](size_t c) {
                if (percent[c] <= 0) return;
                int64_t over = columnWidth[c] - columnMin[c];
                columnWidth[c] = columnMin[c] + static_cast<int>(span > 0 ? over * give / span : 0);
                used += columnWidth[c];
            });
        }
        if (!others.empty()) {
            // The other columns share what the percent columns left and may stretch past their
            // maxima to fill it.
            share(others, width - used, true);
        } else if (hasWidth && used < width) {
            // Only percent columns: the last takes what rounding left over.
            columnWidth[static_cast<size_t>(n - 1)] += static_cast<int>(width - used);
        }
        return;
    }

    // With a WIDTH the columns fill it exactly; without, they take their maxima if they can.
    share(all, target, hasWidth);
}

// ---- layout

int CHTMLTable::Layout(Canvas& dc, int x, CFloatList& floats, int& widthOut, int& y) {
    ComputeColumnRanges(dc);
    // The room at y is what the floats leave between their edges.
    const int left = floats.LeftEdge(y);
    const int available = std::max(floats.RightEdge(y) - left, 0);
    const bool hasWidth = tableWidth.value > 0;
    int64_t target = available;
    // A percentage is of the available room, a pixel WIDTH is taken as given; the leading spacing
    // is then taken off and the result never falls below 20.
    if (hasWidth) target = tableWidth.percent ? int64_t{available} * tableWidth.value / 100 : tableWidth.value;
    target = std::max<int64_t>(target - cellSpacing, 20);
    ComputeColumnWidths(ClampInt(target), hasWidth);

    // Columns, each with the spacing before it.
    std::array<int, kMaxColumns + 1> colX{};
    // colX[c] is the left edge of column c; each column's width includes the spacing to its right,
    // so a box ends one spacing before the next column.
    colX[0] = cellSpacing;
    for (int c = 0; c < columns_; ++c)
        colX[static_cast<size_t>(c) + 1] = colX[static_cast<size_t>(c)] + columnWidth[static_cast<size_t>(c)];
    gridWidth_ = colX[static_cast<size_t>(columns_)];
    // The table is never narrower than the caption's minimum.
    int tableW = std::max(gridWidth_, captionMin_);

    // Cell contents at their widths.
    for (CHTMLCellBox& box : cellBoxes_) {
        int boxWidth = colX[static_cast<size_t>(box.column + box.colSpan)] - colX[static_cast<size_t>(box.column)] - cellSpacing;
        // Both stored paddings come off and the +1 is given back: a box 50 wide with cellPadding 3
        // has content 50-6+1 = 45.
        box.contentWidth = std::max(boxWidth - 2 * cellPadding + 1, 0);
        // Each cell lays out from 0 with floats of its own; floats reaching below the text count
        // toward its height.
        CFloatList cellFloats(0, box.contentWidth);
        int cy = 0;
        int w = 0;
        LayoutBlockList(dc, box.cell->blocks, 0, cellFloats, w, cy);
        box.contentHeight = std::max(cy, cellFloats.FloatBottom());
    }

    // Row heights: single-row cells first, then taller spans take what they still lack.
    rowHeight_.assign(rows.size(), 0);
    int widestRowSpan = 1;
    for (const CHTMLCellBox& box : cellBoxes_) widestRowSpan = std::max(widestRowSpan, box.rowSpan);
    // Spans are taken from 1 upward, so a taller span only adds what the rows it covers still
    // lack.
    for (int span = 1; span <= widestRowSpan; ++span) {
        for (const CHTMLCellBox& box : cellBoxes_) {
            if (box.rowSpan != span) continue;
            int64_t need = int64_t{box.contentHeight} + 2 * cellPadding + cellSpacing - 1;
            // A HEIGHT sets a floor of that height plus one spacing.
            if (box.cell->cellHeight > 0) need = std::max<int64_t>(need, int64_t{box.cell->cellHeight} + cellSpacing);
            int64_t have = 0;
            for (int r = box.row; r < box.row + span; ++r) have += rowHeight_[static_cast<size_t>(r)];
            if (have >= need) continue;
            int64_t shortfall = need - have;
            int64_t each = shortfall / span;
            for (int r = box.row; r < box.row + span; ++r)
                rowHeight_[static_cast<size_t>(r)] += static_cast<int>(each);
            // The shortfall is split evenly and the last row takes the remainder: 10 over 3 rows
            // gives 3, 3 and 4.
            rowHeight_[static_cast<size_t>(box.row + span - 1)] += static_cast<int>(shortfall - each * span);
        }
    }

    // The caption, above or below.
    captionHeight_ = 0;
    if (!caption.empty()) {
        // The caption is laid out at the table's width, which is at least its minimum.
        CFloatList captionFloats(0, tableW);
        int cy = 0;
        int w = 0;
        LayoutBlockList(dc, caption, 0, captionFloats, w, cy);
        captionHeight_ = std::max(cy, captionFloats.FloatBottom());
    }
    gridTop_ = captionBottom ? 0 : captionHeight_;
    // rowTop_ has one entry more than the rows, the grid's bottom, so a box can look up
    // rowTop_[row + rowSpan] for any span.
    rowTop_.assign(rows.size() + 1, 0);
    int64_t ry = int64_t{gridTop_} + cellSpacing;
    for (size_t r = 0; r < rows.size(); ++r) {
        rowTop_[r] = ClampInt(ry);
        ry += rowHeight_[r];
    }
    rowTop_[rows.size()] = ClampInt(ry);
    gridHeight_ = ClampInt(ry - gridTop_);
    captionOrigin_ = {0, captionBottom ? gridTop_ + gridHeight_ : 0};

    for (CHTMLCellBox& box : cellBoxes_) {
        int bx = colX[static_cast<size_t>(box.column)];
        int by = rowTop_[static_cast<size_t>(box.row)];
        int br = colX[static_cast<size_t>(box.column + box.colSpan)] - cellSpacing;
        // The box's right and bottom edges stop one spacing short of the next column and row.
        int bb = rowTop_[static_cast<size_t>(box.row + box.rowSpan)] - cellSpacing;
        box.box = {bx, by, br, bb};
        int contentTop = by + cellPadding;
        // Middle centres the content in the whole box, padding included; bottom leaves the padding
        // below it.
        if (box.cell->valign == kVAlignMiddle) contentTop = by + (bb - by - box.contentHeight) / 2;
        else if (box.cell->valign == kVAlignBottom) contentTop = bb - cellPadding - box.contentHeight;
        box.origin = {bx + cellPadding, contentTop};
    }

    width = tableW;
    height = captionHeight_ + gridHeight_;
    // A floating table reserves its width plus hspace in the float list, returns 0 and leaves y
    // where it was.
    if (floating) {
        // A floating table steps aside and lets the flow run beside it.
        int tx = 0;
        if (align == kAlignRight) {
            tx = floats.RightEdge(y) - width;
            floats.AddRightFloat(y, width + hspace, height);
        } else {
            tx = left;
            floats.AddLeftFloat(y, width + hspace, height);
        }
        position = {tx, y};
        // widthOut is how far the table reaches past x, never negative.
        widthOut = std::max(position.x + width - x, 0);
        return 0;
    }
    int offset = 0;
    // Centre and right place the table within the available room; a table wider than the room
    // starts at the left edge.
    if (align == kAlignCenter) offset = std::max((available - width) / 2, 0);
    else if (align == kAlignRight) offset = std::max(available - width, 0);
    position = {left + offset, y};
    widthOut = std::max(position.x + width - x, 0);
    y += height;
    return height;
}

// ---- drawing

int CHTMLTable::Draw(Canvas& dc, const HtmlRect& clip, int x, int y) {
    const int tx = x + position.x;
    const int ty = y + position.y;
    // A floating table does not move the next block down.
    const int next = floating ? ty : ty + height;
    // Nothing is drawn when the table misses the clip, but the next position is still returned.
    if (ty >= clip.bottom || ty + height <= clip.top || tx >= clip.right || tx + width <= clip.left) return next;

    HtmlRect grid{tx, ty + gridTop_, tx + gridWidth_, ty + gridTop_ + gridHeight_};
    // The table colour fills only the grid, not the caption.
    if (bgColor != kNoColor) dc.FillRect(ToCanvasRect(grid), CanvasColorOf(bgColor));
    const CanvasColor lines = CanvasColorOf(borderColor);
    // The outer frame takes the border width; cell frames are 1 pixel and only around cells that
    // have blocks.
    if (border > 0) dc.FrameRect(ToCanvasRect(grid), lines, border);

    for (const CHTMLCellBox& box : cellBoxes_) {
        HtmlRect cell = OffsetRect(box.box, tx, ty);
        // Cells come row by row: once one starts below the clip, so do all after it.
        if (cell.top >= clip.bottom) break;
        if (cell.bottom <= clip.top || cell.left >= clip.right || cell.right <= clip.left) continue;
        HtmlColor fill = box.cell->bgColor;
        // A cell with no colour takes its row's; with neither, the table's fill shows through.
        if (fill == kNoColor) fill = rows[static_cast<size_t>(box.row)]->bgColor;
        if (fill != kNoColor) dc.FillRect(ToCanvasRect(cell), CanvasColorOf(fill));
        if (border > 0 && !box.cell->blocks.empty()) dc.FrameRect(ToCanvasRect(cell), lines, 1);
        DrawBlockList(dc, clip, box.cell->blocks, tx + box.origin.x, ty + box.origin.y);
    }
    if (!caption.empty()) DrawBlockList(dc, clip, caption, tx + captionOrigin_.x, ty + captionOrigin_.y);
    return next;
}

// ---- hit testing

int CHTMLTable::CellIndexAt(HtmlPoint p) const {
    for (size_t i = 0; i < cellBoxes_.size(); ++i)
        if (RectContains(cellBoxes_[i].box, p)) return static_cast<int>(i);
    return -1;
}

std::string CHTMLTable::HitTest(HtmlPoint point) const {
    // The point is made relative to the table; anything outside its width and height hits nothing.
    HtmlPoint p{point.x - position.x, point.y - position.y};
    if (p.x < 0 || p.y < 0 || p.x >= width || p.y >= height) return {};
    // A link in the caption wins over the cells.
    if (!caption.empty()) {
        std::string link = HitTestBlockList(caption, {p.x - captionOrigin_.x, p.y - captionOrigin_.y});
        if (!link.empty()) return link;
    }
    int i = CellIndexAt(p);
    if (i < 0) return {};
    const CHTMLCellBox& box = cellBoxes_[static_cast<size_t>(i)];
    // The point is passed relative to the cell's content origin, so points in the padding reach
    // the block list with small or negative offsets.
    return HitTestBlockList(box.cell->blocks, {p.x - box.origin.x, p.y - box.origin.y});
}

const CHTMLMapArea* CHTMLTable::FindMapArea(HtmlPoint point) const {
    HtmlPoint p{point.x - position.x, point.y - position.y};
    // Points outside every cell box, including those outside the table, give nullptr.
    int i = CellIndexAt(p);
    if (i < 0) return nullptr;
    const CHTMLCellBox& box = cellBoxes_[static_cast<size_t>(i)];
    for (const auto& block : box.cell->blocks)
        if (const CHTMLMapArea* area = block->FindMapArea({p.x - box.origin.x, p.y - box.origin.y})) return area;
    return nullptr;
}

bool CHTMLTable::GetMapAreaRect(const CHTMLMapArea* area, HtmlRect& rect) const {
    for (const CHTMLCellBox& box : cellBoxes_) {
        for (const auto& block : box.cell->blocks) {
            if (block->GetMapAreaRect(area, rect)) {
                // The area's rect is moved from the cell's content into the table's parent
                // coordinates.
                rect = OffsetRect(rect, position.x + box.origin.x, position.y + box.origin.y);
                return true;
            }
        }
    }
    return false;
}

// ---- metrics and controls

void CHTMLTable::RefreshMetrics(Canvas& dc) {
    for (auto& row : rows)
        for (auto& cell : row->cells)
            for (auto& block : cell->blocks) block->RefreshMetrics(dc);
    for (auto& block : caption) block->RefreshMetrics(dc);
    // Block metrics change the widths, so the grid and ranges are dropped for the next layout.
    Recalculate();
}

void CHTMLTable::Recalculate() {
    // With rangesFor_ at 0 the next ComputeColumnRanges measures again for any canvas whose
    // MetricsId is not 0.
    rangesFor_ = 0;
    gridValid_ = false;
}

void CHTMLTable::PlaceControls() {
    // Controls in every cell and in the caption are placed in turn.
    for (auto& row : rows)
        for (auto& cell : row->cells)
            for (auto& block : cell->blocks) block->PlaceControls();
    for (auto& block : caption) block->PlaceControls();
}

}  // namespace tolvar
