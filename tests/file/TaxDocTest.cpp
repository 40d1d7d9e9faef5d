// The return document: new, open, save and save as through real files with the real federal
// module and the test state; the password; the interview history records; what a failed or
// refused step leaves behind.

#include <sys/stat.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ReturnFixture.h"
#include "file/ReturnRecords.h"
#include "platform/Text.h"

namespace tolvar::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
namespace fs = std::filesystem;

// What a saved question keeps, as text, so that two histories compare in one assertion.
std::vector<std::string> Describe(const std::vector<SavedQuestion>& questions) {
    // Each question becomes one line. The flags are written as digits in the order done, keep,
    // stop, replaced, compiled, and each list gets brackets with ";" after every item, so an empty
    // list ("[]") and a list holding one empty item ("[;]") differ.
    std::vector<std::string> out;
    for (const SavedQuestion& q : questions) {
        std::string line = q.script + "_" + q.name + " parent=" + q.parent + " advisor=" + q.advisorScript +
                           " form=" + q.form + " tree=" + std::to_string(q.treeNode) + " pos=" +
                           std::to_string(q.formPos.module) + "," + std::to_string(q.formPos.form) + "," +
                           std::to_string(q.formPos.copy) + "," + std::to_string(q.formPos.field) + " flags=" +
                           std::to_string(q.done) + std::to_string(q.keep) + std::to_string(q.stop) +
                           std::to_string(q.replaced) + std::to_string(q.compiled);
        // Pointers let one loop cover all three lists, which have the same type.
        for (const auto* list : {&q.setFields, &q.nextQuestions, &q.conditions}) {
            line += " [";
            for (const std::string& item : *list) line += item + ";";
            line += "]";
        }
        out.push_back(line);
    }
    return out;
}

std::vector<std::string> Names(const std::vector<SavedQuestion>& questions) {
    std::vector<std::string> names;
    for (const SavedQuestion& q : questions) names.push_back(q.name);
    return names;
}

// Two questions and five steps, one step of each kind used here, fill enough fields that a field
// dropped in the encoding would change Describe's text or the step list.
void SetHistory(MemHistoryStore& history) {
    SavedQuestion first = Question("IV_USInterview", "Step1", 0);
    first.parent = "None";
    first.advisorScript = "AV_USBasics";
    first.form = "USF1040,CURRENTCOPY";
    first.keep = true;
    // Between them, the two questions set keep, stop, replaced and compiled, and the first has
    // done cleared.
    first.done = false;
    first.formPos = {1, 1, 1, 0};
    first.setFields = {"USF1040.PECTP,CURRENTCOPY,1"};
    first.nextQuestions = {"GOTO Step2"};
    first.conditions = {"TRUE Step2", "HAVENEXTCOPY(USDW2) W2Loop"};
    SavedQuestion second = Question("IV_USWages", "W2Loop", 1);
    second.parent = "IV_USInterview_Step1";
    second.compiled = true;
    second.stop = true;
    second.replaced = true;
    second.formPos = {1, 34, 2, 7};
    history.Questions() = {first, second};

    NavigationEntry question;
    question.kind = NavigationEntry::kQuestion;
    question.caption = "Basic Information";
    question.module = "FEDERAL";
    question.script = "IV_USInterview";
    question.name = "Step1";
    question.form = "USF1040";
    question.treeNode = 0;
    question.formPos = {1, 1, 1, 0};
    NavigationEntry formPage{.kind = NavigationEntry::kFormPage, .caption = "Form 1040", .module = "FEDERAL",
                             .formPos = {1, 1, 0, 0}};
    NavigationEntry page{.kind = NavigationEntry::kPage, .caption = "Tax Summary", .module = "FEDERAL", .page = 7,
                         .pageParam = -3};
    NavigationEntry other{.kind = NavigationEntry::kOtherPage, .caption = "Loan Calculator", .module = "CA", .page = 2};
    NavigationEntry copy{.kind = NavigationEntry::kFormCopy, .caption = "W-2 Analytical Engines", .module = "FEDERAL",
                         .formPos = {1, 34, 2, 0}, .viewPos = 512};
    history.Entries() = {question, formPage, page, other, copy};
}

