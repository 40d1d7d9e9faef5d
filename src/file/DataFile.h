#pragma once
// Keyed data files: a flat file of named records behind a fixed header, a key list and an
// index. Return files (.ta3), their backups (.bk3), module data files (.DAT) and help books
// all use it.
//
// Layout (all integers little-endian, unsigned, no padding):
//
//   offset  size  field
//   0       100   signature "Tolvar Data File, by Harrow Brook Software,Inc." then zero bytes
//   100     4     version: 20 is written, 10 and 20 are read
//   104     4     record count N
//   108     2     version 20 only: length L of the header note, its zero byte included
//   110     L     version 20 only: the note and its zero byte
//   then    ...   key list: N keys in record order, each followed by a zero byte, then one more
//                 zero byte (an empty key) ending the list; keys are upper case
//   then    8*N   index: (offset from the start of the file, size) per record, 4 bytes each
//   then    ...   the records' bytes back to back, in record order
//   end     4     checksum: sum mod 2^32 of every whole 32-bit word before it (readers ignore it)
//
// CDataFile reads the key list and index at open and fetches record bytes on demand; it is
// used read-only. CMemDataFile reads every record into memory and writes the file anew on save.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/PosixFile.h"

namespace tolvar {

class Settings;

struct DataFileRecord {
    std::string key;             // upper case
    uint32_t offset = 0;         // CDataFile: where the bytes are in the file
    uint32_t size = 0;
    std::vector<uint8_t> bytes;  // CMemDataFile: the record itself
};

// What is wrong with a data file and where it shows: empty when nothing is. Also the reason a
// save failed (the system's error text), with no place.
struct DataFileProblem {
    std::string what;     // "record FORMDATA_FEDERAL_USDW2_1 of 120 bytes runs off the end of the file"
    uint64_t offset = 0;  // the byte of the file where it shows
    bool hasOffset = false;

    explicit operator bool() const { return !what.empty(); }
    // "what at byte N", or just what.
    std::string Text() const;
};

// Where the parts of a data file lie, as WalkDataFile found them.
struct DataFileLayout {
    uint32_t version = 0;
    uint32_t count = 0;  // record count N of the header
    std::string note;
    uint64_t keyListStart = 0;
    uint64_t indexStart = 0;
    uint64_t indexEnd = 0;  // where the first record's bytes should begin
    std::vector<DataFileRecord> records;  // keys upper-cased; offsets and sizes, no bytes
};

// The one reader of the format, shared by both variants and by the strict check. prefix holds
// the file's first bytes: at least the header, key list and index when the file has them (a
// shorter prefix is taken as the end of the file); fileSize is the size of the whole file.
// A file whose header, key list and index disagree is damaged: N keys of at most 255 bytes,
// a whole index, and every record starting after the index and ending
// inside the file (with recordsMayRunShort, a record may run past the end of the file: the
// file-backed variant reads only the index and refuses such a record when it is read).
// The result says what is wrong and where; badHeader tells a header fault (-2) from a body
// fault (-3).
DataFileProblem WalkDataFile(std::span<const uint8_t> prefix, uint64_t fileSize, bool recordsMayRunShort,
                             DataFileLayout& layout, bool* badHeader = nullptr);

// What a save needs of the application: the settings that say a save is running ("CLOSED")
// and whether auto-backup is on ("AUTOBACKUP"), the backup folder, and the auto-save-allowed
// flag that keeps the auto-save timer out of a running save. Every member may be left empty.
struct DataFileEnvironment {
    Settings* settings = nullptr;
    std::string autoBackupDir;
    bool* autoSaveAllowed = nullptr;
};

class CDataFile {
public:
    static constexpr std::string_view kSignature = "Tolvar Data File, by Harrow Brook Software,Inc.";
    static constexpr size_t kSignatureBytes = 100;
    static constexpr size_t kHeaderBytes = 108;
    static constexpr uint32_t kVersion = 20;
    static constexpr uint32_t kOldVersion = 10;
    static constexpr size_t kMaxKeyLength = 255;

    enum class OpenMode { ReadOnlyShared, ReadWriteShared };

    // Open results.
    static constexpr int kOpened = 1;
    static constexpr int kCannotOpen = -1;
    static constexpr int kBadHeader = -2;
    static constexpr int kBadBody = -3;

    CDataFile() = default;
    virtual ~CDataFile();
    CDataFile(const CDataFile&) = delete;
    CDataFile& operator=(const CDataFile&) = delete;

    virtual int Open(const std::string& path, OpenMode mode = OpenMode::ReadOnlyShared);
    virtual int Close(bool discard);
    virtual int LoadIndex();

    // The writing operations belong to CMemDataFile; a CDataFile answers 0.
    virtual int Create(const std::string& path);
    virtual int Save();
    virtual int Save(const std::string& target);
    virtual int WriteRecord(std::string_view key, const void* bytes, uint32_t size);
    virtual int DeleteRecord(std::string_view key);
    virtual int CopyTo(const std::string& path);

    int ReadRecord(std::string_view key, void* buffer) const;
    uint32_t GetRecordSize(std::string_view key) const;
    bool HasRecord(std::string_view key) const;
    int GetRecordCount() const { return static_cast<int>(records_.size()); }
    int GetKey(int index, std::string& key) const;

