#include "platform/FileLock.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/PosixFile.h"

namespace tolvar {

std::string FileLock::LockFileOf(const std::string& path) {
    const std::filesystem::path p(path);
    return (p.parent_path() / ("." + p.filename().string() + ".lock")).string();
}

FileLock::Result FileLock::Acquire(const std::string& path) {
    const std::string full = FullPath(path);
    if (fd_ >= 0 && full == path_) return Result::Locked;
    const std::string lockFile = LockFileOf(full);
    // A holder that lets go unlinks the lock file; a lock taken on a file that was unlinked
    // meanwhile is no lock, so it is taken again on the file now there.
    for (int attempt = 0; attempt < 8; ++attempt) {
        int fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) return Result::Unavailable;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            ::close(fd);
            return error == EWOULDBLOCK ? Result::HeldElsewhere : Result::Unavailable;
        }
        struct stat held {}, now {};
        if (::fstat(fd, &held) == 0 && ::stat(lockFile.c_str(), &now) == 0 && held.st_ino == now.st_ino &&
            held.st_dev == now.st_dev) {
            Release();
            fd_ = fd;
            path_ = full;
            lockFile_ = lockFile;
            return Result::Locked;
        }
        ::close(fd);
    }
    return Result::Unavailable;
}

void FileLock::Release() {
    if (fd_ < 0) return;
    // Unlinked while still held, so that no one takes over a file about to go.
    ::unlink(lockFile_.c_str());
    ::close(fd_);
    fd_ = -1;
    path_.clear();
    lockFile_.clear();
}

}  // namespace tolvar
