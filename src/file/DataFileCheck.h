#pragma once
// A strict look at a keyed data file's bytes: everything a writer of the format must get
// right, including the checksum that readers otherwise ignore.

#include <cstdint>
#include <string>
#include <vector>

namespace tolvar {

struct DataFileCheckResult {
    bool ok = false;
    std::string problem;  // one line saying what is wrong and where; empty when ok
    uint32_t version = 0;
    uint32_t recordCount = 0;
    uint32_t storedChecksum = 0;
    uint32_t computedChecksum = 0;
};

DataFileCheckResult CheckDataFileBytes(const std::vector<uint8_t>& bytes);

}  // namespace tolvar
