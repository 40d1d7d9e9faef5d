#include "file/DataFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <unistd.h>

#include "platform/DebugTrace.h"
#include "platform/LittleEndian.h"
#include "platform/Settings.h"
#include "platform/Text.h"

namespace tolvar {

namespace {

constexpr size_t kNoteLengthBytes = 2;
constexpr size_t kIndexEntryBytes = 8;
constexpr size_t kChecksumBytes = 4;
constexpr size_t kCopyBlock = 4096;
constexpr size_t kMaxNoteBytes = 0xFFFF;

bool IsStorableKey(std::string_view key) {
    return !key.empty() && key.size() <= CDataFile::kMaxKeyLength && key.find('\0') == std::string_view::npos;
}

// Header bytes the writer puts down: signature, version and record count.
void BuildHeader(std::vector<uint8_t>& out, uint32_t count, const std::string& note) {
    out.assign(CDataFile::kHeaderBytes, 0);
    std::memcpy(out.data(), CDataFile::kSignature.data(), CDataFile::kSignature.size());
    out[100] = static_cast<uint8_t>(CDataFile::kVersion);
    WriteLE(&out[104], count, 4);
    size_t noteLength = std::min(note.size(), kMaxNoteBytes - 1);
    AppendLE16(out, static_cast<uint16_t>(noteLength + 1));
    out.insert(out.end(), note.begin(), note.begin() + static_cast<std::ptrdiff_t>(noteLength));
    out.push_back(0);
}

}  // namespace

uint32_t DataFileChecksum(const uint8_t* bytes, size_t size) {
    // Four sums side by side (a sum mod 2^32 comes out the same in any order).
    uint32_t sums[4] = {};
    size_t pos = 0;
    for (; pos + 16 <= size; pos += 16)
        for (int i = 0; i < 4; ++i) sums[i] += ReadLE32(bytes + pos + 4 * static_cast<size_t>(i));
    uint32_t sum = sums[0] + sums[1] + sums[2] + sums[3];
    for (; pos + 4 <= size; pos += 4) sum += ReadLE32(bytes + pos);
    return sum;
}

// ---------------------------------------------------------------------------------------------
// CDataFile

CDataFile::~CDataFile() = default;

std::string CDataFile::NormalizeKey(std::string_view key) { return ToUpper1252(key); }

uint32_t CDataFile::GetVersion() const { return ReadLE32(header_ + 100); }

namespace {
size_t KeyHash(std::string_view key) { return std::hash<std::string_view>{}(key); }
}  // namespace

int CDataFile::FindNormalKey(std::string_view key) const {
    if (slots_.empty()) return -1;
    const size_t mask = slots_.size() - 1;
    for (size_t i = KeyHash(key) & mask;; i = (i + 1) & mask) {
        const uint32_t slot = slots_[i];
        if (slot == kFreeSlot) return -1;
        if (slot != kRemovedSlot && records_[slot - 1].key == key) return static_cast<int>(slot - 1);
    }
}

int CDataFile::FindIndex(std::string_view key) const {
    return IsUpper1252(key) ? FindNormalKey(key) : FindNormalKey(NormalizeKey(key));
}

void CDataFile::PlaceInIndex(size_t position) {
    const std::string& key = records_[position].key;
    const size_t mask = slots_.size() - 1;
    size_t place = slots_.size();
    for (size_t i = KeyHash(key) & mask;; i = (i + 1) & mask) {
        const uint32_t slot = slots_[i];
        if (slot == kFreeSlot) {
            if (place == slots_.size()) {
                place = i;
                ++usedSlots_;
            }
            break;
        }
        if (slot == kRemovedSlot) {
            if (place == slots_.size()) place = i;
        } else if (records_[slot - 1].key == key) {
            hasDuplicateKeys_ = true;  // the earlier record stays the one found
            return;
        }
    }
    slots_[place] = static_cast<uint32_t>(position + 1);
}

void CDataFile::Reindex(size_t roomFor) {
    size_t size = 64;
    while (size < 2 * std::max(records_.size(), roomFor) + 2) size *= 2;
    slots_.assign(size, kFreeSlot);
    usedSlots_ = 0;
    hasDuplicateKeys_ = false;
    for (size_t position = 0; position < records_.size(); ++position) PlaceInIndex(position);
}

void CDataFile::AppendRecord(DataFileRecord record) {
    records_.push_back(std::move(record));
    if (2 * (usedSlots_ + 1) > slots_.size()) Reindex();
    else PlaceInIndex(records_.size() - 1);
}

void CDataFile::RemoveRecordAt(size_t position) {
    const uint32_t own = static_cast<uint32_t>(position + 1);
    bool wasFound = false;
    if (!slots_.empty()) {
        const size_t mask = slots_.size() - 1;
        for (size_t i = KeyHash(records_[position].key) & mask; slots_[i] != kFreeSlot; i = (i + 1) & mask) {
            if (slots_[i] == own) {
                slots_[i] = kRemovedSlot;
                wasFound = true;
                break;
            }
        }
    }
    const std::string key = std::move(records_[position].key);
    records_.erase(records_.begin() + static_cast<std::ptrdiff_t>(position));
    for (uint32_t& slot : slots_)
        if (slot != kFreeSlot && slot != kRemovedSlot && slot > own) --slot;
    if (wasFound && hasDuplicateKeys_) {
        // A file may hold the same key twice; the next one becomes the one found.
        for (size_t i = position; i < records_.size(); ++i)
            if (records_[i].key == key) {
                PlaceInIndex(i);
                break;
            }
    }
}

void CDataFile::ClearRecords() {
    records_.clear();
    slots_.clear();
    usedSlots_ = 0;
    hasDuplicateKeys_ = false;
}

void CDataFile::SetClosedSetting(int value) {
    if (!environment_.settings) return;
    environment_.settings->WriteInt("DATA", "CLOSED", value);
    // The mark of a running save must be on the disk before the return's file is touched.
    if (value == 0) environment_.settings->Flush();
}

std::string DataFileProblem::Text() const {
    if (!hasOffset) return what;
    return what + " at byte " + std::to_string(offset);
}

namespace {
DataFileProblem ProblemAt(std::string what, uint64_t offset) { return {std::move(what), offset, true}; }
}  // namespace

DataFileProblem WalkDataFile(std::span<const uint8_t> prefix, uint64_t fileSize, bool recordsMayRunShort,
                             DataFileLayout& layout, bool* badHeader) {
    layout = DataFileLayout{};
    if (badHeader) *badHeader = true;
    const uint8_t* data = prefix.data();
    const uint64_t size = prefix.size();
    if (size < CDataFile::kHeaderBytes) return ProblemAt("the file is shorter than the 108-byte header", size);
    if (std::memcmp(data, CDataFile::kSignature.data(), CDataFile::kSignature.size()) != 0)
        return ProblemAt("the signature is not recognised", 0);
    layout.version = ReadLE32(data + 100);
    layout.count = ReadLE32(data + 104);
    uint64_t pos = CDataFile::kHeaderBytes;
    if (layout.version == CDataFile::kVersion) {
        if (size < pos + kNoteLengthBytes) return ProblemAt("the header note's length is cut off", pos);
        const uint16_t length = ReadLE16(data + pos);
        pos += kNoteLengthBytes;
        if (size < pos + length) return ProblemAt("the header note runs off the end of the file", pos);
        const char* note = reinterpret_cast<const char*>(data + pos);
        layout.note.assign(note, strnlen(note, length));  // the note ends at its first zero byte
        pos += length;
    } else if (layout.version != CDataFile::kOldVersion) {
        return ProblemAt("unknown version " + std::to_string(layout.version), 100);
    }
    if (badHeader) *badHeader = false;

    // Key list: zero-terminated keys, ended by an empty key.
    layout.keyListStart = pos;
    std::vector<std::string> keys;
    uint64_t extraKeyAt = 0;
    for (;;) {
        if (pos >= size) return ProblemAt("the key list runs off the end of the file", layout.keyListStart);
        const uint64_t start = pos;
        const auto* begin = data + pos;
        const auto* zero = static_cast<const uint8_t*>(std::memchr(begin, 0, static_cast<size_t>(size - pos)));
        if (!zero) return ProblemAt("the key list runs off the end of the file", start);
        pos += static_cast<uint64_t>(zero - begin) + 1;
        if (zero == begin) break;
        // The writer never makes a longer key, nor takes one to write.
        if (static_cast<size_t>(zero - begin) > CDataFile::kMaxKeyLength)
            return ProblemAt("a key is longer than 255 characters", start);
        if (keys.size() == layout.count && extraKeyAt == 0) extraKeyAt = start;
        // More keys than records: counted, not kept.
        if (keys.size() < layout.count)
            keys.push_back(
                CDataFile::NormalizeKey({reinterpret_cast<const char*>(begin), static_cast<size_t>(zero - begin)}));
    }
    if (extraKeyAt != 0) {
        uint64_t total = keys.size();
        for (uint64_t at = extraKeyAt; at < pos - 1; ++at)
            if (data[at] == 0) ++total;
        return ProblemAt("the key list holds " + std::to_string(total) + " keys, the header says " +
                             std::to_string(layout.count) + " records",
                         extraKeyAt);
    }
    if (keys.size() != layout.count)
        return ProblemAt("the key list holds " + std::to_string(keys.size()) + " keys, the header says " +
                             std::to_string(layout.count) + " records",
                         pos - 1);

    layout.indexStart = pos;
    if ((size - pos) / kIndexEntryBytes < layout.count)
        return ProblemAt("the index runs off the end of the file", layout.indexStart);
    layout.indexEnd = pos + static_cast<uint64_t>(layout.count) * kIndexEntryBytes;
    layout.records.reserve(layout.count);
    for (uint32_t i = 0; i < layout.count; ++i, pos += kIndexEntryBytes) {
        DataFileRecord record;
        record.key = std::move(keys[i]);
        record.offset = ReadLE32(data + pos);
        record.size = ReadLE32(data + pos + 4);
        const uint64_t end = static_cast<uint64_t>(record.offset) + record.size;
        if (record.size > 0 && record.offset < layout.indexEnd)
            return ProblemAt("record " + record.key + " starts at byte " + std::to_string(record.offset) +
                                 ", inside the header, key list or index",
                             pos);
        if (recordsMayRunShort ? (record.offset > fileSize || record.size > fileSize) : end > fileSize)
            return ProblemAt("record " + record.key + " of " + std::to_string(record.size) +
                                 " bytes runs off the end of the file",
                             record.offset);
        layout.records.push_back(std::move(record));
    }
    return {};
}

void CDataFile::SetProblem(std::string what) { problem_ = DataFileProblem{std::move(what), 0, false}; }

int CDataFile::TakeLayout(std::span<const uint8_t> prefix, uint64_t fileSize, const uint8_t* image) {
    ClearRecords();
    DataFileLayout layout;
    bool badHeader = false;
    problem_ = WalkDataFile(prefix, fileSize, image == nullptr, layout, &badHeader);
    if (prefix.size() >= kHeaderBytes) std::memcpy(header_, prefix.data(), kHeaderBytes);
    note_ = layout.note;
    if (problem_) return badHeader ? kBadHeader : kBadBody;
    for (DataFileRecord& record : layout.records) {
        if (image) record.bytes.assign(image + record.offset, image + record.offset + record.size);
        AppendRecord(std::move(record));
    }
    return kOpened;
}

int CDataFile::Open(const std::string& path, OpenMode mode) {
    ClearRecords();
    note_.clear();
    problem_ = {};
    std::memset(header_, 0, sizeof header_);
    if (!file_.Open(path, mode == OpenMode::ReadOnlyShared ? PosixFile::Mode::ReadOnly : PosixFile::Mode::ReadWrite)) {
        SetProblem(std::strerror(errno));
        return kCannotOpen;
    }
    open_ = true;
    path_ = path;
    openedPath_ = path;
    if (LoadIndex() != 1) {
        if (!problem_) SetProblem("the file cannot be read");
        return headerBad_ ? kBadHeader : kBadBody;
    }
    path_ = FullPath(path);
    return kOpened;
}

int CDataFile::LoadIndex() {
    // Only the header, key list and index are read; the records stay in the file. The key list
    // is read in growing chunks until its end is found, so its size is bounded by the file's.
    headerBad_ = false;
    long long fileSize = file_.Size();
    if (fileSize < 0) {
        ClearRecords();
        SetProblem("the file's size cannot be read");
        return 0;
    }
    const uint64_t available = static_cast<uint64_t>(fileSize);
    std::vector<uint8_t> prefix;
    auto readUpTo = [&](uint64_t want) {
        want = std::min(want, available);
        if (want <= prefix.size()) return true;
        size_t old = prefix.size();
        prefix.resize(static_cast<size_t>(want));
        long long got = file_.ReadAt(old, prefix.data() + old, prefix.size() - old);
        if (got < 0) return false;
        prefix.resize(old + static_cast<size_t>(got));
        return true;
    };
    bool ok = readUpTo(kHeaderBytes + kNoteLengthBytes);
    // Where the key list starts, when the header says so.
    uint64_t keyListStart = kHeaderBytes;
    if (ok && prefix.size() >= kHeaderBytes + kNoteLengthBytes && ReadLE32(prefix.data() + 100) == kVersion)
        keyListStart += kNoteLengthBytes + ReadLE16(prefix.data() + kHeaderBytes);
    uint64_t keyListEnd = 0;
    for (uint64_t chunk = 64 * 1024; ok && keyListEnd == 0 && prefix.size() < available; chunk *= 2) {
        const uint64_t from = std::max<uint64_t>(keyListStart, prefix.size() > 0 ? prefix.size() - 1 : 0);
        ok = readUpTo(std::max<uint64_t>(prefix.size(), keyListStart) + chunk);
        // The empty key: a zero byte that follows a zero byte or opens the list.
        for (uint64_t i = from; ok && i < prefix.size(); ++i) {
            if (prefix[i] == 0 && (i == keyListStart || prefix[i - 1] == 0)) {
                keyListEnd = i + 1;
                break;
            }
        }
    }
    if (ok && keyListEnd == 0) {
        for (uint64_t i = keyListStart; i < prefix.size(); ++i)
            if (prefix[i] == 0 && (i == keyListStart || prefix[i - 1] == 0)) {
                keyListEnd = i + 1;
                break;
            }
    }
    if (ok && keyListEnd != 0 && prefix.size() >= kHeaderBytes)
        ok = readUpTo(keyListEnd + static_cast<uint64_t>(ReadLE32(prefix.data() + 104)) * kIndexEntryBytes);
    if (!ok) {
        ClearRecords();
        SetProblem(std::string("the file cannot be read: ") + std::strerror(errno));
        return 0;
    }
    const int code = TakeLayout(prefix, available, nullptr);
    headerBad_ = code == kBadHeader;
    if (code != kOpened) {
        ClearRecords();
        return 0;
    }
    return 1;
}

int CDataFile::Close(bool discard) {
    if (discard) ClearRecords();
    file_.Close();
    SetClosedSetting(1);
    open_ = false;
    return 1;
}

int CDataFile::Create(const std::string&) { return 0; }
int CDataFile::Save() { return 0; }
int CDataFile::Save(const std::string&) { return 0; }
int CDataFile::WriteRecord(std::string_view, const void*, uint32_t) { return 0; }
int CDataFile::DeleteRecord(std::string_view) { return 0; }
int CDataFile::CopyTo(const std::string&) { return 0; }

int CDataFile::ReadRecord(std::string_view key, void* buffer) const {
    int index = FindIndex(key);
    if (index < 0) return 0;
    const DataFileRecord& record = records_[static_cast<size_t>(index)];
    if (record.size == 0) return 1;
    if (holdsBytes_) {
        if (record.bytes.size() != record.size) return 0;
        std::memcpy(buffer, record.bytes.data(), record.size);
        return 1;
    }
    // A record cut short by the end of the file is not handed out half-filled.
    return file_.ReadAt(record.offset, buffer, record.size) == static_cast<long long>(record.size) ? 1 : 0;
}

bool CDataFile::ReadRecordBytes(std::string_view key, std::vector<uint8_t>& bytes) const {
    int index = FindIndex(key);
    if (index < 0) return false;
    std::vector<uint8_t> buffer(records_[static_cast<size_t>(index)].size);
    if (ReadRecord(key, buffer.data()) != 1) return false;
    bytes = std::move(buffer);
    return true;
}

uint32_t CDataFile::GetRecordSize(std::string_view key) const {
    int index = FindIndex(key);
    return index < 0 ? 0 : records_[static_cast<size_t>(index)].size;
}

bool CDataFile::HasRecord(std::string_view key) const { return FindIndex(key) >= 0; }

int CDataFile::GetKey(int index, std::string& key) const {
    if (index < 0 || index >= GetRecordCount()) return 0;
    key = records_[static_cast<size_t>(index)].key;
    return 1;
}

// ---------------------------------------------------------------------------------------------
// CMemDataFile

CMemDataFile::CMemDataFile() { holdsBytes_ = true; }

CMemDataFile::~CMemDataFile() = default;

int CMemDataFile::Open(const std::string& path, OpenMode) {
    std::memset(header_, 0, sizeof header_);
    note_.clear();
    problem_ = {};
    ClearRecords();
    if (!file_.Open(path, PosixFile::Mode::ReadWrite)) {
        // A file we may read but not write still opens, so that a return on read-only media
        // can be looked at; its save goes elsewhere.
        if (!file_.Open(path, PosixFile::Mode::ReadOnly)) {
            SetProblem(std::strerror(errno));
            return kCannotOpen;
        }
    }
    open_ = true;
    path_ = path;
    openedPath_ = path;
    const int code = LoadImage();
    if (code != kOpened) {
        ClearRecords();
        return code;
    }
    path_ = FullPath(path);
    return kOpened;
}

int CMemDataFile::OpenBytes(std::span<const uint8_t> bytes) {
    file_.Close();
    open_ = false;
    std::memset(header_, 0, sizeof header_);
    note_.clear();
    problem_ = {};
    const int code = TakeLayout(bytes, bytes.size(), bytes.data());
    if (code != kOpened) ClearRecords();
    return code;
}

int CMemDataFile::LoadImage() {
    long long size = file_.Size();
    std::vector<uint8_t> image(static_cast<size_t>(std::max(size, 0LL)));
    if (size < 0 || file_.ReadAt(0, image.data(), image.size()) != size) {
        SetProblem(std::string("the file cannot be read: ") + std::strerror(errno));
        return kBadBody;
    }
    return TakeLayout(image, image.size(), image.data());
}

int CMemDataFile::LoadAll() {
    if (LoadImage() == kOpened) return 1;
    ClearRecords();
    return 0;
}

int CMemDataFile::Close(bool discard) {
    CDataFile::Close(discard);
    if (discard) spare_.clear();
    std::memset(header_, 0, sizeof header_);
    note_.clear();
    return 1;
}

void CMemDataFile::SetHeaderNote(std::string_view note) {
    note_ = std::string(note.substr(0, std::min(note.find('\0'), kMaxNoteBytes - 1)));
}

int CMemDataFile::Create(const std::string& path) {
    std::memset(header_, 0, sizeof header_);
    note_.clear();
    problem_ = {};
    file_.Close();
    path_ = path;
    // The header goes down through a replace, so creating over an existing file never leaves
    // it half-written.
    std::vector<uint8_t> header;
    BuildHeader(header, static_cast<uint32_t>(records_.size()), note_);
    std::string reason;
    if (!AtomicReplaceFile(path, header.data(), header.size(), &reason, kFileMode)) {
        SetProblem(reason);
        DebugTrace("cannot create " + path + ": " + reason);
        std::error_code ec;
        const std::filesystem::path folder = std::filesystem::path(path).parent_path();
        const bool folderThere = folder.empty() || std::filesystem::is_directory(folder, ec);
        return folderThere ? 0 : kCannotOpen;
    }
    if (!file_.Open(path, PosixFile::Mode::ReadWrite)) {
        SetProblem(std::strerror(errno));
        return 0;
    }
    std::memcpy(header_, header.data(), kHeaderBytes);
    open_ = true;
    openedPath_ = path;
    return 1;
}

std::vector<uint8_t> CMemDataFile::Serialize() const {
    std::vector<uint8_t> out;
    SerializeInto(out);
    return out;
}

void CMemDataFile::SerializeInto(std::vector<uint8_t>& out) const {
    out.clear();
    BuildHeader(out, static_cast<uint32_t>(records_.size()), note_);
    size_t total = out.size() + 1 + records_.size() * kIndexEntryBytes + kChecksumBytes;
    for (const auto& r : records_) total += r.key.size() + 1 + r.size;
    out.reserve(total);
    for (const auto& r : records_) {
        out.insert(out.end(), r.key.begin(), r.key.end());
        out.push_back(0);
    }
    out.push_back(0);
    uint64_t start = out.size() + records_.size() * kIndexEntryBytes;
    for (const auto& r : records_) {
        AppendLE32(out, static_cast<uint32_t>(start));
        AppendLE32(out, r.size);
        start += r.size;
    }
    for (const auto& r : records_) out.insert(out.end(), r.bytes.begin(), r.bytes.end());
    AppendLE32(out, DataFileChecksum(out.data(), out.size()));
}

int CMemDataFile::Save() { return SaveTo(nullptr); }

int CMemDataFile::Save(const std::string& target) { return SaveTo(&target); }

int CMemDataFile::SaveTo(const std::string* target) {
    bool previousAllowed = environment_.autoSaveAllowed ? *environment_.autoSaveAllowed : false;
    if (environment_.autoSaveAllowed) *environment_.autoSaveAllowed = false;
    SetClosedSetting(0);
    problem_ = {};
    backupProblem_.clear();

    // A target other than the stored path becomes the file's new home. Paths compare exactly:
    // "Return.ta3" and "RETURN.ta3" are two files here.
    if (target && !target->empty() && *target != path_ && FullPath(*target) != FullPath(path_)) path_ = *target;

    int result = 0;
    uint64_t total = 0;
    for (const auto& r : records_) total += r.size + r.key.size() + 1 + kIndexEntryBytes;
    if (path_.empty()) {
        SetProblem("the file has no name");
    } else if (total >= 0xF0000000ull) {
        SetProblem("the records are too large for one data file");
    } else {
        // What a save killed half-way left beside the file goes before the next one.
        RemoveStaleTemporaryFiles(path_);
        SerializeInto(saveBuffer_);
        // The handle of the old file is let go first: the new file replaces it whole.
        file_.Close();
        std::string reason;
        if (AtomicReplaceFile(path_, saveBuffer_.data(), saveBuffer_.size(), &reason, kFileMode)) {
            result = 1;
            open_ = true;
            openedPath_ = path_;
            path_ = FullPath(path_);
        } else {
            SetProblem(reason);
        }
    }
    if (problem_) DebugTrace("cannot save " + path_ + ": " + problem_.Text());
    if (target && result == 1 && environment_.settings &&
        environment_.settings->GetInt("DATA", "AUTOBACKUP", 1) != 0) {
        const std::string backup = BackupPathFor(*target);
        DataFileProblem saved = problem_;
        if (CopyTo(backup) != 1) {
            // The save stands; the caller may tell the user that its copy is missing.
            backupProblem_ = backup + ": " + problem_.Text();
            DebugTrace("auto-backup not written: " + backupProblem_);
        }
        problem_ = saved;
    }

    // Close without discarding: the records stay in memory for the next save.
    file_.Close();
    open_ = false;
    std::memset(header_, 0, sizeof header_);
    note_.clear();
    if (result == 1) SetClosedSetting(1);
    if (environment_.autoSaveAllowed) *environment_.autoSaveAllowed = previousAllowed;
    return result;
}

std::string CMemDataFile::BackupPathFor(const std::string& target) const {
    if (environment_.autoBackupDir.empty()) return target + ".bk3";
    std::error_code ec;
    // The copies hold what the returns hold: the folder is the user's alone.
    if (std::filesystem::create_directories(environment_.autoBackupDir, ec))
        std::filesystem::permissions(environment_.autoBackupDir, std::filesystem::perms::owner_all, ec);
    // A bare file name (a return in the working folder) goes to the backup folder like any other.
    std::string name = std::filesystem::path(target).filename().string();
    return (std::filesystem::path(environment_.autoBackupDir) / (name + ".bk3")).string();
}

int CMemDataFile::CopyTo(const std::string& path) {
    problem_ = {};
    if (!file_.IsOpen()) {
        if (openedPath_.empty()) {
            SetProblem("the data file was never opened");
            return 0;
        }
        if (!file_.Open(openedPath_, PosixFile::Mode::ReadOnly)) {
            SetProblem(openedPath_ + ": " + std::strerror(errno));
            return 0;
        }
    }
    open_ = true;
    // The copy is built beside the destination and renamed over it, so an interrupted copy
    // never destroys the previous one.
    std::vector<uint8_t> copy;
    uint8_t block[kCopyBlock];
    for (uint64_t pos = 0;; pos += kCopyBlock) {
        long long got = file_.ReadAt(pos, block, kCopyBlock);
        if (got < 0) {
            SetProblem(openedPath_ + ": " + std::strerror(errno));
            return 0;
        }
        if (got == 0) break;
        copy.insert(copy.end(), block, block + got);
    }
    RemoveStaleTemporaryFiles(path);
    std::string reason;
    if (!AtomicReplaceFile(path, copy.data(), copy.size(), &reason, kFileMode)) {
        SetProblem(reason);
        return 0;
    }
    return 1;
}

int CMemDataFile::WriteRecord(std::string_view key, const void* bytes, uint32_t size) {
    if (!IsStorableKey(key) || (size > 0 && bytes == nullptr)) return 0;
    const auto* in = static_cast<const uint8_t*>(bytes);
    DataFileRecord record;
    if (!spare_.empty()) {
        record = std::move(spare_.back());
        spare_.pop_back();
        record.offset = 0;
    }
    if (IsUpper1252(key)) record.key.assign(key);
    else record.key = NormalizeKey(key);
    bool written = false;
    int existing;
    while ((existing = FindNormalKey(record.key)) >= 0) {
        std::vector<uint8_t>& old = records_[static_cast<size_t>(existing)].bytes;
        const std::less<const uint8_t*> before;
        if (!written && size > 0 && !before(in, old.data()) && before(in, old.data() + old.size())) {
            // The replaced record's own bytes: copied before it goes.
            record.bytes.assign(in, in + size);
            written = true;
        } else if (!written && record.bytes.capacity() < old.capacity()) {
            record.bytes.swap(old);  // its room takes the new bytes
        }
        RemoveRecordAt(static_cast<size_t>(existing));
    }
    record.size = size;
    if (!written) record.bytes.assign(in, in + size);
    AppendRecord(std::move(record));
    return 1;
}

int CMemDataFile::DeleteRecord(std::string_view key) {
    int index = FindIndex(key);
    if (index < 0) return 0;
    RemoveRecordAt(static_cast<size_t>(index));
    return 1;
}

size_t CMemDataFile::DeleteRecordsIf(const std::function<bool(const std::string& key)>& doomed) {
    // Deleting one record at a time moves the rest of the list and renumbers the index each
    // time; a return's module records are thousands. The records kept close up in place, and
    // the index is built once.
    constexpr size_t kMaxSpare = 16384;
    const size_t before = records_.size();
    const size_t firstSpare = spare_.size();
    size_t kept = 0;
    for (size_t i = 0; i < before; ++i) {
        DataFileRecord& record = records_[i];
        if (doomed(record.key)) {
            if (spare_.size() < kMaxSpare) spare_.push_back(std::move(record));
            continue;
        }
        if (kept != i) records_[kept] = std::move(record);
        ++kept;
    }
    if (kept == before) return 0;
    std::reverse(spare_.begin() + static_cast<std::ptrdiff_t>(firstSpare), spare_.end());
    records_.erase(records_.begin() + static_cast<std::ptrdiff_t>(kept), records_.end());
    // Records deleted together are mostly written again (a save's module records).
    Reindex(before);
    return before - kept;
}

int CMemDataFile::CreateUnwritten(const std::string& path) {
    std::memset(header_, 0, sizeof header_);
    note_.clear();
    file_.Close();
    open_ = false;
    openedPath_.clear();
    path_ = path;
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (folder.empty()) folder = ".";
    return ::access(folder.c_str(), W_OK | X_OK) == 0 ? 1 : kCannotOpen;
}

}  // namespace tolvar