// Rewrites a saved return's records: each pair sets a text record, or deletes it when the text
// is empty.
void EditReturn(const std::string& path, const std::vector<std::pair<std::string, std::string>>& edits) {
    // The file is opened, edited and saved back under the same path. Because empty text means
    // delete, this helper cannot store an empty record.
    CMemDataFile file;
    ASSERT_EQ(file.Open(path), 1);
    for (const auto& [key, text] : edits) {
        if (text.empty()) file.DeleteRecord(key);
        else WriteTextRecord(file, key, text);
    }
    ASSERT_EQ(file.Save(path), 1);
}

using TaxDoc = ReturnDocTest;

TEST_F(TaxDoc, NewSaveOpenAndSaveAsCarryEveryModuleTheHistoryThePasswordAndOtherRecords) {
    ASSERT_TRUE(doc_->OnNewDocument());
    // An untitled return's path is "Untitled" inside the data folder.
    EXPECT_EQ(doc_->GetPathName(), FullPath(data_.File("Untitled")));
    // Nothing is written for a return before it has a name.
    EXPECT_FALSE(fs::exists(data_.File("Untitled")));
    // Nothing has been opened or saved yet, so there is no last file and no recent files.
    EXPECT_EQ(settings_.GetString("DATA", "LAST FILE OPENED", "-"), "-");
    EXPECT_TRUE(doc_->GetRecentFiles().empty());

    FillReturn();
    SetHistory(history_);
    const std::vector<std::string> history = Describe(history_.HistoryQuestions());
    const std::vector<NavigationEntry> steps = history_.Entries();
    const std::string detail = DetailRecordKey("DL", "FEDERAL", "USDW2", 2, "WAGES", 0);
    // A two-byte detail record and a record the modules don't write check that other records are
    // kept through save and open.
    doc_->GetReturnFile().WriteRecord(detail, "\x01\x02", 2);
    doc_->GetReturnFile().WriteRecord("EFILEDATA", "kept", 4);

    // Adding the password saves the untitled return, which asks for its name.
    const std::string a = File("Ada.ta3");
    // The new password and its confirmation match, so the first dialog is accepted.
    ui_.QueueNewPassword(Ui::NewPassword{"Byron1815", "Byron1815"});
    // This reply answers the Save As dialog that the untitled return needs before the password can
    // be saved.
    ui_.QueueReply(a);
    ASSERT_TRUE(doc_->PasswordAddOrChange());
    EXPECT_EQ(ui_.Records().front().text, "Add Password");  // the dialog is titled for adding
    EXPECT_EQ(doc_->GetPathName(), FullPath(a));
    EXPECT_FALSE(doc_->IsModified());

    // A new document switches ZZ off and empties the history, so everything checked below must
    // come from the file.
    ASSERT_TRUE(doc_->OnNewDocument());
    EXPECT_FALSE(modules_.FindModule("ZZ")->IsActive());
    EXPECT_TRUE(history_.HistoryQuestions().empty());

    // This reply answers the password prompt on open.
    ui_.QueueReply("Byron1815");
    ASSERT_TRUE(doc_->OnOpenDocument(a));
    EXPECT_EQ(FieldAt(Federal(), "USF1040", 1, "FNAME")->GetText(), "Ada");
    int w2 = Federal()->FindForm("USDW2");
    ASSERT_EQ(Federal()->GetCopyCount(w2), 2);
    EXPECT_EQ(FieldAt(Federal(), "USDW2", 1, "EMPNAME")->GetText(), "Analytical Engines");
    EXPECT_EQ(FieldAt(Federal(), "USDW2", 2, "WAGES")->GetAmount(), 150000);
    EXPECT_TRUE(modules_.FindModule("ZZ")->IsActive());
    EXPECT_EQ(FieldAt(State(), "ZZF100", 1, "Interest")->GetAmount(), 12345);
    EXPECT_EQ(Describe(history_.HistoryQuestions()), history);
    EXPECT_EQ(history_.Entries(), steps);
    EXPECT_TRUE(doc_->HasPassword());
    EXPECT_EQ(doc_->GetReturnFile().GetRecordSize(detail), 2u);
    EXPECT_TRUE(doc_->GetReturnFile().HasRecord("EFILEDATA"));
    // After opening, the in-memory file no longer has the federal module's MODDATA record.
    EXPECT_FALSE(doc_->GetReturnFile().HasRecord("MODDATA_FEDERAL"));  // the modules hold it now
    EXPECT_FALSE(doc_->IsModified());
    EXPECT_EQ(settings_.GetString("DATA", "LAST FILE OPENED", ""), FullPath(a));

    // What the file says about itself.
    CDataFile saved;
    ASSERT_EQ(saved.Open(a), 1);
    // The header note is the last name, the first name, an empty field and the SSN, each followed
    // by a comma.
    EXPECT_EQ(saved.GetHeaderNote(), "Lovelace,Ada,," + FieldAt(Federal(), "USF1040", 1, "SSN")->GetText() + ",");
    // The second word of the federal module's title appears twice in APPDATA.
    const std::string libraries = ExtractWord(modules_.GetFederalModule()->GetTitle(), 2);
    EXPECT_EQ(ReadTextRecord(saved, "APPDATA", 128).value_or("<none>"),
              "2003 Tolvar FINAL 1.0 " + libraries + " " + libraries + " 0.0 0.0");
    // The MODVER records carry the versions the fixture's profile lists for each module.
    EXPECT_EQ(ReadTextRecord(saved, "MODVER_FEDERAL", 255).value_or("<none>"), "2003.1.7");
    EXPECT_EQ(ReadTextRecord(saved, "MODVER_ZZ", 255).value_or("<none>"), "2003.0.2");
    // The state's MODDATA is its title followed by ACTIVE, because ZZ was switched on.
    EXPECT_EQ(ReadTextRecord(saved, "MODDATA_ZZ", 128).value_or("<none>"),
              modules_.FindModule("ZZ")->GetTitle() + " ACTIVE");
    saved.Close(true);

    const std::string b = File("Ada copy.ta3");
    SaveAs(b);
    EXPECT_EQ(doc_->GetPathName(), FullPath(b));
    // Save As writes the same module and form records as the first save did.
    EXPECT_EQ(ModuleRecords(b), ModuleRecords(a));
    // The recent list puts the newest file first.
    EXPECT_THAT(doc_->GetRecentFiles(), ElementsAre(FullPath(b), FullPath(a)));
    EXPECT_EQ(settings_.GetString("DATA", "LAST FILE OPENED", ""), FullPath(b));
}

