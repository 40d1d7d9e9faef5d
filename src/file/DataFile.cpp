#include "file/DataFile.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <unistd.h>

#include "platform/Settings.h"
#include "platform/Text.h"

namespace tolvar {

namespace {

constexpr size_t kNoteLengthBytes = 2;
constexpr size_t kIndexEntryBytes = 8;
constexpr size_t kChecksumBytes = 4;
constexpr size_t kCopyBlock = 4096;
constexpr size_t kMaxNoteBytes = 0xFFFF;

uint32_t Get32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

void Put32(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v >> 16));
    out.push_back(static_cast<uint8_t>(v >> 24));
}

void Put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

bool IsStorableKey(std::string_view key) {
    return !key.empty() && key.size() <= CDataFile::kMaxKeyLength && key.find('\0') == std::string_view::npos;
}

// Header bytes the writer puts down: signature, version and record count.
void BuildHeader(std::vector<uint8_t>& out, uint32_t count, const std::string& note) {
    out.assign(CDataFile::kHeaderBytes, 0);
    std::memcpy(out.data(), CDataFile::kSignature.data(), CDataFile::kSignature.size());
    out[100] = static_cast<uint8_t>(CDataFile::kVersion);
    out[104] = static_cast<uint8_t>(count);
    out[105] = static_cast<uint8_t>(count >> 8);
    out[106] = static_cast<uint8_t>(count >> 16);
    out[107] = static_cast<uint8_t>(count >> 24);
    size_t noteLength = std::min(note.size(), kMaxNoteBytes - 1);
    Put16(out, static_cast<uint16_t>(noteLength + 1));
    out.insert(out.end(), note.begin(), note.begin() + static_cast<std::ptrdiff_t>(noteLength));
    out.push_back(0);
}

}  // namespace

uint32_t DataFileChecksum(const uint8_t* bytes, size_t size) {
    uint32_t sum = 0;
    for (size_t pos = 0; pos + 4 <= size; pos += 4) sum += Get32(bytes + pos);
    return sum;
}

// ---------------------------------------------------------------------------------------------
// CDataFile

CDataFile::~CDataFile() = default;

std::string CDataFile::NormalizeKey(std::string_view key) { return ToUpper1252(key); }

uint32_t CDataFile::GetVersion() const { return Get32(header_ + 100); }

int CDataFile::FindIndex(std::string_view key) const {
    auto it = firstByKey_.find(NormalizeKey(key));
    return it == firstByKey_.end() ? -1 : static_cast<int>(it->second);
}

void CDataFile::AppendRecord(DataFileRecord record) {
    auto [it, inserted] = firstByKey_.emplace(record.key, records_.size());
    if (!inserted) hasDuplicateKeys_ = true;
    records_.push_back(std::move(record));
}

void CDataFile::RemoveRecordAt(size_t position) {
    std::string key = std::move(records_[position].key);
    records_.erase(records_.begin() + static_cast<std::ptrdiff_t>(position));
    for (auto& [k, index] : firstByKey_)
        if (index > position) --index;
    firstByKey_.erase(key);
    if (hasDuplicateKeys_) {
        // A file may hold the same key twice; the next one becomes the one found.
        for (size_t i = position; i < records_.size(); ++i)
            if (records_[i].key == key) {
                firstByKey_.emplace(key, i);
                break;
            }
    }
}

void CDataFile::ClearRecords() {
    records_.clear();
    firstByKey_.clear();
    hasDuplicateKeys_ = false;
}

void CDataFile::SetClosedSetting(int value) {
    if (!environment_.settings) return;
    environment_.settings->WriteInt("DATA", "CLOSED", value);
    // The mark of a running save must be on the disk before the return's file is touched.
    if (value == 0) environment_.settings->Flush();
}

bool CDataFile::ReadHeader() {
    long long fileSize = file_.Size();
    if (fileSize < static_cast<long long>(kHeaderBytes)) return false;
    if (file_.ReadAt(0, header_, kHeaderBytes) != static_cast<long long>(kHeaderBytes)) return false;
    if (std::memcmp(header_, kSignature.data(), kSignature.size()) != 0) return false;
    uint32_t version = GetVersion();
    note_.clear();
    if (version == kOldVersion) {
        bodyOffset_ = kHeaderBytes;
        return true;
    }
    if (version != kVersion) return false;
    uint8_t lengthBytes[kNoteLengthBytes];
    if (file_.ReadAt(kHeaderBytes, lengthBytes, kNoteLengthBytes) != static_cast<long long>(kNoteLengthBytes))
        return false;
    uint16_t length = Get16(lengthBytes);
    bodyOffset_ = kHeaderBytes + kNoteLengthBytes + length;
    if (length == 0) return true;
    std::string note(length, '\0');
    if (file_.ReadAt(kHeaderBytes + kNoteLengthBytes, note.data(), length) != static_cast<long long>(length))
        return false;
    note.resize(std::strlen(note.c_str()));  // the note ends at its first zero byte
    note_ = std::move(note);
    return true;
}

