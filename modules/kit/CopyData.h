#pragma once
// The bytes of saved copies and of the module and form maps beside them (layout in FORMAT.md).
// Reading never trusts a size: every read is checked against what is left, and a record that
// does not add up is refused whole.

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/LittleEndian.h"

namespace tolvar::kit {

class ByteWriter {
public:
    ByteWriter() = default;
    // Writes into the room of bytes, emptied first.
    explicit ByteWriter(std::vector<uint8_t> room) : bytes_(std::move(room)) { bytes_.clear(); }

    void U8(uint8_t value) { bytes_.push_back(value); }
    void U16(uint16_t value) { AppendLE16(bytes_, value); }
    void U32(uint32_t value) { AppendLE32(bytes_, value); }
    void I32(int32_t value) { U32(static_cast<uint32_t>(value)); }
    void U64(uint64_t value) { AppendLE(bytes_, value, 8); }
    void Bytes(std::string_view text) { bytes_.insert(bytes_.end(), text.begin(), text.end()); }
    void Bytes(const uint8_t* bytes, size_t count) { bytes_.insert(bytes_.end(), bytes, bytes + count); }
    void Zeros(size_t count) { bytes_.insert(bytes_.end(), count, 0); }
    // Text with a 1-byte length; longer text is cut (names never come near it).
    void Text8(std::string_view text) {
        text = text.substr(0, 255);
        U8(static_cast<uint8_t>(text.size()));
        Bytes(text);
    }
    void Text16(std::string_view text) {
        text = text.substr(0, 65535);
        U16(static_cast<uint16_t>(text.size()));
        Bytes(text);
    }
    // Writes over the two bytes at offset at (a count known only once what it counts is down).
    void PutU16(size_t at, uint16_t value) { WriteLE(&bytes_[at], value, 2); }
    size_t Size() const { return bytes_.size(); }
    std::vector<uint8_t>& Data() { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

class ByteReader {
public:
    ByteReader(const uint8_t* data, size_t size) : data_(data), size_(data ? size : 0) {}
    explicit ByteReader(const std::vector<uint8_t>& bytes) : ByteReader(bytes.data(), bytes.size()) {}

    bool Ok() const { return ok_; }
    bool AtEnd() const { return ok_ && pos_ == size_; }
    size_t Left() const { return size_ - pos_; }

    uint8_t U8() {
        if (!Need(1)) return 0;
        return data_[pos_++];
    }
    uint16_t U16() { return static_cast<uint16_t>(Number(2)); }
    uint32_t U32() { return static_cast<uint32_t>(Number(4)); }
    uint64_t U64() { return Number(8); }
    std::string Bytes(size_t count) {
        if (!Need(count)) return {};
        std::string text(reinterpret_cast<const char*>(data_ + pos_), count);
        pos_ += count;
        return text;
    }
    std::string Text8() { return Bytes(U8()); }
    std::string Text16() { return Bytes(U16()); }
    bool Expect(std::string_view magic) { return Bytes(magic.size()) == magic && ok_; }

private:
    uint64_t Number(int bytes) {
        if (!Need(static_cast<size_t>(bytes))) return 0;
        const uint64_t value = ReadLE(data_ + pos_, bytes);
        pos_ += static_cast<size_t>(bytes);
        return value;
    }
    bool Need(size_t count) {
        if (!ok_ || count > size_ - pos_) {
            ok_ = false;
            return false;
        }
        return true;
    }
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
    bool ok_ = true;
};

// One saved field value, as the bytes hold it.
struct SavedValue {
    int number = 0;
    int kind = 0;
    uint32_t flags = 0;
    int64_t number64 = 0;  // money, integer, date, option, check, choice
    double real = 0;       // decimal
    std::string text;      // text-like kinds
};

struct SavedCopy {
    int copyNumber = 0;
    uint32_t copyFlags = 0;
    int parentForm = 0;
    int parentCopy = 0;
    std::string title;
    std::vector<SavedValue> values;
};

constexpr uint16_t kCopyDataFormat = 1;
constexpr uint16_t kMapFormat = 1;

std::vector<uint8_t> WriteSavedCopy(const SavedCopy& copy);
// The pieces of a copy record, for a writer that has no SavedCopy: the opening, up to and with
// the count of values, then each value.
void WriteSavedCopyOpening(ByteWriter& out, int copyNumber, uint32_t copyFlags, int parentForm, int parentCopy,
                           std::string_view title, size_t valueCount);
void WriteSavedValue(ByteWriter& out, int number, int kind, uint32_t flags, int64_t number64, double real,
                     std::string_view text);
// False when the bytes are not a whole, well-formed copy record (kinds are checked by callers).
bool ReadSavedCopy(const uint8_t* data, size_t size, SavedCopy& copy);

struct SavedModuleMap {
    std::string module;
    std::string dataVersion;
    std::vector<std::pair<int, std::string>> forms;  // number, name

    std::string FormName(int number) const;  // "" when unknown
};

struct SavedFormField {
    int number = 0;
    int kind = 0;
    int index = 0;
    std::string name;
};

struct SavedFormMap {
    std::string form;
    std::vector<SavedFormField> fields;

    const SavedFormField* Field(int number) const;
};

std::vector<uint8_t> WriteModuleMapBytes(const SavedModuleMap& map);
bool ReadModuleMapBytes(const std::vector<uint8_t>& bytes, SavedModuleMap& map);
std::vector<uint8_t> WriteFormMapBytes(const SavedFormMap& map);
bool ReadFormMapBytes(const std::vector<uint8_t>& bytes, SavedFormMap& map);

}  // namespace tolvar::kit
