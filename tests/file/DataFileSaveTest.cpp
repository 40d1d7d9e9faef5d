// What a save does around the bytes: the settings and flag that fence it off from the
// auto-save timer, the automatic backup copy, and failure.

#include <algorithm>
#include <optional>

#include <gtest/gtest.h>

#include "file/DataFile.h"
#include "file/DataFileTesting.h"
#include "platform/Settings.h"
#include "support/TestSupport.h"

namespace {

using namespace tolvar;
using namespace tolvar::test;
namespace fs = std::filesystem;

// Notes, for every settings access, the state a concurrent auto-save would see at that moment.
class WatchedSettings : public MemSettings {
public:
    // One settings read or write, with DATA/CLOSED and the auto-save flag as they stood at that
    // moment.
    struct Access {
        std::string key;
        std::optional<int> written;
        int closed;  // DATA/CLOSED just before the access, -1 when unset
        bool autoSaveAllowed;
    };
    // Points at the test's flag once SetUp runs. A null pointer is noted as false.
    const bool* autoSaveAllowed = nullptr;
    // Mutable so the const getters can log their accesses.
    mutable std::vector<Access> accesses;

    int GetInt(const std::string& section, const std::string& key, int defaultValue) const override {
        Note(section, key, std::nullopt);
        return MemSettings::GetInt(section, key, defaultValue);
    }
    std::string GetString(const std::string& section, const std::string& key,
                          const std::string& defaultValue) const override {
        Note(section, key, std::nullopt);
        return MemSettings::GetString(section, key, defaultValue);
    }
    bool Has(const std::string& section, const std::string& key) const override {
        Note(section, key, std::nullopt);
        return MemSettings::Has(section, key);
    }
    void WriteInt(const std::string& section, const std::string& key, int value) override {
        Note(section, key, value);
        MemSettings::WriteInt(section, key, value);
    }

private:
    // Reads DATA/CLOSED through the base class so noting an access never adds an access of its
    // own.
    void Note(const std::string& section, const std::string& key, std::optional<int> written) const {
        accesses.push_back({section + "/" + key, written, MemSettings::GetInt("DATA", "CLOSED", -1),
                            autoSaveAllowed && *autoSaveAllowed});
    }
};

// Puts the working folder back however the test ends.
struct WorkingFolder {
    // Saves the current folder before switching. The destructor switches back even when an
    // assertion leaves the test early.
    explicit WorkingFolder(const fs::path& path) : previous(fs::current_path()) { fs::current_path(path); }
    ~WorkingFolder() { fs::current_path(previous); }
    fs::path previous;
};

class DataFileSave : public ::testing::Test {
protected:
    // Settings and environment point at the same flag, so the save's changes to it are seen in
    // each logged access. The records are written in memory before every test.
    void SetUp() override {
        settings.autoSaveAllowed = &autoSaveAllowed;
        environment = {&settings, backupDir.string(), &autoSaveAllowed};
        file.SetEnvironment(environment);
        for (const auto& record : records)
            ASSERT_EQ(file.WriteRecord(record.key, record.bytes.data(), static_cast<uint32_t>(record.bytes.size())), 1);
    }

    void ExpectRecordsKept() {
        EXPECT_EQ(file.GetRecordCount(), static_cast<int>(records.size()));
        std::vector<uint8_t> bytes;
        for (const auto& record : records) {
            EXPECT_TRUE(file.ReadRecordBytes(record.key, bytes)) << record.key;
            EXPECT_EQ(bytes, record.bytes) << record.key;
        }
    }