TEST_F(TaxDoc, SavingTwiceWritesTheSameFileAndKeepsOtherRecords) {
    ASSERT_TRUE(doc_->OnNewDocument());
    FillReturn();
    SetHistory(history_);
    doc_->GetReturnFile().WriteRecord("EFILEDATA", "kept", 4);
    const std::string a = File("Twice.ta3");
    SaveAs(a);
    const std::vector<uint8_t> first = ReadBytes(a);

    doc_->SetModified(true);
    ASSERT_TRUE(doc_->FileSave());
    // The second save writes exactly the same bytes as the first.
    EXPECT_EQ(ReadBytes(a), first);
    EXPECT_TRUE(doc_->GetReturnFile().HasRecord("EFILEDATA"));
}

TEST_F(TaxDoc, AStateSavedOffOrNotAtAllOpensSwitchedOffAndEmpty) {
    const struct {
        const char* name;
        std::string modData;  // empty: no MODDATA_ZZ record
    } cases[] = {{"no MODDATA_ZZ", ""}, {"saved switched off", "2003.1 1.0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(doc_->OnNewDocument());
        FillReturn();
        const std::string path = File(std::string(c.name) + ".ta3");
        SaveAs(path);
        EditReturn(path, {{"MODDATA_ZZ", c.modData}});
        // ZZ is still on from FillReturn, so finding it off afterwards shows the open switched it
        // off.
        ASSERT_TRUE(modules_.FindModule("ZZ")->IsActive());
        ASSERT_TRUE(doc_->OnOpenDocument(path));
        EXPECT_FALSE(modules_.FindModule("ZZ")->IsActive());
        // The state's saved copy is not loaded, so ZZF100 has no copies.
        EXPECT_EQ(State()->GetCopyCount(State()->FindForm("ZZF100")), 0);
        // The federal data loads regardless of the state.
        EXPECT_EQ(FieldAt(Federal(), "USF1040", 1, "FNAME")->GetText(), "Ada");
    }
}

TEST_F(TaxDoc, TheRecordsOfAStateNotInstalledHereSurviveOpenAndSave) {
    ASSERT_TRUE(doc_->OnNewDocument());
    FillReturn();
    const std::string path = File("Traveller.ta3");
    SaveAs(path);
    // TX is not installed here. Its three records must come back unchanged after an open and a
    // save, next to ZZ's own rewritten copy record.
    EditReturn(path, {{"MODDATA_TX", "2003.4 1.0 ACTIVE"}, {"FORMDATA_TX_TXF1_1", "copy"}, {"MODMAP_TX", "map"}});
    ASSERT_TRUE(doc_->OnOpenDocument(path));
    doc_->SetModified(true);
    ASSERT_TRUE(doc_->FileSave());
    CMemDataFile saved;
    ASSERT_EQ(saved.Open(path), 1);
    EXPECT_EQ(ReadTextRecord(saved, "MODDATA_TX", 128).value_or("<none>"), "2003.4 1.0 ACTIVE");
    EXPECT_EQ(ReadTextRecord(saved, "FORMDATA_TX_TXF1_1", 128).value_or("<none>"), "copy");
    EXPECT_EQ(ReadTextRecord(saved, "MODMAP_TX", 128).value_or("<none>"), "map");
    EXPECT_TRUE(saved.HasRecord("FORMDATA_ZZ_ZZF100_1"));
}

TEST_F(TaxDoc, AnotherFederalDataVersionConvertsEveryFormAndDropsTheHistory) {
    for (bool otherVersion : {false, true}) {
        SCOPED_TRACE(otherVersion ? "2003.0" : "same version");
        ASSERT_TRUE(doc_->OnNewDocument());
        FillReturn();
        SetHistory(history_);
        const std::string path = File(otherVersion ? "old.ta3" : "same.ta3");
        SaveAs(path);
        // The always-present interview form went missing: only a conversion makes it again.
        EditReturn(path, {{"FORMDATA_FEDERAL_USFINTERVIEWA_1", ""}});
        // Only the version word of MODDATA_FEDERAL changes, to 2003.0.
        if (otherVersion) EditReturn(path, {{"MODDATA_FEDERAL", "2003.0 1.0 ACTIVE"}});

        ASSERT_TRUE(doc_->OnOpenDocument(path));
        EXPECT_EQ(FieldAt(Federal(), "USDW2", 2, "WAGES")->GetAmount(), 150000);
        EXPECT_EQ(Federal()->GetCopyCount(Federal()->FindForm("USFINTERVIEWA")), otherVersion ? 1 : 0);
        EXPECT_EQ(history_.HistoryQuestions().empty(), otherVersion);
        EXPECT_EQ(history_.Entries().empty(), otherVersion);
        // The AppF03PtrArray record (the one the history test reads as question history) is gone
        // after a conversion.
        EXPECT_EQ(doc_->GetReturnFile().HasRecord("AppF03PtrArray"), !otherVersion);
    }
}

TEST_F(TaxDoc, DeleteCopyTakesExactlyItsOwnDetailRecords) {
    ASSERT_TRUE(doc_->OnNewDocument());
    const int w2 = Federal()->FindForm("USDW2");
    // Copy identities are never reused, so this makes copy 100.
    for (int i = 1; i < 100; ++i) Federal()->DeleteForm(Federal()->CreateForm(w2, 0, 0));
    FormCopy* copy = Federal()->CreateForm(w2, 0, 0);
    ASSERT_EQ(copy->GetCopyNumber(), 100);

    CMemDataFile& file = doc_->GetReturnFile();
    // Both record kinds, DL and DN, are to be removed, including one with a field index other than
    // 0.
    const std::vector<std::string> doomed = {DetailRecordKey("DL", "FEDERAL", "USDW2", 100, "WAGES", 0),
                                             DetailRecordKey("DN", "FEDERAL", "USDW2", 100, "BOX12AMT", 2)};
    // The kept keys are traps: copies 1000 and 10 share digits with 100, USDW2C starts with USDW2,
    // the same form and copy sit under ZZ, and EFILEDATA is not a detail record. DeleteCopy must
    // match each part of the key whole.
    const std::vector<std::string> kept = {DetailRecordKey("DL", "FEDERAL", "USDW2", 1000, "WAGES", 0),
                                           DetailRecordKey("DL", "FEDERAL", "USDW2", 10, "WAGES", 0),
                                           DetailRecordKey("DN", "FEDERAL", "USDW2C", 100, "WAGES", 0),
                                           DetailRecordKey("DL", "ZZ", "USDW2", 100, "WAGES", 0), "EFILEDATA"};
    for (const auto* keys : {&doomed, &kept})
        for (const std::string& key : *keys) file.WriteRecord(key, "x", 1);

    modules_.GetFederalModule()->DeleteCopy(copy, &file);
    EXPECT_EQ(Federal()->GetCopyCount(w2), 0);
    for (const std::string& key : doomed) EXPECT_FALSE(file.HasRecord(key)) << key;
    for (const std::string& key : kept) EXPECT_TRUE(file.HasRecord(key)) << key;
}

TEST_F(TaxDoc, SavedHistoryKeepsTheFirstAndMostRecentQuestionsWithoutAuditOrGlue) {
    const struct {
        int maxHistory;
        std::vector<std::string> names;
        int writtenBack;
    } cases[] = {
        {3, {"Q1", "Q9", "Q10"}, 3},
        {1, {"Q1"}, 1},
        {0, {"Q1", "Q2", "Q3", "Q4", "Q5", "Q6", "Q7", "Q8", "Q9", "Q10"}, 200},
    };
    // Twelve questions are saved: Q1 to Q10, an audit question after Q5, and glue questions after
    // Q9 and at the end. With a limit of 3, that leaves Q1 plus the two most recent that can be
    // saved, Q9 and Q10.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.maxHistory);
        ASSERT_TRUE(doc_->OnNewDocument());
        for (int i = 1; i <= 10; ++i) {
            history_.Questions().push_back(Question("IV_USInterview", "Q" + std::to_string(i)));
            if (i == 5) history_.Questions().push_back(Question("AD_USChecks", "Wages"));
            if (i == 9) history_.Questions().push_back(Question("IV_USInterview", "AUDIT-GLUE-W2"));
        }
        history_.Questions().push_back(Question("IV_USInterview", "AUDIT-GLUE-END"));
        // The limit is read from the settings when the document saves.
        settings_.WriteInt("DATA", "MAXHISTORY", c.maxHistory);
        const std::string path = File("history" + std::to_string(c.maxHistory) + ".ta3");
        SaveAs(path);
        // A setting of 0 is written back as 200 and keeps all ten questions, whereas
        // EncodeSavedHistory called with 0 directly keeps only the first. So the document replaces
        // 0 before encoding; 3 and 1 stay as they are.
        EXPECT_EQ(settings_.GetInt("DATA", "MAXHISTORY", -1), c.writtenBack);
        ASSERT_TRUE(doc_->OnOpenDocument(path));
        EXPECT_EQ(Names(history_.HistoryQuestions()), c.names);
    }
}

