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
// leaves either the old file or the new one whole: the bytes go to an unnamed temporary file
// in the same folder (a named hidden ".NAME.XXXXXX.tmp" where the file system has no unnamed
// ones), are flushed to disk, get a name and are renamed over the target; then the folder is
// flushed so that the rename itself lasts. A failure of any step, that last flush included,
// is a failure, with the system's reason in *reason.
// mode: the new file's permissions; kKeepMode keeps those of the file replaced (0644 for a
// new file).
constexpr int kKeepMode = -1;
bool AtomicReplaceFile(const std::string& path, const void* bytes, size_t size, std::string* reason = nullptr,
                       int mode = kKeepMode);

// The steps of AtomicReplaceFile, in order. A test may stop the program at one of them to
// see that the file on disk is whole whatever the moment.
enum class ReplaceStep { Written, Flushed, Named, Renamed, FolderFlushed };
using ReplaceStepHook = void (*)(ReplaceStep step);
void SetReplaceStepHook(ReplaceStepHook hook);  // null: none (the default)

// Removes the temporary files that AtomicReplaceFile leaves beside path when it is killed
// between writing and renaming; a temporary file that a running replace still holds is left
// alone. The number removed.
int RemoveStaleTemporaryFiles(const std::string& path);

// The full path of a file (made absolute, "." and ".." resolved), for display and comparison.
std::string FullPath(const std::string& path);

// Reads a whole file; false when it cannot be read.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes);

}  // namespace tolvar
