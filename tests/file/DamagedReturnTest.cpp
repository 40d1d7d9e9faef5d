// No return is lost to damage: a return whose file is damaged, or whose module refuses a
// record, is never saved smaller over itself; the user is told what could not be read and
// where, and is offered the auto-backup copy.

#include <sys/file.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <functional>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ReturnFixture.h"
#include "file/DataFileCheck.h"
#include "file/ReturnRecords.h"
#include "platform/FileLock.h"
#include "platform/PosixFile.h"

namespace tolvar::test {
namespace {

using ::testing::HasSubstr;
namespace fs = std::filesystem;

// Checks that a return is never lost when its file is damaged. A part that cannot be read opens as
// an untitled, modified return, and the damaged file stays byte for byte. A container that
// disagrees with itself is refused with its reason and a byte offset, and the auto-backup copy is
// offered; Yes opens the copy and keeps the damaged file as ".damaged". Each test first makes a
// file with Saved, changes its bytes with ReadBytes and WriteBytes, and then opens it. Any reply
// the ScriptedUi must give is queued before the call that asks for it.
class DamagedReturn : public ReturnDocTest {
protected:
    // A filled return saved under name; its copy in the data folder's Auto-Backup is removed
    // unless asked for.
    std::string Saved(const std::string& name, bool keepAutoBackup = false) {
        // A fresh document comes first, so FillReturn fills an empty return and not whatever an
        // earlier case left open.
        EXPECT_TRUE(doc_->OnNewDocument());
        FillReturn();
        // ReplaceWage later finds this field in the saved bytes by this exact value, so the wage
        // must be set before the save.
        FieldAt(Federal(), "USDW2", 1, "WAGES")->SetAmount(kWages);
        const std::string path = File(name);
        SaveAs(path);
        std::error_code ec;
        // With no copy in Auto-Backup, the open must report "No auto-backup copy". The error_code
        // overload makes a copy that is already missing a no-op instead of an exception.
        if (!keepAutoBackup) fs::remove(AutoBackupOf(path), ec);
        // Starting a new document closes the saved return, so the test's own open starts from
        // nothing. The lock test shows this also lets go of the return's lock file.
        EXPECT_TRUE(doc_->OnNewDocument());
        // A fresh ScriptedUi drops the messages and replies from the save, because the tests count
        // Messages() exactly.
        ui_ = ScriptedUi();
        return path;
    }

    std::string AutoBackupOf(const std::string& path) const {
        // Only the file name is kept, so "Both.ta3" in any folder maps to
        // "<data>/Auto-Backup/Both.ta3.bk3".
        return (data_.Path() / "Auto-Backup" / (fs::path(path).filename().string() + ".bk3")).string();
    }

    // Where a record's bytes lie in a saved file.
    static DataFileRecord RecordIn(const std::string& path, const std::string& key) {
        // Opens the saved file read-only with CDataFile and returns the first record whose key
        // matches.
        CDataFile file;
        EXPECT_EQ(file.Open(path), CDataFile::kOpened);
        for (const DataFileRecord& record : file.Records())
            if (record.key == key) return record;
        // A missing key is a non-fatal failure. The default-constructed record returned lets the
        // case run on to its other checks.
        ADD_FAILURE() << "no record " << key;
        return {};
    }