TEST_F(TaxDoc, HistoryComesBackOnlyAfterAFinishedSaveAndWhenAskedFor) {
    ASSERT_TRUE(doc_->OnNewDocument());
    SetHistory(history_);
    const std::string path = File("history.ta3");
    SaveAs(path);
    // A finished save leaves LOADHISTORY at 1.
    EXPECT_EQ(settings_.GetInt("DATA", "LOADHISTORY", 0), 1);
    {
        // Earlier years' records are dropped on every open.
        CMemDataFile file;
        ASSERT_EQ(file.Open(path), 1);
        file.WriteRecord("AppFinal02History", "old", 3);
        file.WriteRecord("AppF99PtrArray", "old", 3);
        ASSERT_EQ(file.Save(path), 1);
    }
    // The question record's bytes are kept, so the damage case can write back a cut-off copy of
    // them.
    const std::vector<uint8_t> questions = [&] {
        CMemDataFile file;
        file.Open(path);
        std::vector<uint8_t> bytes;
        file.ReadRecordBytes("AppF03PtrArray", bytes);
        return bytes;
    }();

    // The damaged case comes last because the cut record stays in the file, which would break
    // every case after it.
    const struct {
        const char* name;
        int closed;
        int loadHistory;
        bool damaged;
        bool restored;
    } cases[] = {
        {"finished save, loading on", 1, 1, false, true},
        {"a save was cut short", 0, 1, false, false},
        {"loading switched off", 1, 0, false, false},
        {"damaged question record", 1, 1, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.damaged) {
            CMemDataFile file;
            ASSERT_EQ(file.Open(path), 1);
            // Only the first 20 bytes are kept, which the decoder must refuse.
            std::vector<uint8_t> cut(questions.begin(), questions.begin() + 20);
            file.WriteRecord("AppF03PtrArray", cut.data(), static_cast<uint32_t>(cut.size()));
            ASSERT_EQ(file.Save(path), 1);
        }
        settings_.WriteInt("DATA", "CLOSED", c.closed);
        settings_.WriteInt("DATA", "LOADHISTORY", c.loadHistory);
        // The history is filled before each open, so finding it empty afterwards shows the open
        // cleared it.
        SetHistory(history_);
        ASSERT_TRUE(doc_->OnOpenDocument(path));
        EXPECT_EQ(history_.HistoryQuestions().size(), c.restored ? 2u : 0u);
        EXPECT_EQ(history_.Entries().size(), c.restored ? 5u : 0u);
        EXPECT_FALSE(doc_->GetReturnFile().HasRecord("AppFinal02History"));
        // AppF99PtrArray goes only when the last save finished and loading is on, even if the
        // question record is damaged. AppFinal02History goes every time.
        EXPECT_EQ(doc_->GetReturnFile().HasRecord("AppF99PtrArray"), !(c.closed == 1 && c.loadHistory == 1));
    }
}

