#pragma once
// A file handle on POSIX descriptors. Every operation reports failure by its result; nothing
// throws. Short reads and writes are retried until done or until the file has no more bytes.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tolvar {

class PosixFile {
public:
    enum class Mode { ReadOnly, ReadWrite, ReadWriteCreate };

    PosixFile() = default;
    ~PosixFile() { Close(); }
    PosixFile(PosixFile&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    PosixFile& operator=(PosixFile&& other) noexcept;
    PosixFile(const PosixFile&) = delete;
    PosixFile& operator=(const PosixFile&) = delete;

    bool Open(const std::string& path, Mode mode);
    void Close();
    bool IsOpen() const { return fd_ >= 0; }

    // Bytes read at the current position (fewer at the end of the file); -1 on failure.
    long long Read(void* buffer, size_t size);
    long long ReadAt(uint64_t offset, void* buffer, size_t size) const;
    bool Write(const void* buffer, size_t size);
    bool Seek(uint64_t offset);
    bool SeekEnd();
    long long Tell() const;
    long long Size() const;
    bool Truncate(uint64_t size);
    bool Sync();

private:
    int fd_ = -1;
};

// Replaces the file at path with the given bytes so that a crash or a full disk at any moment
// leaves either the old file or the new one whole: the bytes go to a temporary file beside it,
// are flushed to disk, and the temporary file is renamed over the target.
bool AtomicReplaceFile(const std::string& path, const void* bytes, size_t size);

// The full path of a file (made absolute, "." and ".." resolved), for display and comparison.
std::string FullPath(const std::string& path);

// Reads a whole file; false when it cannot be read.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes);

}  // namespace tolvar
