#pragma once
// A form page layout as the forms view reads it: the module data file holds, under the form's
// name, a flat run of drawing records (page settings, texts, fields, lines, boxes, check
// marks) in page units of 1/100 inch. The builder of the module data is the only writer; the
// format is documented in modules/kit/FORMAT.md:
//
//   each record starts with its type byte; sizes: 0 page settings 26, 1 text 39 + n (n the
//   16-bit value at 37, at most 2047), 2 field 107, 4 line 22, 8 check field 615, 16 second
//   check-style field 612, 32 list field 354, 64 box 31, 128 not drawn 358.
//
// Reading keeps every whole record before the first damaged one (an unknown type byte, a
// record running past the end, a text longer than a text may be) and says what stopped it.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/FormMgr.h"

namespace tolvar {

enum FormRecordType : uint8_t {
    kFormRecordPage = 0,
    kFormRecordText = 1,
    kFormRecordField = 2,
    kFormRecordLine = 4,
    kFormRecordCheck = 8,
    kFormRecordCheck2 = 16,
    kFormRecordList = 32,
    kFormRecordBox = 64,
    kFormRecordSkipped = 128,
};

constexpr size_t kFormTextMaxLength = 2047;

// Alignment bytes: the drawing flags of the layout.
constexpr uint8_t kFormAlignCentre = 0x01;
constexpr uint8_t kFormAlignRight = 0x02;
constexpr uint8_t kFormAlignMiddle = 0x04;
constexpr uint8_t kFormAlignBottom = 0x08;
constexpr uint8_t kFormAlignWordBreak = 0x10;
constexpr uint8_t kFormAlignSingleLine = 0x20;

// Colours are 0x00BBGGRR.
struct FormPageRect {
    int32_t top = 0;
    int32_t left = 0;
    int32_t height = 0;
    int32_t width = 0;
    int64_t Bottom() const { return int64_t{top} + height; }
    int64_t Right() const { return int64_t{left} + width; }
};

struct FormPageSettings {
    bool present = false;
    uint32_t font = 1;
    int32_t height = 1100;
    int32_t width = 850;
    uint32_t textColour = 0x000000;
    uint32_t backColour = 0xFFFFFF;
    uint32_t secondColour = 0;
};

// One drawing record, read. Only the members of its type mean anything.
struct FormPageItem {
    uint8_t type = 0;
    bool visible = true;
    bool frame = false;
    bool opaque = false;   // text: fill the background
    bool filled = false;   // box
    uint32_t font = 1;
    uint8_t align = 0;
    FormPageRect rect;
    int32_t leaderEnd = 0;     // text: right end of the dot leader, 0 for none
    uint32_t textColour = 0;   // line and box: the pen
    uint32_t backColour = 0xFFFFFF;  // box: the fill
    int32_t penWidth = 1;
    std::string text;          // text: its text; check field: its label
    uint16_t moneyFlags = 0;   // field: money display flags
    int places = 0;            // field: decimal places
    int fieldNumber = 0;       // fields of every kind
    std::string fieldName;
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // line
    Field* field = nullptr;    // linked to the copy's field object

    bool IsField() const {
        return type == kFormRecordField || type == kFormRecordCheck || type == kFormRecordCheck2 ||
               type == kFormRecordList;
    }
    bool IsCheck() const { return type == kFormRecordCheck || type == kFormRecordCheck2; }
};

class CFormPage {
public:
    // Reads the records; true when the whole layout was read. Reading again starts over.
    bool Read(const uint8_t* data, size_t size);
    bool Read(const std::vector<uint8_t>& bytes) { return Read(bytes.data(), bytes.size()); }

    // Links each field record to the copy's field of its number; a record whose name does not
    // match the field of that number is linked by name instead, else left unlinked (drawn
    // empty, never edited). Null unlinks everything.
    void Link(FormCopy* copy);

    const FormPageSettings& Settings() const { return settings_; }
    const std::vector<FormPageItem>& Items() const { return items_; }
    std::vector<FormPageItem>& Items() { return items_; }
    const std::string& Error() const { return error_; }  // empty when the whole layout was read
    bool Empty() const { return items_.empty() && !settings_.present; }

    // The visible, linked field record of a field number; -1 when the page has none.
    int FindField(int fieldNumber) const;
    // The visible, linked field numbers of the page in ascending order.
    const std::vector<int>& FieldNumbers() const { return numbers_; }
    // The top of the record named "Exit", where the go-back button goes; -1 without one.
    int32_t ExitTop() const { return exitTop_; }

private:
    void Index();

    FormPageSettings settings_;
    std::vector<FormPageItem> items_;
    std::vector<int> numbers_;
    std::vector<std::pair<int, int>> byNumber_;  // field number, item index; sorted
    std::string error_;
    int32_t exitTop_ = -1;
};

}  // namespace tolvar
