// The e-file's coders on a 1 MB return: LZSS then the PC1 cipher, as creating an e-file runs
// them, against the same published coders written the plain way (ReferenceCoder.h). Both give
// the same bytes (tests/efile); the goal is that ours is at least as fast.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "ReferenceCoder.h"
#include "efile/EFileCoder.h"

namespace {

// What a large return file holds: keyed records of form copies (mostly zero fields, some
// amounts and names) with their keys and index.
const std::vector<uint8_t>& OneMegabyteReturn() {
    static const std::vector<uint8_t> bytes = [] {
        std::vector<uint8_t> out;
        uint32_t seed = 12345;
        auto next = [&seed] {
            seed = seed * 1103515245u + 12345u;
            return seed >> 16;
        };
        int copy = 0;
        while (out.size() < (1u << 20)) {
            const std::string key = "FORMDATA_FEDERAL_USDW2_" + std::to_string(++copy);
            out.insert(out.end(), key.begin(), key.end());
            out.push_back(0);
            for (int field = 0; field < 120; ++field) {
                const bool used = next() % 5 == 0;
                const uint32_t value = used ? next() * 37 : 0;
                for (int b = 0; b < 8; ++b) out.push_back(static_cast<uint8_t>(b < 4 ? value >> (8 * b) : 0));
            }
            const std::string name = copy % 3 ? "Analytical Engines Ltd." : "Harbour Freight & Co.";
            out.insert(out.end(), name.begin(), name.end());
        }
        out.resize(1u << 20);
        return out;
    }();
    return bytes;
}

void BM_EFileCoders(benchmark::State& state) {
    const std::vector<uint8_t>& input = OneMegabyteReturn();
    for (auto _ : state) {
        std::vector<uint8_t> body = tolvar::LzssCompress(input);
        tolvar::Pc1Cipher("tolvar2003").Encrypt(body);
        benchmark::DoNotOptimize(body.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(input.size()));
}
BENCHMARK(BM_EFileCoders)->Unit(benchmark::kMillisecond);

void BM_EFileCodersPlain(benchmark::State& state) {
    const std::vector<uint8_t>& input = OneMegabyteReturn();
    for (auto _ : state) {
        std::vector<uint8_t> body = reference::Lzss().Compress(input);
        reference::Pc1("tolvar2003").Encrypt(body);
        benchmark::DoNotOptimize(body.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(input.size()));
}
BENCHMARK(BM_EFileCodersPlain)->Unit(benchmark::kMillisecond);

// Each coder alone, to see where the time goes.
void BM_Lzss(benchmark::State& state) {
    const std::vector<uint8_t>& input = OneMegabyteReturn();
    for (auto _ : state) benchmark::DoNotOptimize(tolvar::LzssCompress(input).data());
}
BENCHMARK(BM_Lzss)->Unit(benchmark::kMillisecond);

void BM_LzssPlain(benchmark::State& state) {
    const std::vector<uint8_t>& input = OneMegabyteReturn();
    for (auto _ : state) benchmark::DoNotOptimize(reference::Lzss().Compress(input).data());
}
BENCHMARK(BM_LzssPlain)->Unit(benchmark::kMillisecond);

void BM_Pc1(benchmark::State& state) {
    std::vector<uint8_t> body = OneMegabyteReturn();
    for (auto _ : state) {
        tolvar::Pc1Cipher("tolvar2003").Encrypt(body);
        benchmark::DoNotOptimize(body.data());
    }
}
BENCHMARK(BM_Pc1)->Unit(benchmark::kMillisecond);

void BM_Pc1Plain(benchmark::State& state) {
    std::vector<uint8_t> body = OneMegabyteReturn();
    for (auto _ : state) {
        reference::Pc1("tolvar2003").Encrypt(body);
        benchmark::DoNotOptimize(body.data());
    }
}
BENCHMARK(BM_Pc1Plain)->Unit(benchmark::kMillisecond);

}  // namespace