    static constexpr Money kWages = 5000017;
};

// The W-2 wage of 50,000.17 as the copy stores it, 8 bytes little-endian, turned into value.
void ReplaceWage(std::vector<uint8_t>& bytes, const DataFileRecord& record, int64_t from, int64_t to) {
    // Slides an 8-byte window one byte at a time across the record. The bound keeps every read
    // inside it: a record of 20 bytes at offset 100 is tried at starts 100 through 112.
    for (size_t at = record.offset; at + 8 <= record.offset + record.size; ++at) {
        int64_t value = 0;
        std::memcpy(&value, &bytes[at], 8);
        // memcpy reads the 8 bytes at any alignment. Only the first window equal to `from` is
        // overwritten, and then the function returns.
        if (value != from) continue;
        std::memcpy(&bytes[at], &to, 8);
        return;
    }
    // Reached only when no window in the record held `from`.
    ADD_FAILURE() << "the wage is not in the record";
}

// Each case damages only the W-2 record and opens with recovery. It checks for a single message, a
// return that is untitled, modified and partly read, and that saving it goes to a new name while
// the damaged file keeps its bytes.
TEST_F(DamagedReturn, APartThatCannotBeReadIsToldAndTheFileSurvivesTheNextSave) {
    const struct {
        const char* name;
        std::function<void(std::vector<uint8_t>&, const DataFileRecord&)> damage;
        const char* says;    // in the message
        const char* record;  // what could not be read, in the message
        bool stateRead;      // the state's records lie before the damage
    } cases[] = {
        {"one byte cut from the W-2",
         [](std::vector<uint8_t>& b, const DataFileRecord& r) {
             // Erasing the byte at the record's midpoint shifts every later byte back by one. For
             // a record at 400 of size 60, byte 430 goes.
             b.erase(b.begin() + static_cast<std::ptrdiff_t>(r.offset + r.size / 2));
         },
         "the checksum is missing", "FORMDATA_FEDERAL_", false},
        {"a negative wage", [](std::vector<uint8_t>& b, const DataFileRecord& r) { ReplaceWage(b, r, kWages, -kWages); },
         "field WAGES holds -50,000.17, outside its limits", "FORMDATA_FEDERAL_USDW2_1", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The case name becomes the file name, so the cases never share a file.
        const std::string path = Saved(std::string(c.name) + ".ta3");
        std::vector<uint8_t> bytes = ReadBytes(path);
        // The record is located in the still-undamaged file on disk before the damaged bytes are
        // written over it.
        c.damage(bytes, RecordIn(path, "FORMDATA_FEDERAL_USDW2_1"));
        WriteBytes(path, bytes);

        // The open succeeds even though part of the return was unreadable.
        EXPECT_TRUE(doc_->OpenWithRecovery(path));
        // Exactly one message is expected, since no backup exists to be offered as a second
        // question.
        ASSERT_EQ(ui_.Messages().size(), 1u);
        const std::string message = ui_.Messages()[0];
        EXPECT_THAT(message, HasSubstr("Part of the return \"" + path + "\" could not be read"));
        EXPECT_THAT(message, HasSubstr(c.record));
        EXPECT_THAT(message, HasSubstr(c.says));
        EXPECT_THAT(message, HasSubstr("No auto-backup copy of the return was found."));
        // What could be read is an untitled return that asks to be saved; the file is as it was.
        EXPECT_TRUE(doc_->IsUntitled());
        // Untitled and modified together mean the next FileSave must ask for a name rather than
        // write over the damaged path.
        EXPECT_TRUE(doc_->IsModified());
        if (c.stateRead) {
            EXPECT_EQ(FieldAt(State(), "ZZF100", 1, "Interest")->GetAmount(), 12345);
        }
        // The load records its problems as well as showing the message.
        EXPECT_FALSE(doc_->GetLastLoadInfo().problems.empty());
        // Queued before FileSave, because the untitled return asks for a file name during the
        // save.
        ui_.QueueReply(File(std::string(c.name) + " again.ta3"));
        EXPECT_TRUE(doc_->FileSave());
        // `bytes` is the damaged content written before the open, so this shows neither the open
        // nor the save touched it.
        EXPECT_EQ(ReadBytes(path), bytes);
    }
}

// Each case runs twice: once with no auto-backup copy, once keeping the copy and answering Yes to
// the offer to open it.
TEST_F(DamagedReturn, AContainerThatDisagreesWithItselfIsRefusedWithItsReasonAndTheBackupOffered) {
    const struct {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> damage;
        const char* says;
    } cases[] = {
        {"header says one record fewer",
         [](std::vector<uint8_t>& b) {
             // Treats bytes 104 and 105 as the header's record count, low byte first, and writes
             // back one less. A count of 5 becomes 4. Bytes 106 and 107 are left alone.
             uint32_t count = b[104] | b[105] << 8;
             b[104] = static_cast<uint8_t>(count - 1);
             b[105] = static_cast<uint8_t>((count - 1) >> 8);
         },
         "keys, the header says"},
        {"header says no records", [](std::vector<uint8_t>& b) { std::fill(b.begin() + 104, b.begin() + 108, 0); },
         "keys, the header says 0 records"},
        {"file cut in its middle", [](std::vector<uint8_t>& b) { b.resize(b.size() / 2); }, "runs off the end of the file"},
        {"signature changed", [](std::vector<uint8_t>& b) { b[3] = 'X'; }, "the signature is not recognised"},
    };
    for (const auto& c : cases) {
        for (const bool backup : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (backup ? ", with its auto-backup copy" : ""));
            // " b" gives the backup run its own file and its own Auto-Backup name. Saved keeps the
            // copy only when `backup` is true.
            const std::string path = Saved(std::string(c.name) + (backup ? " b" : "") + ".ta3", backup);
            std::vector<uint8_t> bytes = ReadBytes(path);
            c.damage(bytes);
            WriteBytes(path, bytes);
            // The Yes must be queued before the open, which asks whether to open the copy.
            if (backup) ui_.QueueAnswer(MsgAnswer::Yes);

            // The open succeeds only when an auto-backup copy exists and is accepted.
            EXPECT_EQ(doc_->OpenWithRecovery(path), backup);
            ASSERT_FALSE(ui_.Messages().empty());
            const std::string first = ui_.Messages()[0];
            EXPECT_THAT(first, HasSubstr("Unable to open \"" + path + "\".\n\nThe file is damaged: "));
            EXPECT_THAT(first, HasSubstr(c.says));
            EXPECT_THAT(first, HasSubstr(" at byte "));
            EXPECT_THAT(first, ::testing::Not(HasSubstr("still exists")));
            // With no copy, the document stays untitled and the damaged file is untouched.
            // `continue` skips the checks that only apply after Yes.
            if (!backup) {
                EXPECT_THAT(first, HasSubstr("No auto-backup copy of it was found."));
                EXPECT_TRUE(doc_->IsUntitled());
                EXPECT_EQ(ReadBytes(path), bytes);
                continue;
            }
            // Yes opens the copy, and the damaged file is kept beside the return.
            ASSERT_EQ(ui_.Messages().size(), 2u);
            EXPECT_THAT(ui_.Messages()[1], HasSubstr("Tolvar successfully opened the auto-backup file \"" + path));
            // The document takes the damaged return's own path, not the backup's.
            EXPECT_EQ(doc_->GetPathName(), FullPath(path));
            EXPECT_FALSE(doc_->IsModified());
            EXPECT_EQ(FieldAt(Federal(), "USDW2", 1, "WAGES")->GetAmount(), kWages);
            // The damaged bytes move to path + ".damaged", and path now holds the copy's contents,
            // which pass CheckDataFileBytes.
            EXPECT_EQ(ReadBytes(path + ".damaged"), bytes);
            EXPECT_TRUE(CheckDataFileBytes(ReadBytes(path)).ok);
        }
    }
}

// The return and its auto-backup copy get the same damage, the last 40 bytes cut, so accepting the
// offer must fail too.
TEST_F(DamagedReturn, ADamagedBackupIsNamedAsSuchAndTheReturnStaysAsItWas) {
    const std::string path = Saved("Both.ta3", true);
    std::vector<uint8_t> bytes = ReadBytes(path);
    bytes.resize(bytes.size() - 40);
    WriteBytes(path, bytes);
    WriteBytes(AutoBackupOf(path), bytes);
    ui_.QueueAnswer(MsgAnswer::Yes);
    EXPECT_FALSE(doc_->OpenWithRecovery(path));
    // Two messages: the refusal with its offer, then the report that the copy is damaged too.
    ASSERT_EQ(ui_.Messages().size(), 2u);
    EXPECT_THAT(ui_.Messages()[1], HasSubstr("Unable to open the auto-backup file \"" + AutoBackupOf(path) +
                                             "\": it is damaged too: "));
    // When the copy cannot be opened, nothing is renamed: the return keeps its damaged bytes and
    // no ".damaged" file appears.
    EXPECT_EQ(ReadBytes(path), bytes);
    EXPECT_FALSE(fs::exists(path + ".damaged"));
}

TEST_F(DamagedReturn, TvtoolRefusesDamageWithItsReasonAndFlagsRefusedCopies) {
    const std::string path = Saved("Tool.ta3");
    const std::string program = ReturnProgramDir().string();
    // Prepends the program and data folders, so each tvtool run reads this test's modules and
    // Auto-Backup folder.
    auto tool = [&](std::vector<std::string> args) {
        args.insert(args.begin(), {"--program-dir", program, "--data-dir", data_.Path().string()});
        return RunTool(args);
    };
    const std::vector<uint8_t> good = ReadBytes(path);
    // Taken from the good file so the later damage can be aimed at the W-2 record.
    const DataFileRecord w2 = RecordIn(path, "FORMDATA_FEDERAL_USDW2_1");

    // The header's count one short: refused by every reader, with the reason.
    std::vector<uint8_t> bytes = good;
    // Only the low byte of the header count is lowered, as in the container test above.
    bytes[104] = static_cast<uint8_t>(bytes[104] - 1);
    WriteBytes(path, bytes);
    // Every command that reads the return must refuse it: exit code 1 and exactly one line on
    // stderr.
    for (const auto& args : std::vector<std::vector<std::string>>{{"return", path},
                                                                  {"calc", "--return", path, "--print", "AGI"},
                                                                  {"data", "list", path}}) {
        SCOPED_TRACE(args[0]);
        ToolRun run = tool(args);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_THAT(run.err, HasSubstr("keys, the header says")) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }

    // A negative wage: the copy is flagged, calc refuses to work on the return.
    bytes = good;
    // The container stays consistent, so the file opens and only the module refuses the negative
    // wage.
    ReplaceWage(bytes, w2, kWages, -kWages);
    WriteBytes(path, bytes);
    // The listing still prints the refused copy and its reason on stdout, yet exits 1 and names
    // the record on stderr.
    ToolRun shown = tool({"return", path});
    EXPECT_EQ(shown.exitCode, 1);
    EXPECT_THAT(shown.out, HasSubstr("copy FEDERAL USDW2 1 ("));
    EXPECT_THAT(shown.out, HasSubstr("REFUSED: field WAGES holds -50,000.17"));
    EXPECT_THAT(shown.err, HasSubstr("FORMDATA_FEDERAL_USDW2_1 is refused by its module"));
    // With --save pointing at the return itself, the refusal must leave the file unchanged, as the
    // next check shows.
    ToolRun calc = tool({"calc", "--return", path, "--save", path, "--print", "AGI"});
    EXPECT_EQ(calc.exitCode, 1);
    EXPECT_THAT(calc.err, HasSubstr("field WAGES holds -50,000.17"));
    EXPECT_EQ(ReadBytes(path), bytes);

    // A record keyed just "MODDATA" is listed, not thrown over.
    CMemDataFile file;
    ASSERT_EQ(file.Open(path), CDataFile::kOpened);
    WriteTextRecord(file, "MODDATA", "odd");
    WriteBytes(path, file.Serialize());
    ToolRun odd = tool({"return", path});
    EXPECT_THAT(odd.out, HasSubstr("module (none) odd"));
    EXPECT_THAT(odd.err, ::testing::Not(HasSubstr("terminate")));
}

// One save must remove this return's stale temporary files, keep every other file, and write the
// return and its backup with mode 0600.
TEST_F(DamagedReturn, ASaveClearsTheLeftoversOfAKilledSaveAndWritesForTheOwnerOnly) {
    const std::string path = Saved("Leftovers.ta3", true);
    const std::string folder = fs::path(path).parent_path().string();
    const std::string name = fs::path(path).filename().string();
    // Two stale leftovers: a dot, the return's name, a suffix, then ".tmp".
    const std::string stale[] = {folder + "/." + name + ".Ab12Cd.tmp", folder + "/." + name + ".0badf00d.tmp"};
    // Four files that must survive: one with a word suffix, one without the leading dot, one named
    // for another return, and one held locked.
    const std::string kept[] = {folder + "/." + name + ".notes.tmp", folder + "/" + name + ".Ab12Cd.tmp",
                                folder + "/.Other.ta3.Ab12Cd.tmp", folder + "/." + name + ".Zz99Yy.tmp"};
    // The stale ones get a full copy of the return and the kept ones a single byte, so either kind
    // would be noticed if mistaken for the other.
    for (const std::string& file : stale) WriteBytes(file, ReadBytes(path));
    for (const std::string& file : kept) WriteBytes(file, {1});
    // A replace still running holds its file locked.
    int busy = ::open(kept[3].c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(busy, 0);
    ASSERT_EQ(::flock(busy, LOCK_EX), 0);

    ASSERT_TRUE(doc_->OpenWithRecovery(path));
    FieldAt(Federal(), "USF1040", 1, "FNAME")->SetText("Augusta");
    // Marks the document modified so FileSave has a change to write.
    doc_->SetModified(true);
    ASSERT_TRUE(doc_->FileSave());
    ::close(busy);
    for (const std::string& file : stale) EXPECT_FALSE(fs::exists(file)) << file;
    for (const std::string& file : kept) EXPECT_TRUE(fs::exists(file)) << file;

    // Masking with 0777 keeps only the permission bits: 0600 is read and write for the owner,
    // nothing for group or others.
    for (const std::string& file : {path, AutoBackupOf(path)}) {
        struct stat st {};
        ASSERT_EQ(::stat(file.c_str(), &st), 0) << file;
        EXPECT_EQ(st.st_mode & 0777, 0600u) << file;
    }
}

// While one document holds a return open, a second document with its own modules, UI and settings
// can neither open it nor save over it.
TEST_F(DamagedReturn, AReturnOpenInOneWindowIsNeitherOpenedNorOverwrittenByAnother) {
    const std::string path = Saved("Shared.ta3", true);
    ASSERT_TRUE(doc_->OpenWithRecovery(path));
    // Opening creates the lock file that other documents check.
    EXPECT_TRUE(fs::exists(FileLock::LockFileOf(path)));

    // A second program: modules, answers and settings of its own.
    ModuleSet otherModules;
    ASSERT_TRUE(otherModules.LoadModules(ReturnProgramDir()));
    ScriptedUi otherUi;
    MemSettings otherSettings;
    TaxDocOptions options;
    options.paths = AppPaths(ReturnProgramDir(), data_.Path());
    // Same program and data folders as the first document, so only the lock tells the two apart.
    CTaxDoc other(otherModules, otherUi, otherSettings, options);
    ASSERT_TRUE(other.OnNewDocument());
    const std::vector<uint8_t> before = ReadBytes(path);

    // Refused with one message; the second document stays untitled.
    EXPECT_FALSE(other.OpenWithRecovery(path));
    ASSERT_EQ(otherUi.Messages().size(), 1u);
    EXPECT_THAT(otherUi.Messages()[0], HasSubstr("is open in another Tolvar 2003 window"));
    EXPECT_TRUE(other.IsUntitled());

    // Save As onto the locked path fails and reports the failure, and the return's bytes stay as
    // they were.
    otherUi.QueueReply(path);
    other.SetModified(true);
    EXPECT_FALSE(other.FileSaveAs());
    EXPECT_THAT(otherUi.Messages().back(), HasSubstr("Unable to save " + path));
    EXPECT_EQ(ReadBytes(path), before);

    // Once the first lets go, the second opens it, and the lock goes with the last holder.
    ASSERT_TRUE(doc_->OnNewDocument());
    EXPECT_FALSE(fs::exists(FileLock::LockFileOf(path)));
    EXPECT_TRUE(other.OpenWithRecovery(path));
    // The wage is read through the second document's own module set, which loaded the return.
    EXPECT_EQ(FieldAt(otherModules.GetFederalFormMgr(), "USDW2", 1, "WAGES")->GetAmount(), kWages);
    ASSERT_TRUE(other.OnNewDocument());
    // Closing the last holder removes the lock file again.
    EXPECT_FALSE(fs::exists(FileLock::LockFileOf(path)));
}

}  // namespace
}  // namespace tolvar::test
