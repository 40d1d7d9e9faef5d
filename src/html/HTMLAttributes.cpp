/*
 * Maps attribute names to HtmlAttr codes and back, and reads the values of one tag's attributes.
 * It handles saturating decimal numbers, colours given by name or in hexadecimal, pixel or percent
 * lengths, and alignment words. The name table is indexed by code, and name lookup binary-searches
 * a sorted copy of it that is built on the first call. The value readers go through
 * CHTMLAttributeList::Find, so when a tag repeats an attribute, the first one in source order is
 * the one used.
 */
#include "html/HTMLAttributes.h"

#include <algorithm>
#include <array>
#include <climits>
#include <utility>

#include "platform/Text.h"

namespace tolvar {

namespace {

// Indexed by HtmlAttr value, so the order must match the enum exactly. HtmlAttrName reads it
// directly, and LookupHtmlAttr pairs entry i with code i.
constexpr const char* kAttrNames[kHtmlAttrCount] = {
    "HREF", "NAME", "SRC", "ALT", "ALIGN", "TEXT", "BGCOLOR", "LINK", "BACKGROUND", "COLSPAN", "ROWSPAN",
    "BORDER", "CELLPADDING", "CELLSPACING", "VALIGN", "WIDTH", "START", "VALUE", "TYPE", "CHECKBOX",
    "RADIO", "METHOD", "ACTION", "CHECKED", "SIZE", "MAXLENGTH", "COLS", "ROWS", "MULTIPLE", "SELECTED",
    "FACE", "COLOR", "TRANSP", "CLEAR", "ISMAP", "BORDERCOLOR", "USEMAP", "SHAPE", "COORDS", "NOHREF",
    "HEIGHT", "PLAIN", "TARGET", "NORESIZE", "SCROLLING", "HSPACE", "LANGUAGE", "FRAMEBORDER",
    "MARGINWIDTH", "MARGINHEIGHT", "FORM", "FIELD", "COPY", "INDEX", "SCRIPT", "CHILDFORM", "ROCOLOR",
    "ROLLOVER", "DISABLE", "FOCUS", "SETFOCUS", "TRANSPCOLOR", "REG", "DISABLED"};

struct NamedColor {
    const char* name;
    unsigned rgb;
};
// Each rgb is packed as 0xRRGGBB and split by shifts for HtmlRgb, which masks each byte. For
// example, OLIVE 0x808000 gives r 0x80, g 0x8080 masked to 0x80, and b 0x00.
constexpr NamedColor kColorNames[] = {
    {"BLACK", 0x000000}, {"MAROON", 0x800000}, {"GREEN", 0x008000},  {"OLIVE", 0x808000},
    {"NAVY", 0x000080},  {"PURPLE", 0x800080}, {"TEAL", 0x008080},   {"GRAY", 0x808080},
    {"SILVER", 0xC0C0C0}, {"RED", 0xFF0000},   {"LIME", 0x00FF00},   {"YELLOW", 0xFFFF00},
    {"BLUE", 0x0000FF},  {"FUCHSIA", 0xFF00FF}, {"AQUA", 0x00FFFF},  {"WHITE", 0xFFFFFF}};

// Returns -1 for any non-hex character, which ends the hex scan in ParseHtmlColor.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Text returns a reference, so the absent case needs an object that outlives the call rather than
// a temporary.
const std::string kEmpty;

}  // namespace

HtmlAttr LookupHtmlAttr(std::string_view upperName) {
    using Entry = std::pair<std::string_view, HtmlAttr>;
    // Built once, on the first call, as (name, code) pairs sorted by name so that lower_bound can
    // search them. The comparison is case-sensitive, so "href" gives Unknown.
    static const auto sorted = [] {
        std::array<Entry, kHtmlAttrCount> table{};
        for (int i = 0; i < kHtmlAttrCount; ++i) table[static_cast<size_t>(i)] = {kAttrNames[i], static_cast<HtmlAttr>(i)};
        std::sort(table.begin(), table.end());
        return table;
    }();
    auto it = std::lower_bound(sorted.begin(), sorted.end(), upperName,
                               [](const Entry& e, std::string_view n) { return e.first < n; });
    // lower_bound only finds the first name not less than the key, so an exact comparison is still
    // needed.
    return it != sorted.end() && it->first == upperName ? it->second : HtmlAttr::Unknown;
}

const char* HtmlAttrName(HtmlAttr attr) {
    int i = static_cast<int>(attr);
    // Unknown equals kHtmlAttrCount, so it fails this test and gets "?".
    return i < kHtmlAttrCount ? kAttrNames[i] : "?";
}

const CHTMLAttribute* CHTMLAttributeList::Find(HtmlAttr code) const {
    // A linear scan: with duplicate attributes, the earliest one wins.
    for (const auto& a : *this)
        if (a.code == code) return &a;
    return nullptr;
}

const std::string& CHTMLAttributeList::Text(HtmlAttr code) const {
    const CHTMLAttribute* a = Find(code);
    return a ? a->text : kEmpty;
}

int32_t CHTMLAttributeList::Number(HtmlAttr code, int32_t absent) const {
    const CHTMLAttribute* a = Find(code);
    return a ? a->number : absent;
}

// Stops at the first non-digit. "12px" gives 12, and "" or "-" gives 0.
int32_t HtmlAtol(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Capping at INT_MAX+1 keeps long digit strings from overflowing long long and still lets
        // "-2147483648" come out exactly. "99999999999" caps to 2147483648 and is then lowered to
        // INT_MAX below.
        if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative) value = -value;
    if (value > INT_MAX) value = INT_MAX;
    return static_cast<int32_t>(value);
}

