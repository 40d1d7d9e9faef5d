// Keyed data files at the size of a large return: 2,000 records, 4 MB in all.
// Goals: open under 5 ms, save under 10 ms. A save ends in fsync of the file and its folder,
// so it is measured on the disk under the temporary folder and on tmpfs (/dev/shm), where
// fsync costs nothing; the difference is the disk's share.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "file/DataFile.h"

namespace {

using tolvar::CDataFile;
using tolvar::CMemDataFile;
namespace fs = std::filesystem;

constexpr int kRecords = 2000;
constexpr size_t kTotalBytes = 4 * 1024 * 1024;

// A folder for the benchmark's files, removed at exit.
class BenchDir {
public:
    explicit BenchDir(const fs::path& parent) {
        std::string pattern = (parent / "tolvar-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data())) path_ = pattern;
    }
    ~BenchDir() {
        std::error_code ec;
        if (!path_.empty()) fs::remove_all(path_, ec);
    }
    std::string File(const std::string& name) const { return (path_ / name).string(); }
    bool Ok() const { return !path_.empty(); }

private:
    fs::path path_;
};

BenchDir& DiskDir() {
    static BenchDir dir(fs::temp_directory_path());
    return dir;
}

BenchDir& ShmDir() {
    static BenchDir dir("/dev/shm");
    return dir;
}

std::string KeyOf(int i) {
    // Keys shaped like the program's: form, copy, line.
    return "F" + std::to_string(1040 + i % 37) + "." + std::to_string(i / 37) + ".L" + std::to_string(i);
}

// Record sizes vary around the mean so the return totals exactly 4 MB.
void FillReturn(CMemDataFile& file) {
    size_t left = kTotalBytes;
    for (int i = 0; i < kRecords; ++i) {
        size_t size = i == kRecords - 1 ? left : kTotalBytes / kRecords / 2 + (static_cast<size_t>(i) * 7919) % (kTotalBytes / kRecords);
        size = std::min(size, left);
        left -= size;
        std::vector<uint8_t> bytes(size, static_cast<uint8_t>(i));
        file.WriteRecord(KeyOf(i), bytes.data(), static_cast<uint32_t>(bytes.size()));
    }
}

const std::string& ReturnOnDisk() {
    static const std::string path = [] {
        std::string p = DiskDir().File("large.ta3");
        CMemDataFile file;
        FillReturn(file);
        file.Save(p);
        return p;
    }();
    return path;
}

void BM_Open(benchmark::State& state) {
    const std::string& path = ReturnOnDisk();
    for (auto _ : state) {
        CMemDataFile file;
        if (file.Open(path) != CDataFile::kOpened) state.SkipWithError("open failed");
        benchmark::DoNotOptimize(file.GetRecordCount());
        file.Close(true);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kTotalBytes));
}
BENCHMARK(BM_Open)->Unit(benchmark::kMillisecond);

// The file-backed reader only reads the key list and index.
void BM_OpenIndexOnly(benchmark::State& state) {
    const std::string& path = ReturnOnDisk();
    for (auto _ : state) {
        CDataFile file;
        if (file.Open(path) != CDataFile::kOpened) state.SkipWithError("open failed");
        benchmark::DoNotOptimize(file.GetRecordCount());
        file.Close(true);
    }
}
BENCHMARK(BM_OpenIndexOnly)->Unit(benchmark::kMillisecond);

void BM_Save(benchmark::State& state, BenchDir& (*dir)()) {
    if (!dir().Ok()) {
        state.SkipWithError("no folder");
        return;
    }
    CMemDataFile file;
    FillReturn(file);
    const std::string path = dir().File("saved.ta3");
    for (auto _ : state) {
        if (file.Save(path) != 1) state.SkipWithError("save failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kTotalBytes));
}
BENCHMARK_CAPTURE(BM_Save, disk, &DiskDir)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Save, tmpfs, &ShmDir)->Unit(benchmark::kMillisecond)->UseRealTime();

// The in-memory part of a save: building the file's bytes.
void BM_Serialize(benchmark::State& state) {
    CMemDataFile file;
    FillReturn(file);
    for (auto _ : state) benchmark::DoNotOptimize(file.Serialize());
}
BENCHMARK(BM_Serialize)->Unit(benchmark::kMillisecond);

// Lookups by key as callers write them (lower case), cycling through every record.
class Lookups : public benchmark::Fixture {
public:
    void SetUp(benchmark::State&) override {
        if (file.GetRecordCount() == kRecords) return;
        file.Open(ReturnOnDisk());
        for (int i = 0; i < kRecords; ++i) {
            std::string key = KeyOf(i);
            key[0] = 'f';
            keys.push_back(key);
        }
        buffer.resize(kTotalBytes);
    }
    CMemDataFile file;
    std::vector<std::string> keys;
    std::vector<uint8_t> buffer;
};

BENCHMARK_F(Lookups, HasRecord)(benchmark::State& state) {
    size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(file.HasRecord(keys[i++ % keys.size()]));
}

BENCHMARK_F(Lookups, GetRecordSize)(benchmark::State& state) {
    size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(file.GetRecordSize(keys[i++ % keys.size()]));
}

BENCHMARK_F(Lookups, ReadRecord)(benchmark::State& state) {
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(file.ReadRecord(keys[i++ % keys.size()], buffer.data()));
        benchmark::ClobberMemory();
    }
}

BENCHMARK_F(Lookups, HasRecordMissing)(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(file.HasRecord("f1040.99.missing"));
}

}  // namespace