TEST_F(TaxDoc, AWrongPasswordAsksAgainAndCancelKeepsThePreviousReturn) {
    ASSERT_TRUE(doc_->OnNewDocument());
    EXPECT_TRUE(FieldAt(Federal(), "USF1040", 1, "FNAME")->SetText("Protected"));
    // The password is stored with a capital S; the lower-case try below must be refused.
    doc_->GetReturnFile().WriteRecord("AppPassword", "Secret", 6);
    const std::string locked = File("Locked.ta3");
    SaveAs(locked);

    ASSERT_TRUE(doc_->OnNewDocument());
    FillReturn();
    SetHistory(history_);
    doc_->GetReturnFile().WriteRecord("EFILEDATA", "previous", 8);
    const std::string previous = File("Previous.ta3");
    SaveAs(previous);
    // This amount is changed without saving. A cancelled open must leave it, and the modified
    // flag, in place.
    EXPECT_TRUE(FieldAt(Federal(), "USDW2", 1, "WAGES")->SetAmount(100));  // unsaved, still the user's
    doc_->SetModified(true);
    ui_ = ScriptedUi();
    // Script: a wrong password and OK to its message, the lower-case one and OK, then cancel. That
    // makes six UI records: three prompts and three messages.
    ui_.QueueReply("wrong");
    ui_.QueueAnswer(MsgAnswer::Ok);
    ui_.QueueReply("secret");  // case matters
    ui_.QueueAnswer(MsgAnswer::Ok);
    ui_.QueueReply(std::nullopt);

    EXPECT_FALSE(doc_->OnOpenDocument(locked));
    EXPECT_THAT(ui_.Messages(),
                ElementsAre("Invalid password, access to this file is denied.",
                            "Invalid password, access to this file is denied.",
                            "Unable to open " + locked + " file. Please verify the file still exists on your computer."));
    ASSERT_EQ(ui_.Records().size(), 6u);
    EXPECT_EQ(ui_.Records()[0].text,
              "The return Locked.ta3 is password protected. Enter the correct password below and click the OK button.");
    // The prompt is asked as a password field.
    EXPECT_TRUE(ui_.Records()[0].password);
    EXPECT_EQ(ui_.Records()[1].icon, MsgIcon::Stop);

    // The earlier return's path, unsaved change, history and last-file setting are all untouched.
    EXPECT_EQ(doc_->GetPathName(), FullPath(previous));
    EXPECT_TRUE(doc_->IsModified());
    EXPECT_EQ(FieldAt(Federal(), "USDW2", 1, "WAGES")->GetAmount(), 100);
    EXPECT_EQ(history_.HistoryQuestions().size(), 2u);
    EXPECT_EQ(settings_.GetString("DATA", "LAST FILE OPENED", ""), FullPath(previous));

    ui_.QueueReply("Secret");
    ASSERT_TRUE(doc_->OnOpenDocument(locked));
    EXPECT_EQ(FieldAt(Federal(), "USF1040", 1, "FNAME")->GetText(), "Protected");
    // EFILEDATA from the earlier return does not carry over, because the open replaces the records
    // with the locked file's.
    EXPECT_FALSE(doc_->GetReturnFile().HasRecord("EFILEDATA"));
}

