/*
 * Holds one tax return: it ties an in-memory data file to the module set, the UI and the settings,
 * and runs new, open, save, password and interview-history work on it. The constructor gives the
 * file to the modules, which read it on open (LoadReturnData) and fill it on save
 * (StoreReturnData) before the file is written out as a whole. A lock on a return's path is first
 * held in pendingLock_ and moves to lock_ only once an open or a Save As succeeds, so a failure
 * releases it. The settings' DATA section carries the last file opened, the history flags and the
 * save-finished mark read on the next open.
 */
#include "file/TaxDoc.h"


#include <algorithm>
#include <filesystem>
#include <system_error>

#include "engine/FormMgr.h"
#include "file/DataFileCheck.h"
#include "file/HistoryRecords.h"
#include "file/ReturnRecords.h"
#include "platform/FileStatus.h"
#include "platform/PosixFile.h"
#include "platform/Settings.h"
#include "platform/Text.h"
#include "platform/Ui.h"

namespace tolvar {

namespace fs = std::filesystem;

namespace {

constexpr const char* kCaption = "Tolvar 2003";
constexpr const char* kData = "DATA";
constexpr const char* kRecentSection = "Recent File List";
// The recent list holds at most four paths, under the keys File1 to File4.
constexpr int kRecentFiles = 4;

// Records of the interview history that earlier program years wrote.
constexpr const char* kOldHistoryRecords[] = {
    "AppHistory",         "AppFinalHistory",   "AppFinal99History",   "AppPreview00History", "AppPreview00HistoryA",
    "AppFinal00History",  "AppPreview01History", "AppFinal01History", "AppPreview02History", "AppFinal02History"};

std::string FileNameOf(const std::string& path) { return fs::path(path).filename().string(); }

bool IsUntitledName(const std::string& path) {
    // Only the stem is compared, ignoring case, so any folder or extension with the kUntitled stem
    // counts. An empty path does not.
    return !path.empty() && EqualsNoCase1252(fs::path(path).stem().string(), CTaxDoc::kUntitled);
}

// Passwords do not linger in freed memory longer than needed.
void Wipe(std::string& secret) {
    // The writes go through a volatile pointer so the compiler cannot drop the zeroing before the
    // clear.
    volatile char* p = secret.data();
    for (size_t i = 0; i < secret.size(); ++i) p[i] = 0;
    secret.clear();
}

// A file without write permission for its owner is what the read-only attribute is here. A
// missing file is left to the open to report.
bool MakeWritable(const std::string& path) { return MakeFileWritable(path); }

}  // namespace

// The module set keeps a pointer to file_, so the destructor must take it back. The data file gets
// an auto-backup folder only when a data folder is configured.
CTaxDoc::CTaxDoc(ModuleSet& modules, Ui& ui, Settings& settings, TaxDocOptions options)
    : modules_(modules), ui_(ui), settings_(settings), options_(std::move(options)) {
    DataFileEnvironment environment;
    environment.settings = &settings_;
    if (!options_.paths.DataDir().empty()) environment.autoBackupDir = options_.paths.AutoBackupDir().string();
    environment.autoSaveAllowed = options_.autoSaveAllowed;
    file_.SetEnvironment(environment);
    modules_.SetReturnFile(&file_);
    ModuleSet::ReturnEnvironment returnEnvironment;
    returnEnvironment.settings = &settings_;
    returnEnvironment.ui = &ui_;
    returnEnvironment.productProfile = options_.productProfile;
    returnEnvironment.programVersion = options_.programVersion;
    modules_.SetReturnEnvironment(std::move(returnEnvironment));
}

CTaxDoc::~CTaxDoc() {
    // Detaches only when the modules still point at this document's file, so another document's
    // file set later is left in place.
    if (modules_.GetReturnFile() == &file_) modules_.SetReturnFile(nullptr);
}

void CTaxDoc::Message(const std::string& text, MsgIcon icon) {
    ui_.MessageBox(text, kCaption, MsgButtons::Ok, icon);
}

// Any earlier pending lock is dropped first. A lock this document already holds on the same full
// path is enough and leaves nothing pending. Otherwise only a lock held by another process
// refuses. Any other outcome returns true, with the new lock pending until KeepPendingLock or a
// reset.
bool CTaxDoc::LockForUse(const std::string& path, const std::string& refusal) {
    pendingLock_.reset();
    if (lock_ && lock_->Holds() && lock_->LockedPath() == FullPath(path)) return true;
    auto lock = std::make_unique<FileLock>();
    if (lock->Acquire(path) == FileLock::Result::HeldElsewhere) {
        Message(refusal + "\n\nThe return is open in another Tolvar 2003 window. Close it there first: two windows "
                          "saving one return would overwrite each other's work.",
                MsgIcon::Stop);
        return false;
    }
    pendingLock_ = std::move(lock);
    return true;
}

void CTaxDoc::KeepPendingLock() {
    // Replacing lock_ releases the lock on the previous return.
    if (pendingLock_) lock_ = std::move(pendingLock_);
}

std::string CTaxDoc::UntitledPath() const { return (options_.paths.DataDir() / kUntitled).string(); }

// A document that has never had a path counts as untitled.
bool CTaxDoc::IsUntitled() const { return path_.empty() || IsUntitledName(path_); }

void CTaxDoc::ForgetHistoryAndExplorer() {
    if (options_.history) options_.history->ClearHistory();
    settings_.WriteInt(kData, "HISTORY INDEX", 0);
    // Removes the explorer's remembered position, so the next return does not open at a place in
    // the old one.
    for (const char* key : {"ExpMod", "ExpCat", "ExpForm", "ExpCopy", "ExpField"}) settings_.Delete(kData, key);
}

// ---------------------------------------------------------------------------------------------
// New, open, save

bool CTaxDoc::OnNewDocument() {
    // Starts an empty return: the old one, its history and its lock are dropped first. On failure
    // the previous path and modified mark are left as they were.
    settings_.WriteString(kData, "LAST VIEW OPENED", "Interview");
    ForgetHistoryAndExplorer();
    file_.Close(true);
    lock_.reset();
    options_.paths.EnsureDataDir();
    const std::string untitled = UntitledPath();
    // Nothing of a new return goes to the disk before it is saved under a name of its own.
    if (file_.CreateUnwritten(untitled) != 1 || !modules_.CreateEmptyReturn()) {
        Message("Unable to create an Untitled return.\nPlease verify you have room on your drive.", MsgIcon::Stop);
        return false;
    }
    file_.Close(false);
    SetModified(false);
    // SetPathName keeps an untitled path off the recent list and out of LAST FILE OPENED, even
    // with true here.
    SetPathName(untitled, true);
    return true;
}

// Like OnNewDocument, but with no message and leaving the history and the last view alone. The
// path moves to untitled even when creating the empty return fails, so no later save lands on the
// file just read.
bool CTaxDoc::StartUntitled() {
    file_.Close(true);
    lock_.reset();
    pendingLock_.reset();
    options_.paths.EnsureDataDir();
    const std::string untitled = UntitledPath();
    bool ok = file_.CreateUnwritten(untitled) == 1 && modules_.CreateEmptyReturn();
    file_.Close(false);
    SetModified(false);
    SetPathName(untitled, false);
    return ok;
}

bool CTaxDoc::OnOpenDocument(const std::string& path) {
    // Absent, the setting means no save was ever started, so none was cut short.
    const bool lastSaveFinished = settings_.GetInt(kData, "CLOSED", 1) == 1;
    const std::string cannotOpen =
        "Unable to open " + path + " file. Please verify the file still exists on your computer.";
    auto damaged = [&](const DataFileProblem& problem) {
        return "Unable to open " + path + " file. The file is damaged: " + problem.Text() + ".";
    };

    // A failure also drops any lock a caller took for this open.
    if (!MakeWritable(path)) {
        Message("Unable to open file " + path +
                    ".\n\nFile is currently set to Read-Only. You must turn OFF the Read-Only attribute, then attempt "
                    "to open the file again.",
                MsgIcon::Stop);
        pendingLock_.reset();
        return false;
    }
    // Locking is skipped when the option is off, or when a pending lock on this very path is
    // already held.
    if (options_.lockOnOpen && !(pendingLock_ && pendingLock_->LockedPath() == FullPath(path)) &&
        !LockForUse(path, "Unable to open " + path + "."))
        return false;

    // The password is checked on a file of its own, so that a refusal leaves the open return,
    // its records and its history exactly as they were.
    std::vector<uint8_t> bytes;
    {
        CMemDataFile probe;
        const fs::path p(path);
        const int code = probe.Open(path);
        bool ok = code == CDataFile::kOpened &&
                  CheckPassword(probe, "The return " + p.stem().string() + p.extension().string() +
                                           " is password protected. Enter the correct password below and click the "
                                           "OK button.");
        // The raw bytes are read only after the password is accepted.
        if (ok) ok = ReadWholeFile(path, bytes);
        const DataFileProblem problem = probe.GetProblem();
        probe.Close(true);
        if (!ok) {
            pendingLock_.reset();
            // LAST FILE OPENED is pointed back at the return still open, unless that one is
            // untitled.
            if (!IsUntitled()) settings_.WriteString(kData, "LAST FILE OPENED", path_);
            // A bad header or body is reported with the probe's problem text; any other open code
            // gets the generic message.
            Message(code == CDataFile::kBadHeader || code == CDataFile::kBadBody ? damaged(problem) : cannotOpen,
                    MsgIcon::Stop);
            return false;
        }
    }
    // What only a strict look finds (a byte cut from a record, a changed byte) is told with
    // what the modules could not read.
    const DataFileCheckResult check = CheckDataFileBytes(bytes);

    // Past this point the previous return is given up, even if this open fails.
    ForgetHistoryAndExplorer();
    file_.Close(true);
    // info is lastLoad_ itself, so OpenReadablePart can list the problems this load found.
    ModuleSet::LoadInfo& info = lastLoad_;
    info = ModuleSet::LoadInfo{};
    const int code = file_.Open(path);
    bool ok = code == CDataFile::kOpened;
    if (ok) {
        // History is loaded before the module data; LoadHistory also deletes old-year history
        // records from file_.
        LoadHistory(lastSaveFinished);
        ok = modules_.LoadReturnData(&info);
    }
    if (!ok) {
        settings_.WriteString(kData, "LAST FILE OPENED", "");
        Message(code == CDataFile::kBadHeader || code == CDataFile::kBadBody ? damaged(file_.GetProblem()) : cannotOpen,
                MsgIcon::Stop);
        // The modules may hold half of the file now; saving that under the previous name would
        // spoil it, so the document starts over untitled.
        if (options_.history) options_.history->ClearHistory();
        StartUntitled();
        return false;
    }
    // A converted federal return keeps opening, but its history no longer fits it and is dropped.
    if (info.federalConverted && options_.history) options_.history->ClearHistory();
    if (info.otherYear) {
        // The empty return must not be saved over another year's file by the next Save.
        if (options_.history) options_.history->ClearHistory();
        return StartUntitled();
    }
    // The file check's problem is listed first, before what the modules reported.
    if (!check.ok) info.problems.insert(info.problems.begin(), "the file itself: " + check.problem);
    if (!info.problems.empty()) {
        pendingLock_.reset();
        // Both locks go, since the partly read file will not be saved over.
        lock_.reset();
        return OpenReadablePart(path);
    }
    file_.Close(false);
    SetModified(false);
    settings_.WriteString(kData, "LAST FILE OPENED", path);
    SetPathName(path, true);
    // The lock is kept only now that the open has fully succeeded.
    KeepPendingLock();
    // What a save killed half-way left beside the return goes now.
    RemoveStaleTemporaryFiles(path);
    return true;
}

// Returns true even when the user keeps the partial return or the backup cannot be opened, since a
// return is open either way.
bool CTaxDoc::OpenReadablePart(const std::string& path) {
    // The file stays as it is: what could be read becomes an untitled return, so that no save
    // (the user's or the timer's) writes the smaller return over the file.
    file_.Close(false);
    settings_.WriteString(kData, "LAST FILE OPENED", "");
    SetPathName(UntitledPath(), false);
    SetModified(true);
    std::string text = "Part of the return \"" + path + "\" could not be read:\n";
    for (const std::string& problem : lastLoad_.problems) text += "\n- " + problem;
    text +=
        "\n\nThe file is left as it was. What could be read is open as an untitled return (a part of the return "
        "that could not be read starts empty); save it under a new name to keep it.";
    // recovering_ stops the backup offer from being repeated while a backup is being opened.
    const bool offer = options_.offerBackup && !recovering_;
    const std::string backup = offer ? FindBackupOf(path) : std::string();
    if (backup.empty()) {
        if (offer) text += "\n\nNo auto-backup copy of the return was found.";
        Message(text, MsgIcon::Warning);
        return true;
    }
    text += "\n\nAn auto-backup copy of the return was found: \"" + backup +
            "\". Would you like to open it instead?";
    if (ui_.MessageBox(text, kCaption, MsgButtons::YesNo, MsgIcon::Warning) != MsgAnswer::Yes) return true;
    // The untitled part stays open when the copy cannot be opened either.
    OpenBackupInstead(path, backup);
    return true;
}

// Fills file_ with the modified mark, the history and the module data, then writes it to path.
// Each step runs only when the one before succeeded.
bool CTaxDoc::OnSaveDocument(const std::string& path) {
    bool ok = !path.empty();
    if (ok) {
        if (file_.IsOpen()) file_.Close(false);
        // The saved return is, by definition, unchanged since it was saved.
        if (modified_) WriteModifiedField(false);
        // The container writes the whole file beside the old one and swaps it in, so the
        // target is replaced only by a complete return.
        ok = StoreHistory() && modules_.StoreReturnData() && file_.Save(path) == 1;
        if (file_.IsOpen()) file_.Close(false);
        // On failure the mark goes back into the return, which still counts as changed.
        if (!ok && modified_) WriteModifiedField(true);
    }
    if (!ok) {
        const DataFileProblem& problem = file_.GetProblem();
        // The container's problem text is added only when it has one.
        Message("Unable to save " + path + (problem ? "\n\n" + problem.Text() : std::string()), MsgIcon::Stop);
        return false;
    }
    // The return's own mark was cleared before it was stored; writing it again would only
    // recalculate the whole return.
    modified_ = false;
    // The save stands without its automatic copy; the user hears of it once per return.
    if (!file_.GetBackupProblem().empty() && backupWarnedFor_ != FullPath(path)) {
        backupWarnedFor_ = FullPath(path);
        Message("The return was saved, but its auto-backup copy could not be written:\n\n" + file_.GetBackupProblem(),
                MsgIcon::Warning);
    }
    return true;
}

// With replace the document moves to the new path (Save As); without it a copy is written and the
// document keeps its own path. The dialog shows only when there is no target or the target is
// untitled.
bool CTaxDoc::DoSave(const std::optional<std::string>& path, bool replace) {
    std::string target = path.value_or("");
    bool asked = false;
    if (target.empty() || IsUntitledName(target)) {
        FileDialogRequest request;
        request.title = replace ? "Save As" : "Save Copy As";
        request.filter = "2003 Tax Return Files (*.ta3)|*.ta3||";
        request.defaultExtension = "ta3";
        request.initialDir = ReturnsFolder();
        if (FormMgr* federal = modules_.GetFederalFormMgr()) {
            std::string names = Trim(federal->GetNamedText("CombNames"));
            // The suggested name comes from the federal module's CombNames text, when it is not
            // blank.
            if (!names.empty()) request.initialName = names + "'s 2003 Tax Return";
        }
        auto chosen = ui_.SaveFileDialog(request);
        if (!chosen || chosen->empty()) return false;
        target = *chosen;
        asked = true;
        // An untitled name typed in the dialog is refused too, since saving under it would make
        // the return untitled again.
        if (IsUntitledName(target)) {
            Message("Untitled is an invalid file name", MsgIcon::Stop);
            return false;
        }
    }
    if (!LockForUse(target, "Unable to save " + target + ".")) return false;
    std::error_code ec;
    // Whether the target existed is taken before the save, so a failure removes only a file this
    // save created.
    const bool existed = fs::exists(target, ec);
    bool ok;
    {
        WaitCursor wait(ui_);
        ok = OnSaveDocument(target);
    }
    if (!ok) {
        pendingLock_.reset();
        // Only a file this save made is taken away; a return that was there stays.
        if (asked && !existed) fs::remove(target, ec);
        return false;
    }
    if (replace) {
        SetPathName(target, true);
        KeepPendingLock();
    }
    // A copy's lock is released here, and after a Save As nothing is left pending.
    pendingLock_.reset();
    return true;
}

void CTaxDoc::SetPathName(const std::string& path, bool addToRecentList) {
    const bool untitled = IsUntitledName(path);
    // The path is stored in full, and the title is its file name alone.
    path_ = FullPath(path);
    if (!untitled) settings_.WriteString(kData, "LAST FILE OPENED", path_);
    title_ = FileNameOf(path_);
    if (addToRecentList && !untitled) AddToRecentList(path_);
}

// The path moves to the front: with [A,B,C,D], adding C gives [C,A,B,D]; adding E gives [E,A,B,C]
// and D drops off. Keys past the list's end are deleted.
void CTaxDoc::AddToRecentList(const std::string& path) {
    std::vector<std::string> files = GetRecentFiles();
    files.erase(std::remove(files.begin(), files.end(), path), files.end());
    files.insert(files.begin(), path);
    if (files.size() > kRecentFiles) files.resize(kRecentFiles);
    for (int i = 0; i < kRecentFiles; ++i) {
        const std::string key = "File" + std::to_string(i + 1);
        if (static_cast<size_t>(i) < files.size()) settings_.WriteString(kRecentSection, key, files[static_cast<size_t>(i)]);
        else settings_.Delete(kRecentSection, key);
    }
}

std::vector<std::string> CTaxDoc::GetRecentFiles() const {
    std::vector<std::string> files;
    for (int i = 1; i <= kRecentFiles; ++i) {
        std::string file = settings_.GetString(kRecentSection, "File" + std::to_string(i), "");
        // Empty entries are skipped, so gaps in the stored list close up.
        if (!file.empty()) files.push_back(std::move(file));
    }
    return files;
}

// true means the caller may go on: nothing was changed, the user chose No, or the save succeeded.
// Cancel or a closed box gives false.
bool CTaxDoc::SaveModified() {
    if (!modified_) return true;
    // The name falls back from the title to the path, then to kUntitled.
    const std::string name = !title_.empty() ? title_ : !path_.empty() ? path_ : std::string(kUntitled);
    switch (ui_.MessageBox("Save changes to " + name + "?", kCaption, MsgButtons::YesNoCancel, MsgIcon::Warning)) {
        case MsgAnswer::Yes: return FileSave();
        case MsgAnswer::No: return true;
        default: return false;
    }
}

void CTaxDoc::SetModified(bool modified) {
    modified_ = modified;
    // The mark is kept both here and in the return itself.
    WriteModifiedField(modified);
}

// Sets the "Modified" check box on the first copy of USF1040 in the federal module. A zero form or
// field number counts as not found, and any missing piece makes this a no-op.
void CTaxDoc::WriteModifiedField(bool modified) {
    // The calculation library sees the flag too.
    FormMgr* federal = modules_.GetFederalFormMgr();
    if (!federal) return;
    int form = federal->FindForm("USF1040");
    FormCopy* copy = form ? federal->GetForm(form, 1) : nullptr;
    int number = copy ? federal->FindField(form, "Modified", 0) : 0;
    Field* field = number ? copy->GetField(number) : nullptr;
    if (!field) return;
    field->SetChecked(modified ? 1 : 0);
    field->Commit();
}

bool CTaxDoc::FileNew() { return SaveModified() && OnNewDocument(); }

bool CTaxDoc::FileOpen() {
    if (!SaveModified()) return false;
    FileDialogRequest request;
    request.title = "Open";
    request.filter = "2003 Tax Return Files (*.ta3)|*.ta3||";
    request.defaultExtension = "ta3";
    request.initialDir = ReturnsFolder();
    auto chosen = ui_.OpenFileDialog(request);
    if (!chosen || chosen->empty()) return false;
    return OpenWithRecovery(*chosen);
}

bool CTaxDoc::OpenDocumentFile(const std::string& path) { return SaveModified() && OpenWithRecovery(path); }

// ---------------------------------------------------------------------------------------------
// Password

bool CTaxDoc::CheckPassword(const CDataFile& file, const std::string& prompt) {
    // A return without a password record is accepted at once. The stored bytes get a zero
    // appended, so the expected text ends at the first zero byte, and the buffer is zeroed right
    // after copying.
    std::vector<uint8_t> stored;
    if (!file.ReadRecordBytes(records::kPassword, stored)) return true;
    stored.push_back(0);
    std::string expected(reinterpret_cast<const char*>(stored.data()));
    std::fill(stored.begin(), stored.end(), 0);
    const std::string text =
        prompt.empty()
            ? "This return is password protected. Enter the correct password below and click the OK button."
            : prompt;
    bool accepted = false;
    // Asks again after each wrong entry until the right one comes or the prompt is cancelled,
    // which refuses. Each typed entry is wiped once compared.
    for (;;) {
        auto typed = ui_.Prompt(text, "Password", "", true);
        if (!typed) break;
        accepted = *typed == expected;
        Wipe(*typed);
        if (accepted) break;
        Message("Invalid password, access to this file is denied.", MsgIcon::Stop);
    }
    Wipe(expected);
    return accepted;
}

bool CTaxDoc::CheckReturnPassword(const std::string& prompt) { return CheckPassword(file_, prompt); }

bool CTaxDoc::HasPassword() const { return file_.HasRecord(records::kPassword); }

// The old password is asked first, and passes at once when none is set. The prompt repeats until
// both entries match and are not empty; cancelling returns false.
bool CTaxDoc::PasswordAddOrChange() {
    if (!CheckReturnPassword("Before assigning a new password, you must enter the old password below.")) return false;
    std::optional<Ui::NewPassword> entries;
    const char* caption = HasPassword() ? "Change Password" : "Add Password";
    for (;;) {
        entries = ui_.PromptNewPassword(caption);
        if (!entries) return false;
        if (!entries->password.empty() && entries->password == entries->confirmation) break;
        const bool missing = entries->password.empty();
        Wipe(entries->password);
        Wipe(entries->confirmation);
        Message(missing ? "Please type a password." : "The two passwords do not match.\n\nPlease type the same password in both boxes.",
                MsgIcon::Stop);
    }
    // The password is written without a zero byte, so CheckPassword's appended zero ends it.
    const bool written = file_.WriteRecord(records::kPassword, entries->password.data(),
                                           static_cast<uint32_t>(entries->password.size())) == 1;
    Wipe(entries->password);
    Wipe(entries->confirmation);
    if (!written) return false;
    // The new password is saved at once, and true is returned once the record is written.
    SetModified(true);
    FileSave();
    return true;
}

bool CTaxDoc::PasswordDelete() {
    if (!CheckReturnPassword("To delete the current password, enter the password below and click the OK button."))
        return false;
    // Nothing is marked modified when the record could not be deleted.
    if (file_.DeleteRecord(records::kPassword) != 1) return false;
    SetModified(true);
    Message("Warning: This file is no longer password protected.", MsgIcon::Warning);
    FileSave();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Interview history

bool CTaxDoc::StoreHistory() {
    // Without a history store there is nothing to write, and the save goes on.
    HistoryStore* history = options_.history;
    if (!history) return true;
    int maxHistory = settings_.GetInt(kData, "MAXHISTORY", 0);
    // A missing or non-positive MAXHISTORY becomes 200 and is written back, so the setting exists
    // after the first save.
    if (maxHistory < 1) {
        maxHistory = 200;
        settings_.WriteInt(kData, "MAXHISTORY", maxHistory);
    }
    // A history that is empty now must not come back from an older record on the next open.
    // The records are encoded straight from the history, into room the last save used.
    std::vector<uint8_t>& bytes = historyBytes_;
    // historyBytes_ is reused for both records, keeping its room between saves.
    EncodeSavedHistory(*history, maxHistory, bytes);
    if (bytes.empty()) {
        file_.DeleteRecord(records::kQuestionHistory);
    } else if (file_.WriteRecord(records::kQuestionHistory, bytes.data(), static_cast<uint32_t>(bytes.size())) != 1) {
        return false;
    }
    EncodeNavigationList(history->NavigationList(), bytes);
    if (bytes.empty()) {
        file_.DeleteRecord(records::kStepHistory);
    } else {
        if (file_.WriteRecord(records::kStepHistory, bytes.data(), static_cast<uint32_t>(bytes.size())) != 1) return false;
        // LOADHISTORY set to 1 tells the next open to restore the history.
        settings_.WriteInt(kData, "LOADHISTORY", 1);
    }
    return true;
}

// The old-year history records are deleted from file_ even when there is no history store, so they
// are gone from the next save.
void CTaxDoc::LoadHistory(bool lastSaveFinished) {
    for (const char* key : kOldHistoryRecords) file_.DeleteRecord(key);
    HistoryStore* history = options_.history;
    if (!history) return;
    history->ClearHistory();
    // History is restored only when the last save finished and LOADHISTORY is 1, which it is when
    // the setting is absent.
    if (!lastSaveFinished || settings_.GetInt(kData, "LOADHISTORY", 1) != 1) return;
    file_.DeleteRecord("AppF99PtrArray");
    file_.DeleteRecord("AppP00PtrArray");
    std::vector<uint8_t> bytes;
    if (!file_.ReadRecordBytes(records::kQuestionHistory, bytes)) return;
    auto questions = DecodeQuestionHistory(bytes);
    if (!questions) return;
    history->RestoreQuestions(std::move(*questions));
    // The navigation list is restored only after the question history decoded, and on its own
    // record alone.
    if (!file_.ReadRecordBytes(records::kStepHistory, bytes)) return;
    if (auto entries = DecodeNavigationList(bytes)) history->RestoreNavigationList(std::move(*entries));
}

}  // namespace tolvar
