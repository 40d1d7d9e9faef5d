#pragma once
// What the core asks of a file's status without opening it: whether it is still the version
// read before, and the owner's write permission (what the read-only attribute is here).

#include <cstdint>
#include <optional>
#include <string>

namespace tolvar {

// One version of a file: the file itself (device, inode) and its size and modification time.
// A file replaced or written to since gives another stamp.
struct FileStamp {
    std::uint64_t device = 0, inode = 0, size = 0;
    std::int64_t seconds = 0, nanoseconds = 0;
    bool operator==(const FileStamp&) const = default;
};

// Nothing when the file cannot be looked at.
std::optional<FileStamp> StampOfFile(const std::string& path);

// True when the file exists and its owner may not write it.
bool IsReadOnlyFile(const std::string& path);

// Gives the owner write permission. True when the file is writable now or missing (the open
// that follows reports a missing file).
bool MakeFileWritable(const std::string& path);

}  // namespace tolvar