TEST_F(TaxDoc, PasswordChangeAsksForTheOldOneAndAMatchingNewOneAndDeleteTakesItAway) {
    ASSERT_TRUE(doc_->OnNewDocument());
    doc_->GetReturnFile().WriteRecord("AppPassword", "old-one", 7);
    const std::string path = File("Guarded.ta3");
    SaveAs(path);
    ui_ = ScriptedUi();
    // Script: the old password, a mismatched pair and OK, an empty pair and OK, then a matching
    // pair.
    ui_.QueueReply("old-one");
    ui_.QueueNewPassword(Ui::NewPassword{"new-one", "new-onf"});
    ui_.QueueAnswer(MsgAnswer::Ok);
    ui_.QueueNewPassword(Ui::NewPassword{"", ""});
    ui_.QueueAnswer(MsgAnswer::Ok);
    ui_.QueueNewPassword(Ui::NewPassword{"new-one", "new-one"});
    ASSERT_TRUE(doc_->PasswordAddOrChange());
    EXPECT_THAT(ui_.Messages(),
                ElementsAre("The two passwords do not match.\n\nPlease type the same password in both boxes.",
                            "Please type a password."));
    // The old password is asked for before the new-password dialog, which is titled for changing.
    EXPECT_EQ(ui_.Records()[0].text, "Before assigning a new password, you must enter the old password below.");
    EXPECT_EQ(ui_.Records()[1].text, "Change Password");
    EXPECT_EQ(ui_.Records()[1].kind, ScriptedUi::Kind::NewPassword);
    // The return already has a name, so it is saved under that name without asking.
    EXPECT_FALSE(doc_->IsModified());  // saved under its name, no dialog
    // Every queued answer was used, so no dialog was skipped.
    EXPECT_EQ(ui_.PendingAnswers(), 0u);

    std::vector<uint8_t> stored;
    CMemDataFile saved;
    ASSERT_EQ(saved.Open(path), 1);
    ASSERT_TRUE(saved.ReadRecordBytes("AppPassword", stored));
    // Exactly the seven bytes of the password are stored.
    EXPECT_EQ(std::string(stored.begin(), stored.end()), "new-one");  // no zero byte: others read it so
    saved.Close(true);

    ui_ = ScriptedUi();
    // A wrong old password followed by cancel leaves the password in place.
    ui_.QueueReply("old-one");
    ui_.QueueAnswer(MsgAnswer::Ok);
    ui_.QueueReply(std::nullopt);
    EXPECT_FALSE(doc_->PasswordDelete());
    EXPECT_TRUE(doc_->HasPassword());

    ui_ = ScriptedUi();
    ui_.QueueReply("new-one");
    // The right password removes it, shows a warning and saves the file without the AppPassword
    // record.
    ASSERT_TRUE(doc_->PasswordDelete());
    EXPECT_THAT(ui_.Messages(), ElementsAre("Warning: This file is no longer password protected."));
    EXPECT_EQ(ui_.Records().back().icon, MsgIcon::Warning);
    EXPECT_FALSE(doc_->HasPassword());
    ASSERT_EQ(saved.Open(path), 1);
    EXPECT_FALSE(saved.HasRecord("AppPassword"));
    // No text the program showed ever held a password.
    for (const auto& record : ui_.Records()) EXPECT_THAT(record.text, ::testing::Not(HasSubstr("new-one")));
}

