#pragma once
// Shared by the data file tests. BuildRawFile is a second writer of the keyed data file layout,
// written by hand from the layout in DataFile.h and sharing no code with src/file, so that the
// tests hold the real writer against an independent one and can feed the readers files the
// real writer never makes (version 10, lower-case keys, duplicate keys, damaged fields).

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "support/TestSupport.h"

namespace tolvar::test {

struct RawRecord {
    std::string key;
    std::vector<uint8_t> bytes;
};

struct RawFile {
    uint32_t version = 20;
    std::string note;  // version 20 only
    std::vector<RawRecord> records;
};

// Where each part landed, so that a test can damage one field.
struct RawLayout {
    size_t noteLengthAt = 0;  // version 20 only
    size_t keyListAt = 0;
    size_t indexAt = 0;
    size_t recordsAt = 0;
    size_t checksumAt = 0;
};

inline void RawPut32At(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
}

inline uint32_t RawGet32At(const std::vector<uint8_t>& bytes, size_t at) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = value << 8 | bytes[at + static_cast<size_t>(i)];
    return value;
}

inline std::vector<uint8_t> BuildRawFile(const RawFile& file, RawLayout* layout = nullptr) {
    RawLayout where;
    std::vector<uint8_t> out(108, 0);
    const char* signature = "Tolvar Data File, by Harrow Brook Software,Inc.";
    std::memcpy(out.data(), signature, std::strlen(signature));
    RawPut32At(out, 100, file.version);
    RawPut32At(out, 104, static_cast<uint32_t>(file.records.size()));
    if (file.version == 20) {
        where.noteLengthAt = out.size();
        const size_t length = file.note.size() + 1;
        out.push_back(static_cast<uint8_t>(length & 0xFF));
        out.push_back(static_cast<uint8_t>(length >> 8));
        out.insert(out.end(), file.note.begin(), file.note.end());
        out.push_back(0);
    }
    where.keyListAt = out.size();
    for (const auto& record : file.records) {
        out.insert(out.end(), record.key.begin(), record.key.end());
        out.push_back(0);
    }
    out.push_back(0);
    where.indexAt = out.size();
    where.recordsAt = where.indexAt + 8 * file.records.size();
    size_t offset = where.recordsAt;
    for (const auto& record : file.records) {
        out.resize(out.size() + 8);
        RawPut32At(out, out.size() - 8, static_cast<uint32_t>(offset));
        RawPut32At(out, out.size() - 4, static_cast<uint32_t>(record.bytes.size()));
        offset += record.bytes.size();
    }
    for (const auto& record : file.records) out.insert(out.end(), record.bytes.begin(), record.bytes.end());
    where.checksumAt = out.size();
    uint32_t sum = 0;
    for (size_t at = 0; at + 4 <= where.checksumAt; at += 4) sum += RawGet32At(out, at);
    out.resize(out.size() + 4);
    RawPut32At(out, where.checksumAt, sum);
    if (layout) *layout = where;
    return out;
}

inline std::vector<uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

// tvtool reports a failure with exit code 1 and exactly one line on standard error.
inline void ExpectOneLineFailure(const ToolRun& run) {
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_FALSE(run.err.empty());
    EXPECT_TRUE(run.err.ends_with('\n')) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
}

}  // namespace tolvar::test
