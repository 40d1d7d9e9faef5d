// Feeds arbitrary bytes to the e-file reader ("efile open"): decipher, then expand. The expansion
// is bounded, so a hostile e-file costs at most that much memory; anything that expands is
// then read as the data file it claims to be.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "efile/EFileCoder.h"
#include "file/DataFileCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::span<const uint8_t> input(data, size);
    std::vector<uint8_t> plain;
    std::string error;
    constexpr size_t kBound = 1u << 20;
    if (tolvar::DecodeEFile(input, "tolvar2003", plain, error, kBound)) tolvar::CheckDataFileBytes(plain);
    if (plain.size() > kBound) __builtin_trap();
    // The bare expansion too, without the cipher in front.
    std::vector<uint8_t> expanded;
    tolvar::LzssExpand(input, expanded, kBound);
    if (expanded.size() > kBound) __builtin_trap();
    return 0;
}