TEST_F(TaxDoc, AReadOnlyReturnOpensAfterItsAttributeIsRemoved) {
    ASSERT_TRUE(doc_->OnNewDocument());
    FillReturn();
    const std::string path = File("ReadOnly.ta3");
    SaveAs(path);
    // Mode 0444 takes write permission away from everyone.
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    ASSERT_TRUE(doc_->OnNewDocument());
    ASSERT_TRUE(doc_->OnOpenDocument(path));
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // After opening, the owner's write bit is back on.
    EXPECT_TRUE(st.st_mode & S_IWUSR);
    EXPECT_EQ(FieldAt(Federal(), "USF1040", 1, "FNAME")->GetText(), "Ada");
}

TEST_F(TaxDoc, AFailedSaveLeavesTheDocumentModifiedUnderItsOldName) {
    ASSERT_TRUE(doc_->OnNewDocument());
    FillReturn();
    // The folder does not exist, so the save must fail.
    const std::string nowhere = File("missing-folder/Ada.ta3");
    ui_.QueueReply(nowhere);
    EXPECT_FALSE(doc_->FileSaveAs());
    // The reason comes with the message.
    EXPECT_THAT(ui_.Messages(), ElementsAre(::testing::AllOf(::testing::StartsWith("Unable to save " + nowhere + "\n\n"),
                                                  HasSubstr("No such file or directory"))));
    EXPECT_TRUE(doc_->IsModified());
    EXPECT_TRUE(doc_->IsUntitled());
    // The form's Modified field is still set, as the failed save found it.
    EXPECT_TRUE(FieldAt(Federal(), "USF1040", 1, "Modified")->IsSet());

    ui_ = ScriptedUi();
    // A name whose base is "untitled", even in lower case, is refused, and nothing is written.
    ui_.QueueReply(File("untitled.ta3"));
    EXPECT_FALSE(doc_->FileSave());
    EXPECT_THAT(ui_.Messages(), ElementsAre("Untitled is an invalid file name"));
    // The dialog offers a name built from the taxpayer's first and last name and the year.
    EXPECT_EQ(ui_.Records()[0].request.initialName, "Ada Lovelace's 2003 Tax Return");
    EXPECT_FALSE(fs::exists(File("untitled.ta3")));
}

