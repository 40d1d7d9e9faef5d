#include "file/DataFileCheck.h"

#include <cstdio>
#include <cstring>

#include "file/DataFile.h"

namespace tolvar {

namespace {
uint32_t Get32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

std::string At(const char* what, uint64_t offset) {
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, "%s (at byte %llu)", what, static_cast<unsigned long long>(offset));
    return buffer;
}
}  // namespace

DataFileCheckResult CheckDataFileBytes(const std::vector<uint8_t>& bytes) {
    DataFileCheckResult result;
    const size_t size = bytes.size();
    const uint8_t* data = bytes.data();
    auto fail = [&](std::string problem) {
        result.problem = std::move(problem);
        return result;
    };
    if (size < CDataFile::kHeaderBytes) return fail("file is shorter than the 108-byte header");
    if (std::memcmp(data, CDataFile::kSignature.data(), CDataFile::kSignature.size()) != 0)
        return fail("signature not recognised");
    result.version = Get32(data + 100);
    result.recordCount = Get32(data + 104);
    uint64_t pos = CDataFile::kHeaderBytes;
    if (result.version == CDataFile::kVersion) {
        if (size < pos + 2) return fail(At("header note length cut off", pos));
        uint16_t length = static_cast<uint16_t>(data[pos] | data[pos + 1] << 8);
        pos += 2;
        if (size < pos + length) return fail(At("header note cut off", pos));
        if (length > 0 && data[pos + length - 1] != 0) return fail(At("header note lacks its zero byte", pos));
        pos += length;
    } else if (result.version != CDataFile::kOldVersion) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "unknown version %u", result.version);
        return fail(buffer);
    }
    uint32_t keys = 0;
    uint64_t keyStart = pos;
    while (true) {
        if (pos >= size) return fail(At("key list runs off the end of the file", keyStart));
        uint64_t start = pos;
        while (pos < size && data[pos] != 0) ++pos;
        if (pos >= size) return fail(At("key list runs off the end of the file", start));
        uint64_t length = pos - start;
        ++pos;
        if (length == 0) break;
        if (length > CDataFile::kMaxKeyLength) return fail(At("key longer than 255 characters", start));
        ++keys;
    }
    if (keys != result.recordCount) {
        char buffer[96];
        std::snprintf(buffer, sizeof buffer, "key list has %u keys, header says %u records", keys, result.recordCount);
        return fail(buffer);
    }
    uint64_t indexStart = pos;
    uint64_t expected = indexStart + 8ull * result.recordCount;
    if (expected > size) return fail(At("index runs off the end of the file", indexStart));
    for (uint32_t i = 0; i < result.recordCount; ++i) {
        uint32_t offset = Get32(data + indexStart + 8ull * i);
        uint32_t length = Get32(data + indexStart + 8ull * i + 4);
        if (offset != expected) {
            char buffer[128];
            std::snprintf(buffer, sizeof buffer, "record %u starts at %u, expected %llu", i + 1, offset,
                          static_cast<unsigned long long>(expected));
            return fail(buffer);
        }
        if (static_cast<uint64_t>(offset) + length > size) return fail(At("record runs off the end of the file", offset));
        expected += length;
    }
    if (expected + 4 > size) return fail(At("checksum missing", expected));
    if (expected + 4 < size) return fail(At("extra bytes after the checksum", expected + 4));
    result.storedChecksum = Get32(data + expected);
    result.computedChecksum = DataFileChecksum(data, static_cast<size_t>(expected));
    if (result.storedChecksum != result.computedChecksum) {
        char buffer[96];
        std::snprintf(buffer, sizeof buffer, "checksum mismatch: stored %08X, computed %08X", result.storedChecksum,
                      result.computedChecksum);
        return fail(buffer);
    }
    result.ok = true;
    return result;
}

}  // namespace tolvar