bool CDataFile::ParseBody(const uint8_t* image, size_t imageSize, bool keepBytes) {
    ClearRecords();
    const uint32_t count = Get32(header_ + 104);

    // Key list: zero-terminated keys, ended by an empty key or by the end of the file.
    std::vector<std::string> keys;
    size_t pos = static_cast<size_t>(bodyOffset_);
    std::string current;
    bool ended = false;
    while (pos < imageSize) {
        uint8_t byte = image[pos++];
        if (byte != 0) {
            current.push_back(static_cast<char>(byte));
            continue;
        }
        if (current.empty()) {
            ended = true;
            break;
        }
        keys.push_back(NormalizeKey(current));
        current.clear();
    }
    if (!ended && count == 0) return true;
    // A sound file has a key for every index entry and the whole index inside the file.
    if (keys.size() < count) return false;
    if ((imageSize - pos) / kIndexEntryBytes < count) return false;

    records_.reserve(count);
    const uint64_t fileSize = keepBytes ? imageSize : static_cast<uint64_t>(std::max<long long>(file_.Size(), 0));
    for (uint32_t i = 0; i < count; ++i, pos += kIndexEntryBytes) {
        DataFileRecord record;
        record.key = std::move(keys[i]);
        record.offset = Get32(image + pos);
        record.size = Get32(image + pos + 4);
        if (record.offset > fileSize || record.size > fileSize) return false;
        if (keepBytes) {
            if (static_cast<uint64_t>(record.offset) + record.size > imageSize) return false;
            record.bytes.assign(image + record.offset, image + record.offset + record.size);
        }
        AppendRecord(std::move(record));
    }
    return true;
}

int CDataFile::Open(const std::string& path, OpenMode mode) {
    ClearRecords();
    note_.clear();
    std::memset(header_, 0, sizeof header_);
    if (!file_.Open(path, mode == OpenMode::ReadOnlyShared ? PosixFile::Mode::ReadOnly : PosixFile::Mode::ReadWrite))
        return kCannotOpen;
    open_ = true;
    path_ = path;
    openedPath_ = path;
    if (!ReadHeader()) return kBadHeader;
    if (LoadIndex() != 1) return kBadBody;
    path_ = FullPath(path);
    return kOpened;
}

int CDataFile::LoadIndex() {
    // Only the key list and the index are read; the records stay in the file. The key list is
    // read in growing chunks until its end is found, so its size is bounded by the file's.
    long long fileSize = file_.Size();
    if (fileSize < 0 || static_cast<uint64_t>(fileSize) < bodyOffset_) {
        ClearRecords();
        return 0;
    }
    const uint32_t count = Get32(header_ + 104);
    const size_t available = static_cast<size_t>(fileSize - static_cast<long long>(bodyOffset_));
    std::vector<uint8_t> region;
    size_t chunk = 64 * 1024;
    size_t keyListEnd = std::string::npos;
    while (keyListEnd == std::string::npos && region.size() < available) {
        size_t old = region.size();
        size_t want = std::min(chunk, available - old);
        region.resize(old + want);
        long long got = file_.ReadAt(bodyOffset_ + old, region.data() + old, want);
        if (got < 0) {
            ClearRecords();
            return 0;
        }
        region.resize(old + static_cast<size_t>(got));
        if (got == 0) break;
        // Look for the empty key: a zero byte that follows a zero byte or opens the list.
        for (size_t i = old; i < region.size(); ++i) {
            if (region[i] == 0 && (i == 0 || region[i - 1] == 0)) {
                keyListEnd = i + 1;
                break;
            }
        }
        chunk *= 2;
    }
    if (keyListEnd != std::string::npos) {
        // Bring in the index right after the key list, if the file holds it.
        uint64_t indexBytes = static_cast<uint64_t>(count) * kIndexEntryBytes;
        uint64_t want = std::min<uint64_t>(indexBytes, available - keyListEnd);
        size_t have = region.size() - keyListEnd;
        if (have < want) {
            size_t old = region.size();
            region.resize(keyListEnd + static_cast<size_t>(want));
            long long got = file_.ReadAt(bodyOffset_ + old, region.data() + old, region.size() - old);
            if (got < 0) {
                ClearRecords();
                return 0;
            }
            region.resize(old + static_cast<size_t>(got));
        }
    }
    // ParseBody wants offsets from the start of the file; shift the region's view accordingly.
    std::vector<uint8_t> image;
    image.reserve(static_cast<size_t>(bodyOffset_) + region.size());
    image.assign(static_cast<size_t>(bodyOffset_), 0);
    image.insert(image.end(), region.begin(), region.end());
    if (!ParseBody(image.data(), image.size(), false)) {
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
    ClearRecords();
    if (!file_.Open(path, PosixFile::Mode::ReadWrite)) {
        // A file we may read but not write still opens, so that a return on read-only media
        // can be looked at; its save goes elsewhere.
        if (!file_.Open(path, PosixFile::Mode::ReadOnly)) return kCannotOpen;
    }
    open_ = true;
    path_ = path;
    openedPath_ = path;
    if (!ReadHeader()) return kBadHeader;
    if (LoadAll() != 1) {
        ClearRecords();
        return kBadBody;
    }
    path_ = FullPath(path);
    return kOpened;
}

int CMemDataFile::LoadAll() {
    long long size = file_.Size();
    if (size < 0) return 0;
    std::vector<uint8_t> image(static_cast<size_t>(size));
    if (file_.ReadAt(0, image.data(), image.size()) != size) return 0;
    if (!ParseBody(image.data(), image.size(), true)) {
        ClearRecords();
        return 0;
    }
    return 1;
}

int CMemDataFile::Close(bool discard) {
    CDataFile::Close(discard);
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
    file_.Close();
    path_ = path;
    // The header goes down through a replace, so creating over an existing file never leaves
    // it half-written.
    std::vector<uint8_t> header;
    BuildHeader(header, static_cast<uint32_t>(records_.size()), note_);
    if (!AtomicReplaceFile(path, header.data(), header.size())) {
        PosixFile probe;
        return probe.Open(path, PosixFile::Mode::ReadWriteCreate) ? 0 : kCannotOpen;
    }
    if (!file_.Open(path, PosixFile::Mode::ReadWrite)) return 0;
    std::memcpy(header_, header.data(), kHeaderBytes);
    open_ = true;
    openedPath_ = path;
    return 1;
}

std::vector<uint8_t> CMemDataFile::Serialize() const {
    std::vector<uint8_t> out;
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
        Put32(out, static_cast<uint32_t>(start));
        Put32(out, r.size);
        start += r.size;
    }
    for (const auto& r : records_) out.insert(out.end(), r.bytes.begin(), r.bytes.end());
    Put32(out, DataFileChecksum(out.data(), out.size()));
    return out;
}