// Colour names are compared against the whole text, ignoring case. Otherwise the text after the
// first '#' (or all of it) is read as hex. Only the low 24 bits are kept: "#1A2B3C" gives r 0x1A,
// g 0x2B, b 0x3C, "#FFF" gives r 0, g 0x0F, b 0xFF, and "1234567" keeps 234567. HtmlRgb always
// sets the palette bit and leaves the top byte clear, so a parsed colour never equals kNoColor.
HtmlColor ParseHtmlColor(std::string_view text) {
    if (text.empty()) return kNoColor;
    for (const auto& named : kColorNames)
        if (EqualsNoCase1252(text, named.name))
            return HtmlRgb(named.rgb >> 16, named.rgb >> 8, named.rgb);
    size_t hash = text.find('#');
    std::string_view hex = hash == std::string_view::npos ? text : text.substr(hash + 1);
    size_t i = 0;
    while (i < hex.size() && (hex[i] == ' ' || hex[i] == '\t')) ++i;
    // Read like strtoul in base 16: digits until the first other character, saturating.
    uint64_t value = 0;
    bool any = false;
    for (; i < hex.size(); ++i) {
        int d = HexDigit(hex[i]);
        if (d < 0) break;
        any = true;
        value = value * 16 + static_cast<unsigned>(d);
        // Saturating means an oversized value ends up as 0xFFFFFFFF, which is white.
        if (value > 0xFFFFFFFFu) value = 0xFFFFFFFFu;
    }
    if (!any) return kNoColor;
    return HtmlRgb(static_cast<unsigned>(value >> 16), static_cast<unsigned>(value >> 8),
                   static_cast<unsigned>(value));
}

HtmlColor AttrColor(const CHTMLAttributeList& attrs, HtmlAttr code, HtmlColor fallback) {
    const CHTMLAttribute* a = attrs.Find(code);
    if (!a) return fallback;
    HtmlColor c = ParseHtmlColor(a->text);
    // Text that is present but empty or has no hex digit also falls back.
    return c == kNoColor ? fallback : c;
}

int32_t ClampAttributeNumber(HtmlAttr code, int32_t number) {
    switch (code) {
        case HtmlAttr::WIDTH:
        case HtmlAttr::HEIGHT:
        case HtmlAttr::BORDER:
        case HtmlAttr::CELLPADDING:
        case HtmlAttr::CELLSPACING:
        case HtmlAttr::HSPACE:
        case HtmlAttr::SIZE:
        case HtmlAttr::COLS:
        case HtmlAttr::ROWS:
        case HtmlAttr::MAXLENGTH:
        case HtmlAttr::MARGINWIDTH:
        // Only these length and size codes are clamped. For example, WIDTH 5000000 becomes 100000,
        // and -5000000 becomes -100000.
        case HtmlAttr::MARGINHEIGHT: return std::clamp(number, -kMaxHtmlLength, kMaxHtmlLength);
        default: return number;
    }
}

HtmlLength AttrLength(const CHTMLAttributeList& attrs, HtmlAttr code) {
    const CHTMLAttribute* a = attrs.Find(code);
    // Absent gives {0, false}, the value meaning "not given".
    if (!a) return {};
    // The '%' may be anywhere in the text. "50%" gives {50, true}, but "150%" or "0%" gives plain
    // pixels {150, false} or {0, false}.
    if (a->text.find('%') != std::string::npos && a->number >= 1 && a->number <= 100) return {a->number, true};
    return {a->number, false};
}

// The whole text must match. Surrounding spaces or a word such as "justify" give the fallback.
int ParseHAlign(std::string_view text, int fallback) {
    if (EqualsNoCase1252(text, "left")) return kAlignLeft;
    if (EqualsNoCase1252(text, "center")) return kAlignCenter;
    if (EqualsNoCase1252(text, "right")) return kAlignRight;
    return fallback;
}

// Only "middle" is accepted here; "center" gives the fallback.
int ParseVAlign(std::string_view text, int fallback) {
    if (EqualsNoCase1252(text, "top")) return kVAlignTop;
    if (EqualsNoCase1252(text, "middle")) return kVAlignMiddle;
    if (EqualsNoCase1252(text, "bottom")) return kVAlignBottom;
    return fallback;
}

}  // namespace tolvar
