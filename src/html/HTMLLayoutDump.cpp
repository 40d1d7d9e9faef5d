/*
 * Turns a laid-out document into indented text, one line per block, text line, image, control,
 * table caption and table cell, with every box moved into page coordinates. DumpHTMLLayout runs a
 * LayoutDumper, which walks the document's block list depth first. Each block's position is added
 * to the origin of the list that holds it. Tables recurse into their caption and cell block lists,
 * using origins built from the table's own offsets. Each nesting level indents two more spaces,
 * and any standard exception during the walk replaces the whole result with one fixed line.
 */
#include "html/HTMLLayoutDump.h"

#include <cstdio>
#include <exception>

#include "html/HTMLLayout.h"
#include "html/HTMLTable.h"

namespace tolvar {

namespace {

std::string Num(int v) { return std::to_string(v); }

std::string Box(int x, int y, int w, int h) { return Num(x) + "," + Num(y) + " " + Num(w) + "x" + Num(h); }

// Moves a box given relative to a block by the block's page position and prints it as x,y WxH;
// left 2, top 3, right 12, bottom 8 at (100, 50) prints 102,53 10x5.
std::string BoxOf(const HtmlRect& r, HtmlPoint at) {
    return Box(r.left + at.x, r.top + at.y, r.right - r.left, r.bottom - r.top);
}

// Quotes text so it stays on one visible line. The marker tests come first, so an item marker
// always prints as its name and never reaches the escapes. A quote or backslash gets a backslash
// in front, and a byte below 32 or from 127 up prints as \x with two hex digits, so byte 9 prints
// as \x09.
std::string Shown(std::string_view text) {
    std::string out = "\"";
    for (char ch : text) {
        auto c = static_cast<unsigned char>(ch);
        if (ch == CSection::kImageMarker) out += "{img}";
        else if (ch == CSection::kControlMarker) out += "{ctl}";
        else if (c == '"' || c == '\\') (out += '\\') += ch;
        else if (c < 32 || c >= 127) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
        } else {
            out += ch;
        }
    }
    return out + "\"";
}

class LayoutDumper {
public:
    std::string Run(const CHTMLDocument& doc, HtmlPoint extent) {
        out_ += "page " + Num(extent.x) + "x" + Num(extent.y) + "\n";
        List(doc.Blocks(), {0, 0}, 1);
        // out_ is moved out, so one dumper gives its text once.
        return std::move(out_);
    }

private:
    void Line(int depth, const std::string& text) {
        // Two spaces per nesting level.
        out_.append(static_cast<size_t>(depth) * 2, ' ');
        out_ += text;
        out_ += '\n';
    }

    void List(const CBlockList& list, HtmlPoint origin, int depth) {
        for (const auto& block : list) Block(*block, origin, depth);
    }

    void Block(const CSectionBase& block, HtmlPoint o, int depth) {
        // Block positions are relative to their list's origin; at is the page position that every
        // box printed for this block is shifted by.
        HtmlPoint at{o.x + block.position.x, o.y + block.position.y};
        std::string head = std::string(block.GetClassName()) + " " + Box(at.x, at.y, block.width, block.height);
        // The CSection test comes first, so list items, which the cast at the ordered-list check
        // shows are sections, print their lines and items.
        if (auto* s = dynamic_cast<const CSection*>(&block)) {
            Section(*s, head, at, depth);
        } else if (auto* t = dynamic_cast<const CHTMLTable*>(&block)) {
            Table(*t, head, at, depth);
        } else if (auto* r = dynamic_cast<const CHorzLine*>(&block)) {
            Line(depth, head + " rule " + BoxOf(r->rule, at));
        } else {
            Line(depth, head);
        }
    }

    void Section(const CSection& s, std::string head, HtmlPoint at, int depth) {
        if (s.indent) head += " indent=" + Num(s.indent);
        if (auto* o = dynamic_cast<const COListItem*>(&s)) head += " marker=" + Shown(o->MarkerText());
        Line(depth, head);
        const std::string& text = s.Text();
        for (const CHTMLLine& l : s.Lines()) {
            std::string line = "line " + Box(at.x + l.x, at.y + l.y, l.width, l.height) + " base=" + Num(l.baseline);
            size_t from = static_cast<size_t>(l.start);
            // Clamps the line's range to the text, so a range running past the end prints only
            // what exists: with 10 characters, start 8 and length 5 give n = min(5, 10 - 8) = 2,
            // and a start of 12 gives an empty string.
            size_t n = std::min(static_cast<size_t>(l.length), text.size() - std::min(from, text.size()));
            line += " " + Shown(std::string_view(text).substr(std::min(from, text.size()), n));
            Line(depth + 1, line);
        }
        // Only indexes present in both the box list and the image list are printed.
        for (size_t i = 0; i < s.ImageBoxes().size() && i < s.Images().size(); ++i) {
            const CHTMLItemBox& item = s.ImageBoxes()[i];
            std::string line = "img " + Num(static_cast<int>(i)) + " " + BoxOf(item.box, at);
            if (item.floating) line += item.placed ? " float" : " float-unplaced";
            line += item.bitmap ? " " + item.bitmap->Name() : std::string(" missing");
            Line(depth + 1, line);
        }
        for (size_t i = 0; i < s.ControlBoxes().size(); ++i)
            Line(depth + 1, "ctl " + Num(static_cast<int>(i)) + " " + BoxOf(s.ControlBoxes()[i].box, at));
    }

    void Table(const CHTMLTable& t, std::string head, HtmlPoint at, int depth) {
        head += t.floating ? " float" : "";
        head += " cols";
        // Widths print as cols=w0,w1,...; a table without columns prints just cols.
        for (int c = 0; c < t.ColumnCount(); ++c)
            head += (c ? "," : "=") + Num(t.columnWidth[static_cast<size_t>(c)]);
        Line(depth, head);
        if (!t.caption.empty()) {
            Line(depth + 1, "caption " + Num(at.x + t.CaptionOrigin().x) + "," + Num(at.y + t.CaptionOrigin().y) +
                                " h=" + Num(t.CaptionHeight()));
            // The caption's blocks sit two levels under the table, with their list origin at the
            // table's page position plus CaptionOrigin.
            List(t.caption, {at.x + t.CaptionOrigin().x, at.y + t.CaptionOrigin().y}, depth + 2);
        }
        for (const CHTMLCellBox& c : t.CellBoxes()) {
            std::string line = "cell r" + Num(c.row) + " c" + Num(c.column);
            if (c.rowSpan > 1 || c.colSpan > 1) line += " span " + Num(c.rowSpan) + "x" + Num(c.colSpan);
            line += " " + BoxOf(c.box, at) + " content " + Num(at.x + c.origin.x) + "," + Num(at.y + c.origin.y) +
                    " " + Num(c.contentWidth) + "x" + Num(c.contentHeight);
            Line(depth + 1, line);
            // A cell's blocks are laid out from the cell's content origin, not from its box, so
            // their positions are added to at plus origin.
            List(c.cell->blocks, {at.x + c.origin.x, at.y + c.origin.y}, depth + 2);
        }
    }

    std::string out_;
};

}  // namespace

std::string DumpHTMLLayout(const CHTMLDocument& document, HtmlPoint extent) {
    // Any std::exception during the walk, not only a failed allocation, gives this fixed text.
    try {
        return LayoutDumper().Run(document, extent);
    } catch (const std::exception&) {
        return "out of memory\n";
    }
}

}  // namespace tolvar