    TempDir dir;
    // The backup folder lies away from the return, so a copy placed beside the return is easy to
    // tell apart.
    fs::path backupDir = dir.Path() / "backups" / "auto";
    WatchedSettings settings;
    bool autoSaveAllowed = true;
    DataFileEnvironment environment;
    CMemDataFile file;
    const std::vector<RawRecord> records{{"W2", Bytes("wages")}, {"F1040", std::vector<uint8_t>(3000, 7)}};
    const std::vector<uint8_t> expectedBytes = BuildRawFile({20, "", records});
};

TEST_F(DataFileSave, FencesOffAutoSaveUntilDoneAndKeepsRecords) {
    // Run with the flag both set and cleared: the save must restore whatever value it found.
    for (bool allowedBefore : {true, false}) {
        SCOPED_TRACE(allowedBefore ? "auto-save allowed before" : "auto-save held before");
        autoSaveAllowed = allowedBefore;
        // CLOSED is set to 1 first, so the save's own write of 0 can be found and told apart.
        settings.WriteInt("DATA", "CLOSED", 1);
        settings.accesses.clear();

        ASSERT_EQ(file.Save(dir.File("ret.ta3")), 1);
        EXPECT_EQ(ReadBytes(dir.File("ret.ta3")), expectedBytes);

        // The save marks itself running, reads the backup setting while still marked running
        // and with auto-save held off, and marks itself done last.
        const auto& accesses = settings.accesses;
        // The search for the backup setting starts at the write of 0, so a read of DATA/AUTOBACKUP
        // before it would not count.
        auto running = std::find_if(accesses.begin(), accesses.end(),
                                    [](const auto& a) { return a.key == "DATA/CLOSED" && a.written == 0; });
        ASSERT_NE(running, accesses.end());
        auto backupRead = std::find_if(running, accesses.end(), [](const auto& a) { return a.key == "DATA/AUTOBACKUP"; });
        ASSERT_NE(backupRead, accesses.end());
        EXPECT_EQ(backupRead->closed, 0);
        EXPECT_FALSE(backupRead->autoSaveAllowed);
        // The last settings access of the save must be writing CLOSED back to 1.
        EXPECT_EQ(accesses.back().key, "DATA/CLOSED");
        EXPECT_EQ(accesses.back().written, 1);
        EXPECT_EQ(settings.GetInt("DATA", "CLOSED", -1), 1);
        EXPECT_EQ(autoSaveAllowed, allowedBefore);

        // After Save the file is closed, but the records stay in memory.
        EXPECT_FALSE(file.IsOpen());
        ExpectRecordsKept();
    }
}

struct BackupCase {
    const char* name;
    std::optional<int> autoBackup;  // DATA/AUTOBACKUP, unset when empty
    bool relativeTarget;
    bool withTarget;  // Save(target) rather than Save()
    bool expectBackup;
};

TEST_F(DataFileSave, AutoBackupCopiesTheSavedFile) {
    const BackupCase cases[] = {
        {"backup setting unset", std::nullopt, false, true, true},
        {"backup on", 1, false, true, true},
        {"backup off", 0, false, true, false},
        {"target in the working folder", std::nullopt, true, true, true},
        {"save without a target", 1, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the backup folder, any copy beside the return, and the setting, so each case
        // starts from the same state.
        fs::remove_all(backupDir);
        fs::remove(dir.File("ret.ta3.bk3"));
        settings.Delete("DATA", "AUTOBACKUP");
        if (c.autoBackup) settings.WriteInt("DATA", "AUTOBACKUP", *c.autoBackup);
        // Held in an optional so it can be reset before the absolute-path checks below. A relative
        // target resolves against this folder.
        std::optional<WorkingFolder> inDir(dir.Path());
        const std::string target = c.relativeTarget ? "ret.ta3" : dir.File("ret.ta3");
        WriteBytes(target, BuildRawFile({10, "", {{"OLD", Bytes("old")}}}));

        CMemDataFile opened;
        opened.SetEnvironment(environment);
        ASSERT_EQ(opened.Open(target), CDataFile::kOpened);
        ASSERT_EQ(opened.WriteRecord("new", "n", 1), 1);
        // The last case saves with no target and expects no backup, even with the setting on.
        ASSERT_EQ(c.withTarget ? opened.Save(target) : opened.Save(), 1);
        inDir.reset();

        const std::vector<uint8_t> saved = ReadBytes(dir.File("ret.ta3"));
        // The saved file has both records, keys upper-cased, with the new one after the old.
        EXPECT_EQ(saved, BuildRawFile({20, "", {{"OLD", Bytes("old")}, {"NEW", Bytes("n")}}}));
        const fs::path backup = backupDir / "ret.ta3.bk3";
        EXPECT_EQ(fs::exists(backup), c.expectBackup);
        if (c.expectBackup) {
            EXPECT_EQ(ReadBytes(backup.string()), saved);
        }
        // No case may put its copy beside the return.
        EXPECT_FALSE(fs::exists(dir.File("ret.ta3.bk3"))) << "backup went beside the return";
    }
}

TEST_F(DataFileSave, SaveUnderNameDifferingInCaseMakesANewFile) {
    const std::vector<uint8_t> original = BuildRawFile({20, "", {{"A", Bytes("a")}}});
    WriteBytes(dir.File("return.ta3"), original);
    CMemDataFile opened;
    ASSERT_EQ(opened.Open(dir.File("return.ta3")), CDataFile::kOpened);
    ASSERT_EQ(opened.WriteRecord("B", "b", 1), 1);
    // Saving under a name that differs only in case must give a second file and leave the opened
    // one as it was.
    ASSERT_EQ(opened.Save(dir.File("RETURN.ta3")), 1);
    EXPECT_EQ(ReadBytes(dir.File("return.ta3")), original);
    EXPECT_EQ(ReadBytes(dir.File("RETURN.ta3")), BuildRawFile({20, "", {{"A", Bytes("a")}, {"B", Bytes("b")}}}));
}

TEST_F(DataFileSave, FailedSaveKeepsRecordsAndThePreviousFile) {
    ASSERT_EQ(file.Save(dir.File("ret.ta3")), 1);
    settings.WriteInt("DATA", "CLOSED", 1);
    autoSaveAllowed = true;

    const std::string unwritable = dir.File("no such folder/ret.ta3");
    // A folder that does not exist makes the save return 0 and create nothing.
    EXPECT_EQ(file.Save(unwritable), 0);
    EXPECT_FALSE(fs::exists(unwritable));
    // CLOSED stays 0 after a failure, and the flag is back to true.
    EXPECT_EQ(settings.GetInt("DATA", "CLOSED", -1), 0) << "a failed save must not pass for a finished one";
    EXPECT_TRUE(autoSaveAllowed);
    EXPECT_EQ(ReadBytes(dir.File("ret.ta3")), expectedBytes);
    ExpectRecordsKept();

    // The records kept in memory save whole once a writable path is given.
    ASSERT_EQ(file.Save(dir.File("again.ta3")), 1);
    EXPECT_EQ(ReadBytes(dir.File("again.ta3")), expectedBytes);
}

}  // namespace
