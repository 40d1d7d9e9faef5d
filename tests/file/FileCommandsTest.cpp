// The file commands around the return: backup and restore, recovery of a damaged return from
// the copy beside it, deleting a return, and last year's return carried into a new one.

#include <sys/stat.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ReturnFixture.h"
#include "file/ReturnRecords.h"

namespace tolvar::test {
namespace {

using ::testing::ElementsAre;
namespace fs = std::filesystem;

using FileCommands = ReturnDocTest;

// The module map with another data version in it; the rest of the map is the module's own.
std::vector<uint8_t> WithDataVersion(const std::vector<uint8_t>& map, const std::string& version) {
    // "TVMM", format (2), module name (length byte and bytes), data version (the same), ...
    size_t at = 6;
    // Byte 6 holds the module name's length. After skipping that byte and the name, at points at
    // the data version's length byte; for a module named "ZZ" that is 6 + 1 + 2 = 9.
    at += 1 + map.at(at);
    // Everything before the data version is kept unchanged.
    std::vector<uint8_t> out(map.begin(), map.begin() + static_cast<std::ptrdiff_t>(at));
    // The new version is written as a one-byte length followed by its bytes, the same form the old
    // version had.
    out.push_back(static_cast<uint8_t>(version.size()));
    out.insert(out.end(), version.begin(), version.end());
    // Skips the old version (its length byte plus that many bytes) and appends the rest of the
    // map, so the map grows or shrinks with the new version's length.
    out.insert(out.end(), map.begin() + static_cast<std::ptrdiff_t>(at + 1 + map.at(at)), map.end());
    return out;
}

// Last year's return as our own 2002 modules wrote it: the same copy data and maps, made here
// by this year's modules, under the data version "2002.1".
void Write2002Return(const std::string& path, const std::string& appData) {
    // Loads this year's modules from ReturnProgramDir and enters the fields the import test later
    // expects, including ZZ's name, which needs ZZ active first.
    ModuleSet modules;
    ASSERT_TRUE(modules.LoadModules(ReturnProgramDir()));
    FormMgr* federal = modules.GetFederalFormMgr();
    EXPECT_TRUE(FieldAt(federal, "USF1040", 1, "FNAME")->SetText("Charles"));
    EXPECT_TRUE(FieldAt(federal, "USF1040", 1, "LNAME")->SetText("Babbage"));
    EXPECT_TRUE(FieldAt(federal, "USDW2", 1, "EMPNAME")->SetText("Difference Engines"));
    // Wages are entered so that the import test can show they arrive as 0.
    EXPECT_TRUE(FieldAt(federal, "USDW2", 1, "WAGES")->SetAmount(5000000));  // a new year's wages are new
    ASSERT_TRUE(modules.SetModuleActive("ZZ", true));
    EXPECT_TRUE(FieldAt(modules.GetFormMgr("ZZ"), "ZZF100", 1, "Name")->SetText("Charles B"));

    CMemDataFile file;
    for (TaxModule* module : modules.GetActiveModules()) {
        // Each active module saves its own records into the in-memory file. Its MODDATA_ record is
        // then replaced with a 2002.1 line, and its MODMAP_ record is rewritten with the 2002.1
        // data version.
        ASSERT_TRUE(module->SaveModuleData(file, "0.0"));
        WriteTextRecord(file, "MODDATA_" + module->GetName(), "2002.1 1.0 ACTIVE");
        std::vector<uint8_t> map;
        file.ReadRecordBytes("MODMAP_" + module->GetName(), map);
        map = WithDataVersion(map, "2002.1");
        file.WriteRecord("MODMAP_" + module->GetName(), map.data(), static_cast<uint32_t>(map.size()));
    }
    // The record is left out when appData is empty; that is how the "no APPDATA" case is made.
    if (!appData.empty()) WriteTextRecord(file, "APPDATA", appData);
    // Serialize gives the bytes of the whole file, which are written out without any Save call.
    WriteBytes(path, file.Serialize());
}

// Byte 3 lies inside the signature, so opening reports that the signature is not recognised at
// byte 0.
void DamageHeader(const std::string& path) {
    std::vector<uint8_t> bytes = ReadBytes(path);
    bytes[3] = 'X';
    WriteBytes(path, bytes);
}

// A backup beside the return and a Yes answer open that backup. With no backup, a Stop message
// appears and no question is asked. With a backup and a No answer, the document stays untitled.
TEST_F(FileCommands, ADamagedReturnIsRecoveredFromTheBackupBesideIt) {
    const struct {
        const char* name;
        bool backupBeside;
        MsgAnswer answer;
        bool opened;
    } cases[] = {
        {"backup beside it, yes", true, MsgAnswer::Yes, true},
        {"no backup", false, MsgAnswer::Yes, false},
        {"backup beside it, no", true, MsgAnswer::No, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(doc_->OnNewDocument());
        FillReturn();
        const std::string path = File(std::string(c.name) + ".ta3");
        SaveAs(path);
        // The backup that recovery looks for is the return's path plus ".bk3".
        if (c.backupBeside) fs::copy_file(path, path + ".bk3", fs::copy_options::overwrite_existing);
        DamageHeader(path);
        // The copy the save keeps in the data folder is not the one looked at first.
        std::error_code ec;
        // The error_code overload is used so that a missing auto-backup copy does not throw.
        fs::remove(data_.Path() / "Auto-Backup" / (fs::path(path).filename().string() + ".bk3"), ec);
        // A new document first, so that IsUntitled later shows whether the open took.
        ASSERT_TRUE(doc_->OnNewDocument());
        // Reset so that only the messages from the open are recorded.
        ui_ = ScriptedUi();
        ui_.QueueAnswer(c.answer);

        // With no backup beside the return, the queued Yes is never used because no question is
        // asked.
        EXPECT_EQ(doc_->OpenWithRecovery(path), c.opened);
        const std::string damaged =
            "Unable to open \"" + path + "\".\n\nThe file is damaged: the signature is not recognised at byte 0.";
        std::vector<std::string> messages = {
            damaged + (c.backupBeside ? "\n\nWould you like to attempt to open the auto-backup file?"
                                      : "\n\nNo auto-backup copy of it was found.")};
        if (c.opened)
            messages.push_back("Tolvar successfully opened the auto-backup file \"" + path +
                               "\".\n\nTake a moment to review your most recent changes.\n\nThe damaged file was kept as \"" +
                               path + ".damaged\".");
        EXPECT_EQ(ui_.Messages(), messages);
        // Warning when a question follows, Stop when nothing can be done.
        EXPECT_EQ(ui_.Records()[0].icon, c.backupBeside ? MsgIcon::Warning : MsgIcon::Stop);
        // The first name saved by FillReturn is back only when the backup was opened.
        EXPECT_EQ(FieldAt(Federal(), "USF1040", 1, "FNAME")->GetText(), c.opened ? "Ada" : "");
        EXPECT_EQ(doc_->IsUntitled(), !c.opened);
        // Without a good copy the damaged file is left for whoever can mend it; with one it is
        // kept beside the return.
        EXPECT_EQ(ReadBytes(c.opened ? path + ".damaged" : path)[3], 'X');
    }
}

// An intact return opens, and a missing one returns false; neither records any message.
TEST_F(FileCommands, AnIntactReturnOpensWithoutQuestionsAndAMissingOneFailsQuietly) {
    ASSERT_TRUE(doc_->OnNewDocument());
    FillReturn();
    const std::string path = File("Intact.ta3");
    SaveAs(path);
    ASSERT_TRUE(doc_->OnNewDocument());
    ui_ = ScriptedUi();
    EXPECT_TRUE(doc_->OpenWithRecovery(path));
    EXPECT_FALSE(doc_->OpenWithRecovery(File("Missing.ta3")));
    EXPECT_TRUE(ui_.Records().empty());
}

// A backup of a return that was never saved asks to save first; answering No ends it after that
// one message.
TEST_F(FileCommands, BackupOfAnUnsavedReturnAsksToSaveFirst) {
    ASSERT_TRUE(doc_->OnNewDocument());
    FillReturn();
    ui_.QueueAnswer(MsgAnswer::No);
    EXPECT_FALSE(doc_->Backup());
    EXPECT_THAT(ui_.Messages(), ElementsAre("Before backing up you must save your return first.\n\nWould you like to "
                                            "save your return now?"));
    ASSERT_EQ(ui_.Records().size(), 1u);  // no file dialog followed

    const std::string path = File("Backed.ta3");
    const std::string backup = File("Backed.ta3.bk3");
    ui_ = ScriptedUi();
    ui_.QueueAnswer(MsgAnswer::Yes);
    ui_.QueueReply(path);    // the save asks for a name
    ui_.QueueReply(backup);  // then where the backup goes
    ASSERT_TRUE(doc_->Backup());
    EXPECT_EQ(ReadBytes(backup), ReadBytes(path));
    // Records 0, 1 and 2 are the question, the save dialog and the backup dialog; the backup
    // dialog suggests the return's name plus ".bk3".
    EXPECT_EQ(ui_.Records()[2].text, "Backup Return File As");
    EXPECT_EQ(ui_.Records()[2].request.initialName, "Backed.ta3.bk3");
    EXPECT_EQ(ui_.Messages().back(), "Backup Successful");
    // The folder chosen for the backup is remembered under BACKUPDIR.
    EXPECT_EQ(settings_.GetString("DATA", "BACKUPDIR", ""), FullPath(files_.Path().string()));

    ui_ = ScriptedUi();
    // A target inside a folder that does not exist makes the copy fail, and Backup returns false
    // with the message below.
    const std::string nowhere = File("no-folder/x.bk3");
    ui_.QueueReply(nowhere);
    EXPECT_FALSE(doc_->Backup());
    EXPECT_THAT(ui_.Messages(), ElementsAre("Unable to backup " + nowhere +
                                            ". \n\nPlease verify that you have sufficient disk space on your drive."));
}

// The backup holds the first name FillReturn entered, while the return is saved with "Later".
// Restoring onto the open return must bring the first name back in the reopened document.
TEST_F(FileCommands, RestoreOntoTheOpenReturnReopensTheRestoredReturn) {
    ASSERT_TRUE(doc_->OnNewDocument());
    FillReturn();
    const std::string path = File("Restored.ta3");
    SaveAs(path);
    const std::string backup = File("Restored.ta3.bk3");
    fs::copy_file(path, backup);
    EXPECT_TRUE(FieldAt(Federal(), "USF1040", 1, "FNAME")->SetText("Later"));
    ASSERT_TRUE(doc_->FileSave());

    ui_ = ScriptedUi();
    // The first reply picks the backup to restore, the second where it goes.
    ui_.QueueReply(backup);
    ui_.QueueReply(path);
    ASSERT_TRUE(doc_->Restore());
    EXPECT_THAT(ui_.Messages(), ElementsAre(backup + " was successfully restored."));
    // The second dialog offers the open return's name.
    EXPECT_EQ(ui_.Records()[1].request.initialName, "Restored.ta3");
    EXPECT_EQ(doc_->GetPathName(), FullPath(path));
    EXPECT_EQ(FieldAt(Federal(), "USF1040", 1, "FNAME")->GetText(), "Ada");

    // Something that is no return is not copied over one.
    const std::string junk = File("junk.bk3");
    // A text file that is not a data file must be refused, leaving the return's bytes unchanged.
    WriteText(junk, "not a return");
    const std::vector<uint8_t> before = ReadBytes(path);
    ui_ = ScriptedUi();
    ui_.QueueReply(junk);
    ui_.QueueReply(path);
    EXPECT_FALSE(doc_->Restore());
    EXPECT_THAT(ui_.Messages(), ElementsAre(junk + " was NOT successfully restored. 0"));
    EXPECT_EQ(ReadBytes(path), before);
}

// Restored under another name, the restored return opens: it is what the user works on next.
// Both dialogs start beside the open return and their buttons say what they do.
TEST_F(FileCommands, RestoreToAnotherNameOpensTheRestoredReturn) {
    ASSERT_TRUE(doc_->OnNewDocument());
    FillReturn();
    const std::string path = File("Original.ta3");
    SaveAs(path);
    const std::string backup = File("Original.ta3.bk3");
    fs::copy_file(path, backup);
    FieldAt(Federal(), "USF1040", 1, "FNAME")->SetText("Later");
    ASSERT_TRUE(doc_->FileSave());

    ui_ = ScriptedUi();
    const std::string restored = File("Restored copy.ta3");
    ui_.QueueReply(backup);
    ui_.QueueReply(restored);
    ASSERT_TRUE(doc_->Restore());
    EXPECT_THAT(ui_.Messages(), ElementsAre(backup + " was successfully restored."));
    EXPECT_EQ(doc_->GetPathName(), FullPath(restored));
    EXPECT_EQ(FieldAt(Federal(), "USF1040", 1, "FNAME")->GetText(), "Ada");
    ASSERT_GE(ui_.Records().size(), 2u);
    // The first dialog picks the backup, the second the place it is restored to, and each accept
    // button is labelled with its action.
    EXPECT_EQ(ui_.Records()[0].request.acceptLabel, "&Restore");
    EXPECT_EQ(ui_.Records()[1].request.acceptLabel, "Restore &Here");
    EXPECT_EQ(ui_.Records()[1].request.initialDir, FullPath(files_.Path().string()));
}

// The open return is refused with no question. For any other return, No keeps the file and Yes
// deletes it.
TEST_F(FileCommands, DeleteReturnRefusesTheOpenReturnAndAsksForAnyOther) {
    ASSERT_TRUE(doc_->OnNewDocument());
    const std::string open = File("Open.ta3");
    SaveAs(open);
    const std::string other = File("Other.ta3");
    fs::copy_file(open, other);
    const struct {
        std::string chosen;
        std::optional<MsgAnswer> answer;
        std::string message;
        bool deleted;
    } cases[] = {
        {open, std::nullopt, "The selected return file is currently open and cannot be deleted.", false},
        {other, MsgAnswer::No, "Do you wish to delete " + other + "?", false},
        {other, MsgAnswer::Yes, "Do you wish to delete " + other + "?", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        ui_ = ScriptedUi();
        ui_.QueueReply(c.chosen);
        if (c.answer) ui_.QueueAnswer(*c.answer);
        EXPECT_EQ(doc_->DeleteReturn(), c.deleted);
        EXPECT_THAT(ui_.Messages(), ElementsAre(c.message));
        EXPECT_EQ(fs::exists(c.chosen), !c.deleted);
    }
    // After the loop these records belong to the last case: 0 is the file dialog, 1 is the YesNo
    // question answered Yes.
    EXPECT_EQ(ui_.Records()[1].buttons, MsgButtons::YesNo);
    EXPECT_EQ(ui_.Records()[1].answer, MsgAnswer::Yes);
}

TEST_F(FileCommands, LastYearsReturnIsCarriedIntoANewReturn) {
    const std::string prior = File("Babbage.ta2");
    Write2002Return(prior, "2002 Tolvar Final 1.0 1.0 1.0 0.0 0.0");
    ASSERT_TRUE(doc_->OnNewDocument());
    FillReturn();  // entered data, and the state on
    ui_ = ScriptedUi();
    ui_.QueueReply(prior);
    ui_.QueueAnswer(MsgAnswer::Yes);

    // The messages are the warning that entered data goes, then the completion notice. The
    // document stays untitled and modified. Names and the W-2 employer come across while wages
    // arrive as 0. ZZ is active with its name, and its Interest is 0.
    ASSERT_TRUE(doc_->ImportPriorYearCommand());
    EXPECT_THAT(ui_.Messages(),
                ElementsAre("Importing a return will remove all previously entered data.\n\nDo you wish to continue?",
                            "Import is complete. Click on Step 1. Basic Information to get started."));
    EXPECT_EQ(ui_.Records()[0].text, "Select Tolvar 2002 Return");
    // The filter offers .ta2 and .bak files.
    EXPECT_EQ(ui_.Records()[0].caption, "2002 Tax Return Files (*.ta2, *.bak)|*.ta2;*.bak||");
    EXPECT_TRUE(doc_->IsUntitled());
    EXPECT_TRUE(doc_->IsModified());
    EXPECT_EQ(FieldAt(Federal(), "USF1040", 1, "FNAME")->GetText(), "Charles");
    EXPECT_EQ(FieldAt(Federal(), "USF1040", 1, "LNAME")->GetText(), "Babbage");
    ASSERT_EQ(Federal()->GetCopyCount(Federal()->FindForm("USDW2")), 1);
    EXPECT_EQ(FieldAt(Federal(), "USDW2", 1, "EMPNAME")->GetText(), "Difference Engines");
    EXPECT_EQ(FieldAt(Federal(), "USDW2", 1, "WAGES")->GetAmount(), 0);
    EXPECT_TRUE(modules_.FindModule("ZZ")->IsActive());
    EXPECT_EQ(FieldAt(State(), "ZZF100", 1, "Name")->GetText(), "Charles B");
    EXPECT_EQ(FieldAt(State(), "ZZF100", 1, "Interest")->GetAmount(), 0);

    // Answering No keeps the return as it is.
    ui_ = ScriptedUi();
    ui_.QueueAnswer(MsgAnswer::No);
    // When No is answered the import returns false and the imported first name stays.
    EXPECT_FALSE(doc_->ImportPriorYear(prior, true));
    EXPECT_EQ(FieldAt(Federal(), "USF1040", 1, "FNAME")->GetText(), "Charles");
}

// Each case must fail with one Stop message naming the file and must leave the entered "Kept" in
// place.
TEST_F(FileCommands, OnlyAFinalReturnOfLastYearIsImported) {
    const std::string notFinal = "Unable to import file %s.\n\nFile was not created by the final version of Tolvar 2002.";
    const struct {
        const char* name;
        std::string appData;  // empty: no APPDATA record
        bool readOnly;
        bool notADataFile;
        std::string message;
    } cases[] = {
        {"a beta of 2002", "2002 Tolvar Beta 1.0 1.0 1.0 0.0 0.0", false, false, notFinal},
        {"this year's return", "2003 Tolvar FINAL 1.0 1.0 1.0 0.0 0.0", false, false, notFinal},
        {"no APPDATA", "", false, false, notFinal},
        {"read-only", "2002 Tolvar Final 1.0 1.0 1.0 0.0 0.0", true, false,
         "Unable to import file %s.\n\nFile is currently set to Read-Only. You must turn OFF the Read-Only attribute, "
         "then attempt to import again."},
        {"not a data file", "", false, true, "Unable to open file %s."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = File(std::string(c.name) + ".ta2");
        if (c.notADataFile) WriteText(path, "hello");
        else Write2002Return(path, c.appData);
        // 0444 makes the file read-only for owner, group and others.
        if (c.readOnly) ::chmod(path.c_str(), 0444);
        ASSERT_TRUE(doc_->OnNewDocument());
        EXPECT_TRUE(FieldAt(Federal(), "USF1040", 1, "FNAME")->SetText("Kept"));
        ui_ = ScriptedUi();
        EXPECT_FALSE(doc_->ImportPriorYear(path, false));
        std::string message = c.message;
        // The %s in each expected message is replaced by the file's path.
        message.replace(message.find("%s"), 2, path);
        EXPECT_THAT(ui_.Messages(), ElementsAre(message));
        EXPECT_EQ(ui_.Records()[0].icon, MsgIcon::Stop);
        EXPECT_EQ(FieldAt(Federal(), "USF1040", 1, "FNAME")->GetText(), "Kept");
    }
}

// With auto-backup on, SaveAs leaves an identical copy in Auto-Backup in the data folder.
// ToggleAutoBackup returns the new state, and turning it off stores 0 under AUTOBACKUP.
TEST_F(FileCommands, AutoBackupTogglesAndTheSaveLeavesACopyInTheDataFolder) {
    ASSERT_TRUE(doc_->OnNewDocument());
    const std::string path = File("Auto.ta3");
    SaveAs(path);
    EXPECT_EQ(ReadBytes(data_.File("Auto-Backup/Auto.ta3.bk3")), ReadBytes(path));
    EXPECT_FALSE(doc_->ToggleAutoBackup());
    EXPECT_EQ(settings_.GetInt("DATA", "AUTOBACKUP", 1), 0);
    // The copy is removed so that its absence after the next save shows that none was made.
    fs::remove(data_.File("Auto-Backup/Auto.ta3.bk3"));
    doc_->SetModified(true);
    ASSERT_TRUE(doc_->FileSave());
    EXPECT_FALSE(fs::exists(data_.File("Auto-Backup/Auto.ta3.bk3")));
    // Turned back on at the end, so the toggle returns true.
    EXPECT_TRUE(doc_->ToggleAutoBackup());
}

}  // namespace
}  // namespace tolvar::test
