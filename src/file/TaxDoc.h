#pragma once
// The return document: the program's one open return. It creates, opens and saves return
// files (.ta3), keeps the return's password and interview history in them, and runs the file
// commands around them: backup, restore, recovery of a damaged file, deleting a return, and
// importing last year's return.
//
// The return's data lives in the modules' form managers while it is worked on; the records of
// the return file that are not the modules' (password, history, line item details, other
// parts' records) live in the document's CMemDataFile, which is open only during new, open
// and save. Every question and message goes through the Ui seam, every setting through the
// Settings seam.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "file/DataFile.h"
#include "file/ModuleSet.h"
#include "platform/AppPaths.h"
#include "platform/FileLock.h"

namespace tolvar {

class HistoryStore;
class Settings;
class Ui;
enum class MsgIcon;

struct TaxDocOptions {
    AppPaths paths;                 // the data folder holds the untitled working return and Auto-Backup/
    std::string productProfile;     // "Tolvar03.ini"; empty: no installed versions known
    HistoryStore* history = nullptr;  // the interview history; null keeps none
    bool* autoSaveAllowed = nullptr;  // cleared while a save runs
    const Settings* priorYearSettings = nullptr;  // the 2002 program's profile (its "LAST FILE OPENED")
    std::string programVersion = "1.0";
    // The program keeps the return it has open locked, so that a second program neither opens
    // nor overwrites it; a tool that only reads leaves the lock to its save.
    bool lockOnOpen = true;
    // A return that reads only in part is offered its auto-backup copy; a tool leaves the
    // user's files as they are.
    bool offerBackup = true;
};

class CTaxDoc {
public:
    static constexpr const char* kUntitled = "Untitled";

    CTaxDoc(ModuleSet& modules, Ui& ui, Settings& settings, TaxDocOptions options);
    ~CTaxDoc();
    CTaxDoc(const CTaxDoc&) = delete;
    CTaxDoc& operator=(const CTaxDoc&) = delete;

    // A new, empty, untitled return in the data folder's working file.
    bool OnNewDocument();
    // Opens a return file; on success it is the document's path. A refused password leaves
    // the previous return as it was.
    bool OnOpenDocument(const std::string& path);
    // Saves the return under path (the document's path is not changed here).
    bool OnSaveDocument(const std::string& path);
    // The Save (path given) and Save As (none) commands; asks for a name when there is none or
    // the return is untitled. With replace the saved path becomes the document's.
    bool DoSave(const std::optional<std::string>& path, bool replace);
    void SetPathName(const std::string& path, bool addToRecentList);
    // Asks whether to save a modified return; false when the user cancels or the save fails.
    bool SaveModified();
    void SetModified(bool modified);
    bool IsModified() const { return modified_; }

    const std::string& GetPathName() const { return path_; }
    const std::string& GetTitle() const { return title_; }
    bool IsUntitled() const;
    // The folder the file dialogs start in: the open return's, the last opened, the data folder.
    std::string ReturnsFolder() const;
    std::string UntitledPath() const;

    // Menu commands.
    bool FileNew();                               // SaveModified, then a new return
    bool FileOpen();                              // SaveModified, the open dialog, open with recovery
    bool OpenDocumentFile(const std::string& path);  // a return named on the command line or the recent list
    bool FileSave() { return DoSave(path_, true); }
    bool FileSaveAs() { return DoSave(std::nullopt, true); }
    std::vector<std::string> GetRecentFiles() const;

    // Password.
    bool CheckReturnPassword(const std::string& prompt);
    bool HasPassword() const;  // enables the change and delete commands
    bool PasswordAddOrChange();
    bool PasswordDelete();

    // Interview history records. LoadHistory restores only when the last save finished
    // ("CLOSED") and "LOADHISTORY" asks for it.
    bool StoreHistory();
    void LoadHistory(bool lastSaveFinished);

    // Backup, restore, recovery, deletion, prior-year import (file/TaxDocFileCommands.cpp).
    // A damaged file is named as such, with what is wrong and where, and its auto-backup copy
    // is offered when there is one.
    bool OpenWithRecovery(const std::string& path);
    // The auto-backup copy of a return: the one beside it (path + ".bk3"), else the one the
    // save keeps in the data folder's Auto-Backup; empty when there is neither.
    std::string FindBackupOf(const std::string& path) const;
    bool Backup();
    bool Restore();
    bool DeleteReturn();
    bool ImportPriorYearCommand();
    bool ImportPriorYear(const std::string& path, bool askFirst);
    bool ToggleAutoBackup();  // the new state
    // Whether any copy of the open return holds entered data.
    bool HoldsEnteredData() const;

    // What the last open found: another year's return, a converted one, module records that
    // did not load (their module started empty).
    const ModuleSet::LoadInfo& GetLastLoadInfo() const { return lastLoad_; }
    CMemDataFile& GetReturnFile() { return file_; }
    ModuleSet& GetModules() { return modules_; }

private:
    bool CheckPassword(const CDataFile& file, const std::string& prompt);
    void ForgetHistoryAndExplorer();
    void WriteModifiedField(bool modified);
    void AddToRecentList(const std::string& path);
    // After an open that went wrong half-way: an empty untitled return, without questions.
    bool StartUntitled();
    // After an open that read only part of the file: that part as an untitled return, the file
    // left alone, the user told what was not read and offered the auto-backup copy.
    bool OpenReadablePart(const std::string& path);
    // Takes the lock of path into pendingLock_ (nothing to take when the document holds it
    // already); false, with the user told, when another program holds it. A return stays
    // locked while it is the document's, so that a second program can neither open nor
    // overwrite it.
    bool LockForUse(const std::string& path, const std::string& refusal);
    void KeepPendingLock();
    // Replaces a damaged return by its backup copy, keeping the damaged file beside it as
    // path + ".damaged", and opens it; false (the user told why) when the copy does not open.
    bool OpenBackupInstead(const std::string& path, const std::string& backup);
    // Tells of a damaged file and offers its backup copy; true when the copy was opened.
    bool OfferBackup(const std::string& path, const DataFileProblem& damage);
    // Asks to save an untitled or modified return first; false ends the command.
    bool SaveFirst(const std::string& question);
    void Message(const std::string& text, MsgIcon icon);

    ModuleSet& modules_;
    Ui& ui_;
    Settings& settings_;
    TaxDocOptions options_;
    CMemDataFile file_;
    std::string path_;
    std::string title_;
    bool modified_ = false;
    bool recovering_ = false;  // opening a backup copy: no second offer of one
    std::unique_ptr<FileLock> lock_;         // the document's return, while it is open here
    std::unique_ptr<FileLock> pendingLock_;  // a return being opened or saved under a new name
    std::string backupWarnedFor_;  // the return whose missing auto-backup copy was told
    ModuleSet::LoadInfo lastLoad_;
    // The history records of the last save, encoded: the next save builds its own in the same
    // room.
    std::vector<uint8_t> historyBytes_;
};

}  // namespace tolvar