TEST_F(TaxDoc, SaveModifiedAsksWithTheTitleAndFollowsTheAnswer) {
    const struct {
        MsgAnswer answer;
        bool result;
        bool saved;
    } cases[] = {{MsgAnswer::No, true, false}, {MsgAnswer::Cancel, false, false}, {MsgAnswer::Yes, true, true}};
    ASSERT_TRUE(doc_->OnNewDocument());
    const std::string path = File("Asked.ta3");
    SaveAs(path);
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.answer));
        EXPECT_TRUE(FieldAt(Federal(), "USF1040", 1, "LNAME")->SetText("Changed"));
        doc_->SetModified(true);
        ui_ = ScriptedUi();
        ui_.QueueAnswer(c.answer);
        EXPECT_EQ(doc_->SaveModified(), c.result);
        EXPECT_THAT(ui_.Messages(), ElementsAre("Save changes to Asked.ta3?"));
        EXPECT_EQ(doc_->IsModified(), !c.saved);
        CDataFile file;
        file.Open(path);
        // The header note starts with the last name, so "Changed" shows up only when the answer
        // saved the file.
        EXPECT_EQ(file.GetHeaderNote().rfind("Changed", 0) == 0, c.saved);
    }
}

TEST_F(TaxDoc, AReturnOfAnotherYearBecomesAnEmptyUntitledReturn) {
    ASSERT_TRUE(doc_->OnNewDocument());
    FillReturn();
    const std::string path = File("Later.ta3");
    SaveAs(path);
    // Only the year in APPDATA changes, to 2004.
    EditReturn(path, {{"APPDATA", "2004 Tolvar FINAL 1.0 1.0 1.0 0.0 0.0"}});
    const std::vector<uint8_t> before = ReadBytes(path);
    ui_ = ScriptedUi();
    // The open still succeeds, but it gives an empty, untitled return with ZZ off after the
    // message.
    EXPECT_TRUE(doc_->OnOpenDocument(path));
    EXPECT_THAT(ui_.Messages(), ElementsAre("Unable to load return data.\n\nThe file was not created by Tolvar 2003.  "
                                            "An empty return will be created."));
    EXPECT_TRUE(doc_->IsUntitled());
    EXPECT_EQ(FieldAt(Federal(), "USF1040", 1, "FNAME")->GetText(), "");
    EXPECT_FALSE(modules_.FindModule("ZZ")->IsActive());
    doc_->SetModified(true);
    // Cancelling the name dialog makes the save fail, and the other year's file keeps its bytes.
    ui_.QueueReply(std::nullopt);
    EXPECT_FALSE(doc_->FileSave());  // asks for a name rather than writing over the other year's file
    EXPECT_EQ(ReadBytes(path), before);
}

}  // namespace
}  // namespace tolvar::test
