#pragma once
// An advisory lock on a file that another program of ours may open too: held through a hidden
// lock file beside it (".NAME.lock"), so that it outlives the atomic replace of the file
// itself by each save. The kernel lets go of it when the holder ends, however it ends; a lock
// file left by a killed holder is taken over by the next one.

#include <string>

namespace tolvar {

class FileLock {
public:
    enum class Result {
        Locked,       // this object holds the lock now
        HeldElsewhere,  // another holder has it
        Unavailable,  // no lock file can be made there (a read-only folder): nothing is held
    };

    FileLock() = default;
    ~FileLock() { Release(); }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Locks path, letting go of what was held before once the new lock is taken (a lock on the
    // same file is kept as it is).
    Result Acquire(const std::string& path);
    void Release();
    bool Holds() const { return fd_ >= 0; }
    const std::string& LockedPath() const { return path_; }

    // The lock file of path.
    static std::string LockFileOf(const std::string& path);

private:
    int fd_ = -1;
    std::string path_;      // the full path of the file locked
    std::string lockFile_;
};

}  // namespace tolvar
