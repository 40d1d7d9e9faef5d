#pragma once
// A strict look at a keyed data file's bytes: the reader's own walk (WalkDataFile), then what a
// writer of the format must also get right and a reader lets pass: a note with its zero byte,
// records back to back in index order, the checksum that readers otherwise ignore, and nothing
// after it.

#include <cstdint>
#include <string>
#include <vector>

#include "file/DataFile.h"

namespace tolvar {

struct DataFileCheckResult {
    bool ok = false;
    std::string problem;       // one line saying what is wrong and where; empty when ok
    DataFileProblem detail;    // the same, as what and where
    uint32_t version = 0;
    uint32_t recordCount = 0;
    uint32_t storedChecksum = 0;
    uint32_t computedChecksum = 0;
};

DataFileCheckResult CheckDataFileBytes(const std::vector<uint8_t>& bytes);

}  // namespace tolvar
