/*
 * Reads a file's status with stat, without opening it: a stamp of its identity, size and
 * modification time, plus the owner's write bit, which it can also set.
 */
#include "platform/FileStatus.h"

#include <sys/stat.h>

namespace tolvar {

std::optional<FileStamp> StampOfFile(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return std::nullopt;
    return FileStamp{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
                     static_cast<std::uint64_t>(info.st_size), static_cast<std::int64_t>(info.st_mtim.tv_sec),
                     static_cast<std::int64_t>(info.st_mtim.tv_nsec)};
}

bool IsReadOnlyFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && !(info.st_mode & S_IWUSR);
}

bool MakeFileWritable(const std::string& path) {
    struct stat info {};
    // A file that cannot be looked at passes, so the open that follows reports the problem.
    if (::stat(path.c_str(), &info) != 0) return true;
    if (info.st_mode & S_IWUSR) return true;
    // Keeps the permission bits along with setuid, setgid and sticky (07777), and adds only the
    // owner's write bit.
    return ::chmod(path.c_str(), (info.st_mode & 07777) | S_IWUSR) == 0;
}

}  // namespace tolvar
