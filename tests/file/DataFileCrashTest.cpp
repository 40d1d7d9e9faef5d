// A save killed at any moment must leave the return on disk whole: the last finished save or
// the one that was running, never a mix and never a damaged file.

#include <csignal>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "file/DataFile.h"
#include "file/DataFileCheck.h"
#include "platform/PosixFile.h"
#include "support/TestSupport.h"

namespace {

using namespace tolvar;
using namespace tolvar::test;

constexpr int kRecords = 64;
constexpr uint32_t kRecordBytes = 32 * 1024;  // 2 MB in all: a save takes long enough to be hit
uint32_t g_recordBytes = kRecordBytes;  // smaller where the kill is aimed, not timed

// Every record carries the generation of the save that wrote it, so a file holding records of
// two saves shows up.
std::vector<uint8_t> RecordFor(uint32_t generation, int index) {
    std::vector<uint8_t> bytes(g_recordBytes, static_cast<uint8_t>(generation * 31 + static_cast<uint32_t>(index)));
    for (int i = 0; i < 4; ++i) bytes[static_cast<size_t>(i)] = static_cast<uint8_t>(generation >> (8 * i));
    return bytes;
}

bool SaveGeneration(CMemDataFile& file, const std::string& path, uint32_t generation) {
    for (int i = 0; i < kRecords; ++i) {
        std::vector<uint8_t> bytes = RecordFor(generation, i);
        if (file.WriteRecord("R" + std::to_string(i), bytes.data(), g_recordBytes) != 1) return false;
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

// A kill at each step of the replace, the named temporary file's short life included: the file
// is the last save or the one that was running, and the next save leaves nothing beside it.
int g_killAtStep = -1;
int g_killAtSave = 0;
int g_stepsSeen = 0;

void KillAtStep(ReplaceStep step) {
    if (static_cast<int>(step) == g_killAtStep && ++g_stepsSeen == g_killAtSave) ::raise(SIGKILL);
}

TEST(DataFileCrash, KilledAtEveryStepOfTheReplaceLeavesAWholeFileAndNoLeftovers) {
    TempDir dir;
    const std::string path = dir.File("steps.ta3");
    g_recordBytes = 64;
    constexpr int kSteps = static_cast<int>(ReplaceStep::FolderFlushed) + 1;
    constexpr int kKills = 100;
    uint32_t generation = 1;
    {
        CMemDataFile file;
        ASSERT_TRUE(SaveGeneration(file, path, generation));
    }
    for (int round = 0; round < kKills; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const int step = round % kSteps;
        const int atSave = 1 + (round / kSteps) % 2;
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            g_killAtStep = step;
            g_killAtSave = atSave;
            SetReplaceStepHook(KillAtStep);
            CMemDataFile file;
            for (uint32_t next = generation + 1;; ++next)
                if (!SaveGeneration(file, path, next)) ::_exit(3);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child ended by itself: " << status;

        // Killed in its atSave-th save: before the rename the file is the save before it.
        const uint32_t before = generation + static_cast<uint32_t>(atSave) - 1;
        const bool renamed = step >= static_cast<int>(ReplaceStep::Renamed);
        uint32_t found = 0;
        ASSERT_TRUE(ReadGeneration(path, found));
        EXPECT_EQ(found, renamed ? before + 1 : before) << "step " << step;

        // The next save clears what the kill left.
        generation = found + 1;
        CMemDataFile file;
        ASSERT_TRUE(SaveGeneration(file, path, generation));
        std::vector<std::string> leftovers;
        for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
            if (entry.path().filename() != "steps.ta3") leftovers.push_back(entry.path().filename().string());
        EXPECT_TRUE(leftovers.empty()) << "step " << step << ": " << leftovers.front();
    }
    g_recordBytes = kRecordBytes;
}

}  // namespace
