#include "platform/PosixFile.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tolvar {

namespace {

// Short writes are retried until everything is down; false on a failure (errno says which).
bool WriteAll(int fd, const void* bytes, size_t size) {
    size_t done = 0;
    auto* in = static_cast<const char*>(bytes);
    while (done < size) {
        ssize_t n = ::write(fd, in + done, size - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

PosixFile& PosixFile::operator=(PosixFile&& other) noexcept {
    if (this != &other) {
        Close();
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

bool PosixFile::Open(const std::string& path, Mode mode) {
    Close();
    int flags = O_CLOEXEC;
    switch (mode) {
        case Mode::ReadOnly: flags |= O_RDONLY; break;
        case Mode::ReadWrite: flags |= O_RDWR; break;
        case Mode::ReadWriteCreate: flags |= O_RDWR | O_CREAT; break;
    }
    do {
        fd_ = ::open(path.c_str(), flags, 0644);
    } while (fd_ < 0 && errno == EINTR);
    if (fd_ < 0) return false;
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || S_ISDIR(st.st_mode)) {
        Close();
        return false;
    }
    return true;
}

void PosixFile::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

long long PosixFile::Read(void* buffer, size_t size) {
    if (fd_ < 0) return -1;
    size_t done = 0;
    auto* out = static_cast<char*>(buffer);
    while (done < size) {
        ssize_t n = ::read(fd_, out + done, size - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    return static_cast<long long>(done);
}

long long PosixFile::ReadAt(uint64_t offset, void* buffer, size_t size) const {
    if (fd_ < 0) return -1;
    size_t done = 0;
    auto* out = static_cast<char*>(buffer);
    while (done < size) {
        ssize_t n = ::pread(fd_, out + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    return static_cast<long long>(done);
}

bool PosixFile::Write(const void* buffer, size_t size) { return fd_ >= 0 && WriteAll(fd_, buffer, size); }

bool PosixFile::Seek(uint64_t offset) { return fd_ >= 0 && ::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) >= 0; }

bool PosixFile::SeekEnd() { return fd_ >= 0 && ::lseek(fd_, 0, SEEK_END) >= 0; }

long long PosixFile::Tell() const { return fd_ >= 0 ? static_cast<long long>(::lseek(fd_, 0, SEEK_CUR)) : -1; }

long long PosixFile::Size() const {
    struct stat st {};
    if (fd_ < 0 || ::fstat(fd_, &st) != 0) return -1;
    return static_cast<long long>(st.st_size);
}

bool PosixFile::Truncate(uint64_t size) { return fd_ >= 0 && ::ftruncate(fd_, static_cast<off_t>(size)) == 0; }

bool PosixFile::Sync() { return fd_ >= 0 && ::fsync(fd_) == 0; }

namespace {

constexpr const char* kTempSuffix = ".tmp";
ReplaceStepHook g_replaceStepHook = nullptr;

void Step(ReplaceStep step) {
    if (g_replaceStepHook) g_replaceStepHook(step);
}
constexpr size_t kTempRandomChars = 6;

bool Fail(std::string* reason, const std::string& what, int error) {
    if (reason) *reason = what + ": " + std::strerror(error);
    return false;
}

// Six characters of the set mkstemp uses, from the kernel's random source, else from the
// clock, the process and a counter: only uniqueness matters, and EEXIST is retried.
std::string TempRandom() {
    static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static unsigned counter = 0;
    uint64_t bits = 0;
    if (::getrandom(&bits, sizeof bits, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bits)) {
        struct timespec now {};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        bits = static_cast<uint64_t>(now.tv_nsec) * 2654435761u ^ static_cast<uint64_t>(::getpid()) << 32 ^ ++counter;
    }
    std::string out;
    for (size_t i = 0; i < kTempRandomChars; ++i, bits /= 62) out += kChars[bits % 62];
    return out;
}

bool IsTempNameOf(const std::string& name, const std::string& target) {
    // "." target "." random ".tmp"; six random characters, or eight of older versions.
    const std::string head = "." + target + ".";
    const size_t tail = std::strlen(kTempSuffix);
    if (name.size() < head.size() + tail + 6 || name.compare(0, head.size(), head) != 0) return false;
    if (name.compare(name.size() - tail, tail, kTempSuffix) != 0) return false;
    const size_t randomChars = name.size() - head.size() - tail;
    if (randomChars != 6 && randomChars != 8) return false;
    for (size_t i = head.size(); i < head.size() + randomChars; ++i)
        if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
    return true;
}

}  // namespace

void SetReplaceStepHook(ReplaceStepHook hook) { g_replaceStepHook = hook; }

bool AtomicReplaceFile(const std::string& path, const void* bytes, size_t size, std::string* reason, int mode) {
    namespace fs = std::filesystem;
    fs::path target(path);
    fs::path dir = target.parent_path();
    if (dir.empty()) dir = ".";
    if (target.filename().empty()) return Fail(reason, path, EISDIR);

    mode_t newMode = 0644;
    if (mode != kKeepMode) {
        newMode = static_cast<mode_t>(mode) & 07777;
    } else {
        struct stat st {};
        if (::stat(path.c_str(), &st) == 0) newMode = st.st_mode & 07777;
    }

    // Unnamed first: a kill before the rename leaves nothing behind.
    bool unnamed = true;
    int fd = ::open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    std::string temp;
    if (fd < 0) {
        unnamed = false;
        std::string pattern = (dir / ("." + target.filename().string() + ".XXXXXX" + kTempSuffix)).string();
        fd = ::mkostemps(pattern.data(), static_cast<int>(std::strlen(kTempSuffix)), O_CLOEXEC);
        if (fd < 0) return Fail(reason, "cannot make a temporary file in " + dir.string(), errno);
        temp = pattern;
    }
    // Held until the rename, so that a cleanup of leftovers passes this file by.
    ::flock(fd, LOCK_EX);
    auto abandon = [&](const std::string& what, int error) {
        ::close(fd);
        if (!temp.empty()) ::unlink(temp.c_str());
        return Fail(reason, what, error);
    };
    if (!WriteAll(fd, bytes, size)) return abandon("cannot write " + path, errno);
    Step(ReplaceStep::Written);
    if (::fchmod(fd, newMode) != 0) return abandon("cannot set the permissions of " + path, errno);
    if (::fsync(fd) != 0) return abandon("cannot flush " + path + " to disk", errno);
    Step(ReplaceStep::Flushed);
    if (unnamed) {
        const std::string self = "/proc/self/fd/" + std::to_string(fd);
        int error = EEXIST;
        for (int attempt = 0; attempt < 16 && error == EEXIST; ++attempt) {
            temp = (dir / ("." + target.filename().string() + "." + TempRandom() + kTempSuffix)).string();
            error = ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temp.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
        }
        if (error != 0) {
            temp.clear();
            return abandon("cannot name the new " + path, error);
        }
    }
    Step(ReplaceStep::Named);
    if (::rename(temp.c_str(), path.c_str()) != 0) return abandon("cannot replace " + path, errno);
    temp.clear();
    Step(ReplaceStep::Renamed);
    if (::close(fd) != 0) return Fail(reason, "cannot close " + path, errno);

    // Make the rename itself durable; a folder that cannot be flushed is a failed save, since
    // a power cut could still bring the old file back.
    int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) return Fail(reason, "cannot open the folder " + dir.string() + " to flush it", errno);
    const int synced = ::fsync(dirFd) == 0 ? 0 : errno;
    ::close(dirFd);
    // Some file systems have nothing to flush for a folder and say so.
    if (synced != 0 && synced != EINVAL && synced != EROFS)
        return Fail(reason, "cannot flush the folder " + dir.string() + " to disk", synced);
    Step(ReplaceStep::FolderFlushed);
    return true;
}

int RemoveStaleTemporaryFiles(const std::string& path) {
    namespace fs = std::filesystem;
    fs::path target(path);
    const std::string name = target.filename().string();
    fs::path dir = target.parent_path();
    if (dir.empty()) dir = ".";
    if (name.empty()) return 0;
    int removed = 0;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string entry = it->path().filename().string();
        if (!IsTempNameOf(entry, name)) continue;
        const std::string full = it->path().string();
        int fd = ::open(full.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) continue;
        struct stat st {};
        // A replace still running holds its file locked.
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::unlink(full.c_str()) == 0)
            ++removed;
        ::close(fd);
    }
    return removed;
}

std::string FullPath(const std::string& path) {
    std::error_code ec;
    auto full = std::filesystem::weakly_canonical(std::filesystem::absolute(path, ec), ec);
    if (ec) return path;
    return full.string();
}

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes) {
    PosixFile file;
    if (!file.Open(path, PosixFile::Mode::ReadOnly)) return false;
    long long size = file.Size();
    if (size < 0) return false;
    bytes.resize(static_cast<size_t>(size));
    long long n = file.Read(bytes.data(), bytes.size());
    if (n < 0) return false;
    bytes.resize(static_cast<size_t>(n));
    return true;
}

}  // namespace tolvar