int CMemDataFile::Save() { return SaveTo(nullptr); }

int CMemDataFile::Save(const std::string& target) { return SaveTo(&target); }

int CMemDataFile::SaveTo(const std::string* target) {
    bool previousAllowed = environment_.autoSaveAllowed ? *environment_.autoSaveAllowed : false;
    if (environment_.autoSaveAllowed) *environment_.autoSaveAllowed = false;
    SetClosedSetting(0);

    // A target other than the stored path becomes the file's new home. Paths compare exactly:
    // "Return.ta3" and "RETURN.ta3" are two files here.
    if (target && !target->empty() && FullPath(*target) != FullPath(path_)) path_ = *target;

    int result = 0;
    uint64_t total = 0;
    for (const auto& r : records_) total += r.size + r.key.size() + 1 + kIndexEntryBytes;
    if (!path_.empty() && total < 0xF0000000ull) {
        std::vector<uint8_t> bytes = Serialize();
        // The handle of the old file is let go first: the new file replaces it whole.
        file_.Close();
        if (AtomicReplaceFile(path_, bytes.data(), bytes.size())) {
            result = 1;
            open_ = true;
            openedPath_ = path_;
            path_ = FullPath(path_);
        }
    }
    if (target && result == 1 && environment_.settings &&
        environment_.settings->GetInt("DATA", "AUTOBACKUP", 1) != 0) {
        CopyTo(BackupPathFor(*target));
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
    std::filesystem::create_directories(environment_.autoBackupDir, ec);
    // A bare file name (a return in the working folder) goes to the backup folder like any other.
    std::string name = std::filesystem::path(target).filename().string();
    return (std::filesystem::path(environment_.autoBackupDir) / (name + ".bk3")).string();
}

int CMemDataFile::CopyTo(const std::string& path) {
    if (!file_.IsOpen()) {
        if (openedPath_.empty() || !file_.Open(openedPath_, PosixFile::Mode::ReadOnly)) return 0;
    }
    open_ = true;
    // The copy is built beside the destination and renamed over it, so an interrupted copy
    // never destroys the previous one.
    std::vector<uint8_t> copy;
    uint8_t block[kCopyBlock];
    for (uint64_t pos = 0;; pos += kCopyBlock) {
        long long got = file_.ReadAt(pos, block, kCopyBlock);
        if (got < 0) return 0;
        if (got == 0) break;
        copy.insert(copy.end(), block, block + got);
    }
    return AtomicReplaceFile(path, copy.data(), copy.size()) ? 1 : 0;
}

int CMemDataFile::WriteRecord(std::string_view key, const void* bytes, uint32_t size) {
    if (!IsStorableKey(key) || (size > 0 && bytes == nullptr)) return 0;
    std::string upper = NormalizeKey(key);
    int existing;
    while ((existing = FindIndex(upper)) >= 0) RemoveRecordAt(static_cast<size_t>(existing));
    DataFileRecord record;
    record.key = std::move(upper);
    record.size = size;
    const auto* in = static_cast<const uint8_t*>(bytes);
    record.bytes.assign(in, in + size);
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
    // time; a return's module records are thousands.
    const size_t before = records_.size();
    std::vector<DataFileRecord> kept;
    kept.reserve(records_.size());
    for (DataFileRecord& record : records_)
        if (!doomed(record.key)) kept.push_back(std::move(record));
    if (kept.size() == before) {
        records_ = std::move(kept);
        return 0;
    }
    ClearRecords();
    for (DataFileRecord& record : kept) AppendRecord(std::move(record));
    return before - records_.size();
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
