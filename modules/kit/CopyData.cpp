/*
 * Writes saved copies, module maps and form maps as little-endian byte records, and reads them
 * back. A copy record holds the "TVCD" tag, the format number, the copy number, flags, parent
 * form, parent copy, a title and a value count, then one record per value. A value's body is text
 * with a 2-byte length for text kinds, the raw bits of a double for decimals, or an 8-byte integer
 * for every other kind. Map records start with "TVMM" or "TVFM" and carry names with 1-byte
 * lengths. Each reader builds a local result and assigns it to the caller's object only when every
 * byte was used, so a failed read leaves that object unchanged.
 */
#include "CopyData.h"

#include <cmath>

#include "FormDefs.h"
#include "engine/FormMgr.h"

namespace tolvar::kit {

namespace {

// memcpy copies the double's bit pattern into the integer without any numeric conversion, so a
// decimal written and read back is bit-for-bit equal; RealFromBits does the reverse.
uint64_t RealBits(double value) {
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

double RealFromBits(uint64_t bits) {
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Kinds are treated as one contiguous range from money to choice, and a value with a kind outside
// it makes ReadSavedCopy refuse the whole record.
bool KnownKind(int kind) { return kind >= kFieldMoney && kind <= kFieldChoice; }

}  // namespace

void WriteSavedCopyOpening(ByteWriter& out, int copyNumber, uint32_t copyFlags, int parentForm, int parentCopy,
                           std::string_view title, size_t valueCount) {
    // "TVCD", format (2), copy number (2), flags (4), parent form (2), parent copy (2), the
    // title's length (2): in one piece, then the title and the count of values.
    title = title.substr(0, 65535);
    uint8_t fixed[18] = {'T', 'V', 'C', 'D'};
    WriteLE(fixed + 4, kCopyDataFormat, 2);
    WriteLE(fixed + 6, static_cast<uint16_t>(copyNumber), 2);
    WriteLE(fixed + 8, copyFlags, 4);
    WriteLE(fixed + 12, static_cast<uint16_t>(parentForm), 2);
    WriteLE(fixed + 14, static_cast<uint16_t>(parentCopy), 2);
    WriteLE(fixed + 16, title.size(), 2);
    out.Bytes(fixed, sizeof fixed);
    out.Bytes(title);
    // The value count is cut to 16 bits as well, so it must match the number of WriteSavedValue
    // calls that follow.
    out.U16(static_cast<uint16_t>(valueCount));
}

void WriteSavedValue(ByteWriter& out, int number, int kind, uint32_t flags, int64_t number64, double real,
                     std::string_view text) {
    // Number (2), kind (1), flags (4), then the value (8) or the text's length (2): put down in
    // one piece, the text after it.
    uint8_t fixed[15];
    WriteLE(fixed, static_cast<uint16_t>(number), 2);
    fixed[2] = static_cast<uint8_t>(kind);
    WriteLE(fixed + 3, flags, 4);
    // A text value writes 9 fixed bytes and then its text. Any other value writes all 15 bytes,
    // including the 8-byte value. This is why the reader counts at least 9 bytes per value.
    if (IsTextKind(kind)) {
        text = text.substr(0, 65535);
        WriteLE(fixed + 7, text.size(), 2);
        out.Bytes(fixed, 9);
        out.Bytes(text);
    } else {
        // Only decimals use the real argument. Every other non-text kind (money, integer, date,
        // check, option, choice) shares the integer slot.
        WriteLE(fixed + 7, kind == kFieldDecimal ? RealBits(real) : static_cast<uint64_t>(number64), 8);
        out.Bytes(fixed, 15);
    }
}

std::vector<uint8_t> WriteSavedCopy(const SavedCopy& copy) {
    ByteWriter out;
    WriteSavedCopyOpening(out, copy.copyNumber, copy.copyFlags, copy.parentForm, copy.parentCopy, copy.title,
                          copy.values.size());
    for (const SavedValue& value : copy.values)
        WriteSavedValue(out, value.number, value.kind, value.flags, value.number64, value.real, value.text);
    return std::move(out.Data());
}

bool ReadSavedCopy(const uint8_t* data, size_t size, SavedCopy& copy) {
    ByteReader in(data, size);
    SavedCopy result;
    // A wrong tag or format number ends the read before any other field is taken.
    if (!in.Expect("TVCD") || in.U16() != kCopyDataFormat) return false;
    result.copyNumber = in.U16();
    result.copyFlags = in.U32();
    result.parentForm = in.U16();
    result.parentCopy = in.U16();
    result.title = in.Text16();
    int count = in.U16();
    if (!in.Ok()) return false;
    // Every value takes at least 9 bytes: a count beyond what is left is garbage.
    if (static_cast<size_t>(count) * 9 > in.Left()) return false;
    // The check above caps the reservation by what is left. For example, 20 remaining bytes allow
    // a count of at most 2.
    result.values.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        SavedValue value;
        value.number = in.U16();
        value.kind = in.U8();
        value.flags = in.U32();
        // A field number of 0 or an unknown kind refuses the record. The kind is tested before the
        // body is read, because the kind decides how long the body is.
        if (!in.Ok() || value.number == 0 || !KnownKind(value.kind)) return false;
        if (IsTextKind(value.kind)) {
            value.text = in.Text16();
        } else if (value.kind == kFieldDecimal) {
            value.real = RealFromBits(in.U64());
            // A NaN or infinite decimal refuses the record, so every decimal loaded is finite.
            if (!std::isfinite(value.real)) return false;
        } else {
            value.number64 = static_cast<int64_t>(in.U64());
        }
        if (!in.Ok()) return false;
        result.values.push_back(std::move(value));
    }
    // Leftover bytes, or a copy number of 0, also refuse the record. Only then is the caller's
    // copy replaced.
    if (!in.AtEnd() || result.copyNumber == 0) return false;
    copy = std::move(result);
    return true;
}

// Linear scan of the saved pairs. An unknown number gives the empty string.
std::string SavedModuleMap::FormName(int number) const {
    for (const auto& [formNumber, name] : forms) {
        if (formNumber == number) return name;
    }
    return {};
}

const SavedFormField* SavedFormMap::Field(int number) const {
    // Maps are written in number order, so the usual case is a direct hit.
    if (number >= 1 && static_cast<size_t>(number) <= fields.size() && fields[static_cast<size_t>(number - 1)].number == number) {
        return &fields[static_cast<size_t>(number - 1)];
    }
    // Fallback when the numbers have gaps or are out of order, so a lookup succeeds wherever the
    // entry sits.
    for (const SavedFormField& field : fields) {
        if (field.number == number) return &field;
    }
    return nullptr;
}

std::vector<uint8_t> WriteModuleMapBytes(const SavedModuleMap& map) {
    ByteWriter out;
    out.Bytes("TVMM");
    out.U16(kMapFormat);
    out.Text8(map.module);
    out.Text8(map.dataVersion);
    out.U16(static_cast<uint16_t>(map.forms.size()));
    for (const auto& [number, name] : map.forms) {
        out.U16(static_cast<uint16_t>(number));
        out.Text8(name);
    }
    return std::move(out.Data());
}

bool ReadModuleMapBytes(const std::vector<uint8_t>& bytes, SavedModuleMap& map) {
    ByteReader in(bytes);
    SavedModuleMap result;
    if (!in.Expect("TVMM") || in.U16() != kMapFormat) return false;
    result.module = in.Text8();
    result.dataVersion = in.Text8();
    int count = in.U16();
    // Each form entry takes at least 3 bytes (a 2-byte number and a 1-byte name length), which
    // bounds a believable count.
    if (!in.Ok() || static_cast<size_t>(count) * 3 > in.Left()) return false;
    for (int i = 0; i < count; ++i) {
        int number = in.U16();
        std::string name = in.Text8();
        if (!in.Ok()) return false;
        result.forms.emplace_back(number, std::move(name));
    }
    // An empty module name also refuses the map.
    if (!in.AtEnd() || result.module.empty()) return false;
    map = std::move(result);
    return true;
}

std::vector<uint8_t> WriteFormMapBytes(const SavedFormMap& map) {
    ByteWriter out;
    out.Bytes("TVFM");
    out.U16(kMapFormat);
    out.Text8(map.form);
    out.U16(static_cast<uint16_t>(map.fields.size()));
    for (const SavedFormField& field : map.fields) {
        out.U16(static_cast<uint16_t>(field.number));
        out.U8(static_cast<uint8_t>(field.kind));
        out.U16(static_cast<uint16_t>(field.index));
        out.Text8(field.name);
    }
    return std::move(out.Data());
}

bool ReadFormMapBytes(const std::vector<uint8_t>& bytes, SavedFormMap& map) {
    ByteReader in(bytes);
    SavedFormMap result;
    if (!in.Expect("TVFM") || in.U16() != kMapFormat) return false;
    result.form = in.Text8();
    int count = in.U16();
    // Each field entry takes at least 6 bytes: number 2, kind 1, index 2, name length 1.
    if (!in.Ok() || static_cast<size_t>(count) * 6 > in.Left()) return false;
    for (int i = 0; i < count; ++i) {
        SavedFormField field;
        field.number = in.U16();
        field.kind = in.U8();
        field.index = in.U16();
        field.name = in.Text8();
        if (!in.Ok()) return false;
        result.fields.push_back(std::move(field));
    }
    // A form map with no form name is refused, as are leftover bytes.
    if (!in.AtEnd() || result.form.empty()) return false;
    map = std::move(result);
    return true;
}

}  // namespace tolvar::kit