    // Convenience for callers that want the bytes in one step; false when the key is absent
    // or the bytes cannot be read.
    bool ReadRecordBytes(std::string_view key, std::vector<uint8_t>& bytes) const;

    void SetEnvironment(const DataFileEnvironment& environment) { environment_ = environment; }
    const std::string& GetPath() const { return path_; }
    const std::string& GetHeaderNote() const { return note_; }
    // Why the last Open, Save, Create or CopyTo failed: what is damaged and where, or the
    // system's error text. Empty after a success.
    const DataFileProblem& GetProblem() const { return problem_; }
    uint32_t GetVersion() const;
    bool IsOpen() const { return open_; }
    const std::vector<DataFileRecord>& Records() const { return records_; }

    static std::string NormalizeKey(std::string_view key);

protected:
    int FindIndex(std::string_view key) const;  // position of the first record under key, or -1
    int FindNormalKey(std::string_view key) const;  // the same for a key already upper case
    // The key index built anew over the records, in order, with room for at least roomFor.
    void Reindex(size_t roomFor = 0);
    void AppendRecord(DataFileRecord record);
    void RemoveRecordAt(size_t position);
    void ClearRecords();
    void SetClosedSetting(int value);

    // Reads the header, key list and index through WalkDataFile and keeps what it found;
    // with image (the whole file), every record's bytes are copied out of it too. The open
    // result: kOpened, kBadHeader or kBadBody, with the reason in problem_.
    int TakeLayout(std::span<const uint8_t> prefix, uint64_t fileSize, const uint8_t* image);
    void SetProblem(std::string what);

    PosixFile file_;
    bool open_ = false;
    std::string path_;
    std::string openedPath_;  // the path last opened, for CopyTo
    uint8_t header_[kHeaderBytes] = {};
    std::string note_;
    std::vector<DataFileRecord> records_;
    DataFileProblem problem_;
    DataFileEnvironment environment_;
    bool holdsBytes_ = false;  // records carry their bytes (CMemDataFile)

private:
    // Records are found by key through open addressing over records_: a slot holds the
    // position + 1 of the first record under a key, kFreeSlot, or kRemovedSlot where a record's
    // slot was. Nothing is allocated per record, and an upper-case key is looked up as given.
    static constexpr uint32_t kFreeSlot = 0;
    static constexpr uint32_t kRemovedSlot = 0xFFFFFFFF;
    void PlaceInIndex(size_t position);  // unless an earlier record has its key

    bool headerBad_ = false;  // the last LoadIndex failed in the header
    std::vector<uint32_t> slots_;  // a power of two in size, at most half of them used
    size_t usedSlots_ = 0;         // slots not free
    bool hasDuplicateKeys_ = false;
};

class CMemDataFile : public CDataFile {
public:
    CMemDataFile();
    ~CMemDataFile() override;

    int Open(const std::string& path, OpenMode mode = OpenMode::ReadWriteShared) override;
    // Reads a whole data file from memory, as Open reads it from a file; no file is opened.
    int OpenBytes(std::span<const uint8_t> bytes);
    int Close(bool discard) override;
    virtual int LoadAll();

    int Create(const std::string& path) override;
    // Create without touching the disk: the file is only a name until its first save. Answers
    // 1, or kCannotOpen when the folder of path does not take files.
    int CreateUnwritten(const std::string& path);
    int Save() override;
    int Save(const std::string& target) override;
    int WriteRecord(std::string_view key, const void* bytes, uint32_t size) override;
    int DeleteRecord(std::string_view key) override;
    // Deletes every record whose (upper-case) key doomed accepts, in one pass over the file;
    // answers how many went.
    size_t DeleteRecordsIf(const std::function<bool(const std::string& key)>& doomed);
    int CopyTo(const std::string& path) override;

    void SetHeaderNote(std::string_view note);

    // The exact bytes Save writes for the current records and note.
    std::vector<uint8_t> Serialize() const;
    void SerializeInto(std::vector<uint8_t>& out) const;  // out's room is used again

    // Why the automatic backup copy of the last Save was not written ("PATH: reason"); empty
    // when it was, or when none was due.
    const std::string& GetBackupProblem() const { return backupProblem_; }

    // Returns and their backups hold social security numbers: every file written here is the
    // owner's alone.
    static constexpr int kFileMode = 0600;

private:
    int LoadImage();  // the open file, whole: kOpened, kBadHeader or kBadBody
    int SaveTo(const std::string* target);
    std::string backupProblem_;
    std::string BackupPathFor(const std::string& target) const;
    // Records deleted together, kept so that the records written next take their room: a save
    // deletes a return's module records and writes them again. The first deleted is taken
    // first (at the back).
    std::vector<DataFileRecord> spare_;
    // The bytes of the last save: kept, so that the next save of a return of the same size
    // needs no new memory (a large block freed at every save made the allocator hand its
    // memory back to the system and take it again).
    std::vector<uint8_t> saveBuffer_;
};

// The checksum that ends a data file, over the bytes that precede it.
uint32_t DataFileChecksum(const uint8_t* bytes, size_t size);

}  // namespace tolvar
