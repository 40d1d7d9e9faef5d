#include "FormLayout.h"

#include <algorithm>
#include <cstring>

#include "engine/FormMgr.h"

namespace tolvar::kit {

namespace {

// Colours are 0x00BBGGRR.
constexpr uint32_t kBlack = 0x00000000;
constexpr uint32_t kWhite = 0x00FFFFFF;
constexpr uint32_t kBandFill = 0x00F4ECE3;   // a pale blue
constexpr uint32_t kBandPen = 0x00805A3C;    // a dark blue
constexpr uint32_t kRule = 0x00D8D8D8;       // light grey
constexpr uint32_t kHeaderText = 0x00404040;

// Alignment bytes: the drawing flags.
constexpr uint8_t kAlignLeft = 0x00;
constexpr uint8_t kAlignCentre = 0x01;
constexpr uint8_t kAlignRight = 0x02;
constexpr uint8_t kAlignMiddle = 0x04;
constexpr uint8_t kAlignWordBreak = 0x10;
constexpr uint8_t kAlignSingleLine = 0x20;

// Page geometry, 1/100 inch.
constexpr int32_t kLeft = 50;
constexpr int32_t kRight = 810;
constexpr int32_t kRowHeight = 28;
constexpr int32_t kBoxHeight = 22;
constexpr int32_t kNumberBoxLeft = 600;
constexpr int32_t kTextBoxLeft = 450;
constexpr int32_t kCheckSize = 18;
constexpr int32_t kLeaderGap = 10;   // between the dots and the box
constexpr int32_t kLeaderStop = 90;  // the dots stop this far before the leader's right end

class Record {
public:
    Record(uint8_t type, size_t size) : bytes_(size, 0) { bytes_[0] = type; }
    Record& U8(size_t at, uint8_t value) {
        bytes_[at] = value;
        return *this;
    }
    Record& U16(size_t at, uint16_t value) {
        bytes_[at] = static_cast<uint8_t>(value);
        bytes_[at + 1] = static_cast<uint8_t>(value >> 8);
        return *this;
    }
    Record& U32(size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i) bytes_[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
        return *this;
    }
    Record& I32(size_t at, int32_t value) { return U32(at, static_cast<uint32_t>(value)); }
    // A zero-terminated text in a fixed slot.
    Record& Name(size_t at, const std::string& text, size_t slot) {
        size_t n = std::min(text.size(), slot - 1);
        std::memcpy(bytes_.data() + at, text.data(), n);
        return *this;
    }
    void AppendTo(std::vector<uint8_t>& out) const { out.insert(out.end(), bytes_.begin(), bytes_.end()); }
    std::vector<uint8_t>& Bytes() { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

struct Rect {
    int32_t top, left, height, width;
};

class PageWriter {
public:
    void Page(int32_t height) {
        Record page(kLayoutPage, 26);
        page.U32(2, kLayoutFontNormal).I32(6, height).I32(10, kLayoutPageWidth).U32(14, kBlack).U32(18, kWhite).U32(22, kBandFill);
        page.AppendTo(out_);
    }

    void Text(const std::string& text, Rect r, uint32_t font, uint8_t align, int32_t leaderEnd = 0,
              uint32_t colour = kBlack, bool frame = false) {
        std::string shown = text.substr(0, static_cast<size_t>(kMaxTextLength));
        Record record(kLayoutText, 39);
        record.U8(1, frame ? 1 : 0).U32(2, font).U8(6, align);
        record.I32(7, r.top).I32(11, r.left).I32(15, r.height).I32(19, r.width).I32(23, leaderEnd);
        record.U8(27, 0).U8(28, 1).U32(29, colour).U32(33, kWhite).U16(37, static_cast<uint16_t>(shown.size()));
        record.Bytes().insert(record.Bytes().end(), shown.begin(), shown.end());
        record.AppendTo(out_);
    }

    void Field(const FieldDef& def, int number, Rect r) {
        if (def.kind == kFieldCheck || def.kind == kFieldOption) {
            Record record(kLayoutCheck, 615);
            record.U32(1, kLayoutFontNormal).U8(5, 1);
            record.I32(6, r.top).I32(10, r.left).I32(14, r.height).I32(18, r.width);
            record.U16(24, static_cast<uint16_t>(number)).U8(26, kAlignCentre | kAlignMiddle | kAlignSingleLine);
            record.Name(27, def.name, 64);
            record.U32(603, kBlack).U32(607, kWhite).U32(611, 0);
            record.AppendTo(out_);
            return;
        }
        const bool numeric = IsNumberKind(def.kind) || def.kind == kFieldDate;
        Record record(kLayoutField, 107);
        record.U8(1, def.kind == kFieldNoControl ? 0 : 1);
        record.U16(2, (def.flags & kFieldWholeDollars) ? static_cast<uint16_t>(kMoneyWholeDollars) : 0);
        record.U8(10, def.kind == kFieldDecimal ? static_cast<uint8_t>(def.places) : 0);
        record.U8(11, (numeric ? kAlignRight : kAlignLeft) | kAlignMiddle | kAlignSingleLine);
        record.U16(12, static_cast<uint16_t>(number));
        record.I32(14, r.top).I32(18, r.left).I32(22, r.height).I32(26, r.width).U8(30, 1);
        record.Name(31, def.name, 64);
        record.U32(95, kBlack).U32(99, kWhite).U32(103, 0);
        record.AppendTo(out_);
    }

    void Line(int32_t y1, int32_t x1, int32_t y2, int32_t x2, uint32_t colour) {
        Record record(kLayoutLine, 22);
        record.U32(1, colour).I32(6, y1).I32(10, x1).I32(14, y2).I32(18, x2);
        record.AppendTo(out_);
    }

    void Box(Rect r, uint32_t pen, uint32_t fill, bool filled) {
        Record record(kLayoutBox, 31);
        record.U32(1, pen).U32(5, fill).I32(9, r.top).I32(13, r.left).I32(17, r.height).I32(21, r.width);
        record.U32(25, 1).U8(29, filled ? 1 : 0).U8(30, 1);
        record.AppendTo(out_);
    }

    std::vector<uint8_t>& Out() { return out_; }

private:
    std::vector<uint8_t> out_;
};

int32_t BoxLeftOf(const FieldDef& def) {
    if (def.kind == kFieldCheck || def.kind == kFieldOption) return kNumberBoxLeft;
    if (IsTextKind(def.kind) || def.kind == kFieldChoice) return kTextBoxLeft;
    return kNumberBoxLeft;
}

std::string LabelOf(const FieldDef& def) { return def.label.empty() ? def.name : def.label; }

void PlaceField(PageWriter& page, const FieldDef& def, int number, int32_t top, int32_t left, int32_t width) {
    if (def.kind == kFieldCheck || def.kind == kFieldOption) {
        int32_t x = left + (width - kCheckSize) / 2;
        page.Field(def, number, {top + (kBoxHeight - kCheckSize) / 2, x, kCheckSize, kCheckSize});
    } else {
        page.Field(def, number, {top, left, kBoxHeight, width});
    }
}

// The rows of the page, below the title band, starting at y; answers where they end.
int32_t WriteRows(PageWriter& page, const FormDef& form, int32_t y) {
    const auto& fields = form.fields;
    size_t i = 0;
    while (i < fields.size()) {
        const FieldDef& def = fields[i];
        if (def.hidden) {
            ++i;
            continue;
        }
        if (def.count == 0) {
            int32_t boxLeft = BoxLeftOf(def);
            bool check = def.kind == kFieldCheck || def.kind == kFieldOption;
            int32_t labelLeft = check ? boxLeft + kCheckSize + 12 : kLeft;
            int32_t labelWidth = check ? kRight - labelLeft : boxLeft - kLeaderGap - kLeft;
            int32_t leader = check ? 0 : boxLeft - kLeaderGap + kLeaderStop;
            page.Text(LabelOf(def), {y + 3, labelLeft, kBoxHeight, labelWidth}, kLayoutFontNormal,
                      kAlignLeft | kAlignMiddle | kAlignSingleLine, leader);
            if (check) {
                page.Field(def, def.firstNumber, {y + 3 + (kBoxHeight - kCheckSize) / 2, boxLeft, kCheckSize, kCheckSize});
            } else {
                page.Field(def, def.firstNumber, {y + 3, boxLeft, kBoxHeight, kRight - boxLeft});
            }
            y += kRowHeight;
            page.Line(y, kLeft, y, kRight, kRule);
            ++i;
            continue;
        }
        // Consecutive indexed fields of the same count make one table.
        size_t end = i;
        while (end < fields.size() && fields[end].count == def.count && !fields[end].hidden) ++end;
        const int columns = static_cast<int>(end - i);
        const int32_t numberWidth = 40;
        const int32_t tableLeft = kLeft + numberWidth;
        const int32_t columnWidth = (kRight - tableLeft) / columns;
        const int32_t headerHeight = 44;
        y += 6;
        for (int c = 0; c < columns; ++c) {
            int32_t left = tableLeft + c * columnWidth;
            page.Text(LabelOf(fields[i + static_cast<size_t>(c)]), {y, left + 3, headerHeight, columnWidth - 6},
                      kLayoutFontSmall, kAlignCentre | kAlignWordBreak, 0, kHeaderText);
        }
        y += headerHeight;
        page.Line(y, kLeft, y, kRight, kBandPen);
        for (int element = 0; element < def.count; ++element) {
            page.Text(std::to_string(element + 1), {y + 3, kLeft, kBoxHeight, numberWidth - 8}, kLayoutFontNormal,
                      kAlignRight | kAlignMiddle | kAlignSingleLine);
            for (int c = 0; c < columns; ++c) {
                const FieldDef& column = fields[i + static_cast<size_t>(c)];
                int32_t left = tableLeft + c * columnWidth;
                PlaceField(page, column, column.firstNumber + element, y + 3, left + 4, columnWidth - 8);
            }
            y += kRowHeight;
            page.Line(y, kLeft, y, kRight, kRule);
        }
        y += 6;
        i = end;
    }
    return y;
}

size_t RecordSize(const std::vector<uint8_t>& bytes, size_t at, uint8_t type) {
    switch (type) {
        case kLayoutPage: return 26;
        case kLayoutText: {
            if (at + 39 > bytes.size()) return 39;
            return 39 + static_cast<size_t>(bytes[at + 37] | (bytes[at + 38] << 8));
        }
        case kLayoutField: return 107;
        case kLayoutLine: return 22;
        case kLayoutCheck: return 615;
        case kLayoutCheck2: return 612;
        case kLayoutList: return 354;
        case kLayoutBox: return 31;
        case kLayoutSkipped: return 358;
        default: return 0;
    }
}

int32_t I32At(const std::vector<uint8_t>& b, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | b[at + static_cast<size_t>(i)];
    return static_cast<int32_t>(v);
}

std::string NameAt(const std::vector<uint8_t>& b, size_t at, size_t slot) {
    std::string text;
    for (size_t i = 0; i < slot && b[at + i] != 0; ++i) text += static_cast<char>(b[at + i]);
    return text;
}

}  // namespace

std::vector<uint8_t> BuildFormLayout(const FormDef& form) {
    PageWriter rows;
    int32_t end = WriteRows(rows, form, 155);
    PageWriter page;
    page.Page(std::max(kLayoutMinPageHeight, end + 50));
    page.Box({40, 40, 95, kRight + 10 - 40}, kBandPen, kBandFill, true);
    page.Text(form.title, {48, 55, 40, 740}, kLayoutFontTitle, kAlignLeft | kAlignMiddle | kAlignSingleLine);
    page.Text(form.description, {90, 55, 36, 740}, kLayoutFontNormal, kAlignLeft | kAlignWordBreak);
    page.Line(145, 40, 145, kRight + 10, kBandPen);
    std::vector<uint8_t>& out = page.Out();
    out.insert(out.end(), rows.Out().begin(), rows.Out().end());
    return out;
}

bool WalkLayout(const std::vector<uint8_t>& bytes, std::vector<LayoutRecord>& records, std::string& error) {
    records.clear();
    size_t at = 0;
    while (at < bytes.size()) {
        uint8_t type = bytes[at];
        size_t size = RecordSize(bytes, at, type);
        if (size == 0) {
            error = "unknown record type " + std::to_string(type) + " at offset " + std::to_string(at);
            return false;
        }
        if (size > bytes.size() - at) {
            error = "record of type " + std::to_string(type) + " at offset " + std::to_string(at) + " needs " +
                    std::to_string(size) + " bytes, " + std::to_string(bytes.size() - at) + " are left";
            return false;
        }
        records.push_back({type, at, size});
        at += size;
    }
    return true;
}

std::string DescribeLayout(const std::vector<uint8_t>& bytes) {
    std::vector<LayoutRecord> records;
    std::string error;
    bool ok = WalkLayout(bytes, records, error);
    std::string out;
    auto rect = [&](size_t at) {
        return "top=" + std::to_string(I32At(bytes, at)) + " left=" + std::to_string(I32At(bytes, at + 4)) +
               " height=" + std::to_string(I32At(bytes, at + 8)) + " width=" + std::to_string(I32At(bytes, at + 12));
    };
    for (const LayoutRecord& r : records) {
        const size_t a = r.offset;
        switch (r.type) {
            case kLayoutPage:
                out += "page height=" + std::to_string(I32At(bytes, a + 6)) + " width=" + std::to_string(I32At(bytes, a + 10));
                break;
            case kLayoutText: {
                size_t n = r.size - 39;
                out += "text " + rect(a + 7) + " font=" + std::to_string(I32At(bytes, a + 2));
                if (int32_t leader = I32At(bytes, a + 23)) out += " leader=" + std::to_string(leader);
                out += " \"" + std::string(reinterpret_cast<const char*>(bytes.data() + a + 39), n) + "\"";
                break;
            }
            case kLayoutField:
                out += "field " + std::to_string(bytes[a + 12] | (bytes[a + 13] << 8)) + " " + NameAt(bytes, a + 31, 64) +
                       " " + rect(a + 14);
                break;
            case kLayoutLine:
                out += "line " + std::to_string(I32At(bytes, a + 10)) + "," + std::to_string(I32At(bytes, a + 6)) + " to " +
                       std::to_string(I32At(bytes, a + 18)) + "," + std::to_string(I32At(bytes, a + 14));
                break;
            case kLayoutCheck:
                out += "check " + std::to_string(bytes[a + 24] | (bytes[a + 25] << 8)) + " " + NameAt(bytes, a + 27, 64) +
                       " " + rect(a + 6);
                break;
            case kLayoutBox: out += "box " + rect(a + 9); break;
            default: out += "record type " + std::to_string(r.type) + " size " + std::to_string(r.size); break;
        }
        out += "\n";
    }
    if (!ok) out += "error: " + error + "\n";
    return out;
}

}  // namespace tolvar::kit
