#pragma once
// Attributes of a page tag as the tokenizer reads them, and the value forms that several tags
// share: colours, lengths in pixels or percent, alignment words.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tolvar {

// The attributes the engine knows, in the order of its lookup table (the first match wins).
enum class HtmlAttr : uint8_t {
    HREF, NAME, SRC, ALT, ALIGN, TEXT, BGCOLOR, LINK, BACKGROUND, COLSPAN, ROWSPAN, BORDER,
    CELLPADDING, CELLSPACING, VALIGN, WIDTH, START, VALUE, TYPE, CHECKBOX, RADIO, METHOD, ACTION,
    CHECKED, SIZE, MAXLENGTH, COLS, ROWS, MULTIPLE, SELECTED, FACE, COLOR, TRANSP, CLEAR, ISMAP,
    BORDERCOLOR, USEMAP, SHAPE, COORDS, NOHREF, HEIGHT, PLAIN, TARGET, NORESIZE, SCROLLING, HSPACE,
    LANGUAGE, FRAMEBORDER, MARGINWIDTH, MARGINHEIGHT, FORM, FIELD, COPY, INDEX, SCRIPT, CHILDFORM,
    ROCOLOR, ROLLOVER, DISABLE, FOCUS, SETFOCUS, TRANSPCOLOR, REG, DISABLED,
    Unknown  // a name not in the table: kept, never looked up
};

constexpr int kHtmlAttrCount = static_cast<int>(HtmlAttr::Unknown);

// The attribute of an upper-case name, or Unknown.
HtmlAttr LookupHtmlAttr(std::string_view upperName);
const char* HtmlAttrName(HtmlAttr attr);  // "HREF", ...; "?" for Unknown

// The largest length in pixels a page may give, either sign. No window or sheet is near it, and
// the sums layout makes of a page's lengths stay well inside int.
inline constexpr int32_t kMaxHtmlLength = 100000;

// The number of an attribute as the tokenizer keeps it: lengths and sizes (WIDTH, HEIGHT,
// BORDER, the spacings, SIZE, COLS, ROWS, MAXLENGTH, the margins) clamped to kMaxHtmlLength
// either way, so one hostile attribute cannot overflow the layout; other numbers as read.
int32_t ClampAttributeNumber(HtmlAttr code, int32_t number);

struct CHTMLAttribute {
    HtmlAttr code = HtmlAttr::Unknown;
    int32_t number = 0;  // the value read as a decimal number
    std::string text;    // the value as text
    std::string name;    // the name as written, upper-cased (for the dump of unknown names)
};

// The attributes of one tag in source order.
class CHTMLAttributeList {
public:
    const CHTMLAttribute* Find(HtmlAttr code) const;  // the first with that code, or null
    bool Has(HtmlAttr code) const { return Find(code) != nullptr; }
    // Text and number of the first attribute with the code; empty and 0 when absent.
    const std::string& Text(HtmlAttr code) const;
    int32_t Number(HtmlAttr code, int32_t absent = 0) const;

    size_t Count() const { return count_; }
    const CHTMLAttribute& At(size_t index) const { return items_[index]; }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.begin() + static_cast<std::ptrdiff_t>(count_); }

    // Clearing keeps the entries' storage for the next tag.
    void Clear() { count_ = 0; }
    CHTMLAttribute& Add() {
        if (count_ == items_.size()) items_.emplace_back();
        CHTMLAttribute& a = items_[count_++];
        a.code = HtmlAttr::Unknown;
        a.number = 0;
        a.text.clear();
        a.name.clear();
        return a;
    }

private:
    std::vector<CHTMLAttribute> items_;
    size_t count_ = 0;
};

// atol: optional spaces, an optional sign, then digits; 0 when there are none. Saturates at the
// limits of 32 bits instead of overflowing.
int32_t HtmlAtol(std::string_view text);

// Colours are Windows colour references (red in the low byte, blue in the high one) marked as
// palette-relative (bit 25), so that the drawing side can hand them on unchanged.
using HtmlColor = uint32_t;
constexpr HtmlColor kNoColor = 0xFFFFFFFF;
constexpr HtmlColor kPaletteBit = 0x02000000;
constexpr HtmlColor HtmlRgb(unsigned r, unsigned g, unsigned b) {
    return kPaletteBit | (r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16);
}
inline unsigned ColorRed(HtmlColor c) { return c & 0xFF; }
inline unsigned ColorGreen(HtmlColor c) { return (c >> 8) & 0xFF; }
inline unsigned ColorBlue(HtmlColor c) { return (c >> 16) & 0xFF; }

// A colour value: one of the sixteen names, or hexadecimal RRGGBB after an optional "#";
// kNoColor for empty text or text without a hexadecimal digit.
HtmlColor ParseHtmlColor(std::string_view text);
// The colour of an attribute, or fallback when the attribute is absent or gives no colour.
HtmlColor AttrColor(const CHTMLAttributeList& attrs, HtmlAttr code, HtmlColor fallback);

// A width or height: pixels, or a percentage of the space available.
struct HtmlLength {
    int value = 0;  // 0: not given
    bool percent = false;
    bool operator==(const HtmlLength&) const = default;
};
// Pixels, or a percentage when the text holds "%" and the value is 1 to 100.
HtmlLength AttrLength(const CHTMLAttributeList& attrs, HtmlAttr code);

// Horizontal alignment of paragraphs, cells and tables.
enum HtmlAlign : int { kAlignNone = 0, kAlignLeft = 1, kAlignCenter = 2, kAlignRight = 3 };
// "left", "center", "right" in any case; fallback for anything else.
int ParseHAlign(std::string_view text, int fallback);

enum HtmlVAlign : int { kVAlignTop = 0, kVAlignMiddle = 1, kVAlignBottom = 2 };
int ParseVAlign(std::string_view text, int fallback);

}  // namespace tolvar
