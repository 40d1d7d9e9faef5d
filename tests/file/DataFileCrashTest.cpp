// A save killed at any moment must leave the return on disk whole: the last finished save or
// the one that was running, never a mix and never a damaged file.

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "file/DataFile.h"
#include "file/DataFileCheck.h"
#include "support/TestSupport.h"

namespace {

using namespace tolvar;
using namespace tolvar::test;

constexpr int kRecords = 64;
constexpr uint32_t kRecordBytes = 32 * 1024;  // 2 MB in all: a save takes long enough to be hit

// Every record carries the generation of the save that wrote it, so a file holding records of
// two saves shows up.
std::vector<uint8_t> RecordFor(uint32_t generation, int index) {
    std::vector<uint8_t> bytes(kRecordBytes, static_cast<uint8_t>(generation * 31 + static_cast<uint32_t>(index)));
    for (int i = 0; i < 4; ++i) bytes[static_cast<size_t>(i)] = static_cast<uint8_t>(generation >> (8 * i));
    return bytes;
}

bool SaveGeneration(CMemDataFile& file, const std::string& path, uint32_t generation) {
    for (int i = 0; i < kRecords; ++i) {
        std::vector<uint8_t> bytes = RecordFor(generation, i);
        if (file.WriteRecord("R" + std::to_string(i), bytes.data(), kRecordBytes) != 1) return false;
    }
    return file.Save(path) == 1;
}

// The generation the file at path holds, or a failure saying what is wrong with it.
::testing::AssertionResult ReadGeneration(const std::string& path, uint32_t& generation) {
    DataFileCheckResult check = CheckDataFileBytes(ReadBytes(path));
    if (!check.ok) return ::testing::AssertionFailure() << "damaged: " << check.problem;
    CMemDataFile file;
    if (int code = file.Open(path); code != CDataFile::kOpened) return ::testing::AssertionFailure() << "Open gave " << code;
    if (file.GetRecordCount() != kRecords) return ::testing::AssertionFailure() << file.GetRecordCount() << " records";
    std::vector<uint8_t> first;
    if (!file.ReadRecordBytes("R0", first)) return ::testing::AssertionFailure() << "no R0";
    generation = static_cast<uint32_t>(first[0] | first[1] << 8 | first[2] << 16 | first[3] << 24);
    for (int i = 0; i < kRecords; ++i) {
        std::vector<uint8_t> bytes;
        if (!file.ReadRecordBytes("R" + std::to_string(i), bytes) || bytes != RecordFor(generation, i))
            return ::testing::AssertionFailure() << "record R" << i << " is not from save " << generation;
    }
    return ::testing::AssertionSuccess();
}

TEST(DataFileCrash, KilledSaveLeavesTheLastOrTheNextReturn) {
    TempDir dir;
    const std::string path = dir.File("big.ta3");
    {
        CMemDataFile file;
        ASSERT_TRUE(SaveGeneration(file, path, 0));
    }
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const uint32_t base = static_cast<uint32_t>(round + 1) * 100000;
        int done[2];
        ASSERT_EQ(::pipe(done), 0);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Saves back to back, reporting each finished one with a byte on the pipe.
            ::close(done[0]);
            CMemDataFile file;
            for (uint32_t generation = base + 1;; ++generation) {
                if (!SaveGeneration(file, path, generation)) ::_exit(3);
                if (::write(done[1], "s", 1) != 1) ::_exit(4);
            }
        }
        ::close(done[1]);
        // Wait for the first finished save, then kill a while into the following ones.
        char byte = 0;
        int status = 0;
        if (::read(done[0], &byte, 1) != 1) {
            ::waitpid(child, &status, 0);
            FAIL() << "the saving child failed before its first save: " << status;
        }
        ::usleep(static_cast<useconds_t>((round * 7 % 12) * 2500));
        ASSERT_EQ(::kill(child, SIGKILL), 0);
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child stopped by itself: " << status;
        uint32_t finished = 1;
        while (::read(done[0], &byte, 1) == 1) ++finished;
        ::close(done[0]);

        // The save after the last reported one may or may not have reached the disk.
        uint32_t generation = 0;
        ASSERT_TRUE(ReadGeneration(path, generation));
        EXPECT_TRUE(generation == base + finished || generation == base + finished + 1)
            << "file holds save " << generation - base << " after " << finished << " finished saves";
    }
}

}  // namespace
