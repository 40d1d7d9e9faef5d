#include "platform/Shell.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/Text.h"

extern char** environ;

namespace tolvar {

namespace {

// Starts argv[0] (a name looked up in PATH when search is set) and reaps it on a thread of its
// own, so that a handler that stays up does not hold the caller.
bool Spawn(const std::vector<std::string>& argv, bool search) {
    if (argv.empty()) return false;
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    int rc = search ? posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ)
                    : posix_spawn(&pid, args[0], nullptr, nullptr, args.data(), environ);
    if (rc != 0) return false;
    try {
        std::thread([pid] {
            int status = 0;
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    } catch (const std::exception&) {
        // No thread: the child is left to be reaped at exit.
    }
    return true;
}

}  // namespace

std::vector<std::string> DesktopShell::OpenCommand(const std::string& what, bool isFile) {
    // A path is file-system bytes already; a URL is page text in the code page.
    std::string arg = isFile ? what : Utf8From1252(what);
    if (isFile && !arg.empty() && arg[0] == '-') arg = "./" + arg;
    return {"xdg-open", arg};
}

bool DesktopShell::OpenUrl(const std::string& url) {
    // A "URL" beginning with "-" would read as an option of the handler.
    if (url.empty() || url[0] == '-') return false;
    return Spawn(OpenCommand(url, false), true);
}

bool DesktopShell::OpenFile(const std::string& path) {
    if (path.empty()) return false;
    return Spawn(OpenCommand(path, true), true);
}

bool DesktopShell::Run(const std::string& program, const std::vector<std::string>& args) {
    if (program.empty() || program[0] != '/') return false;
    std::vector<std::string> argv{program};
    for (const std::string& a : args) argv.push_back(a);
    return Spawn(argv, false);
}

bool RecordingShell::OpenUrl(const std::string& url) {
    calls_.push_back({Call::Url, url, {}});
    return result;
}

bool RecordingShell::OpenFile(const std::string& path) {
    calls_.push_back({Call::File, path, {}});
    return result;
}

bool RecordingShell::Run(const std::string& program, const std::vector<std::string>& args) {
    calls_.push_back({Call::Program, program, args});
    return result;
}

std::vector<std::string> ListMountPoints(const std::string& mountsFile) {
    static const char* const kPseudo[] = {
        "proc", "sysfs", "devtmpfs", "devpts", "tmpfs", "securityfs", "pstore", "debugfs", "tracefs",
        "mqueue", "hugetlbfs", "fusectl", "configfs", "bpf", "autofs", "binfmt_misc", "rpc_pipefs",
        "nsfs", "efivarfs", "ramfs", "cgroup", "cgroup2", "selinuxfs", "fuse.gvfsd-fuse", "fuse.portal"};
    std::vector<std::string> optical, media, other;
    std::ifstream in(mountsFile);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string device, mountPoint, type;
        if (!(fields >> device >> mountPoint >> type)) continue;
        bool pseudo = false;
        for (const char* p : kPseudo)
            if (type == p) pseudo = true;
        if (pseudo) continue;
        // The table writes spaces and the like as octal escapes.
        std::string decoded;
        for (size_t i = 0; i < mountPoint.size(); ++i) {
            if (mountPoint[i] == '\\' && i + 3 < mountPoint.size()) {
                int v = 0;
                bool octal = true;
                for (size_t k = 1; k <= 3; ++k) {
                    char d = mountPoint[i + k];
                    if (d < '0' || d > '7') octal = false;
                    else v = v * 8 + (d - '0');
                }
                if (octal) {
                    decoded += static_cast<char>(v);
                    i += 3;
                    continue;
                }
            }
            decoded += mountPoint[i];
        }
        if (type == "iso9660" || type == "udf") optical.push_back(decoded);
        else if (decoded.rfind("/media/", 0) == 0 || decoded.rfind("/run/media/", 0) == 0 || decoded.rfind("/mnt", 0) == 0)
            media.push_back(decoded);
        else other.push_back(decoded);
    }
    std::vector<std::string> out = std::move(optical);
    out.insert(out.end(), media.begin(), media.end());
    out.insert(out.end(), other.begin(), other.end());
    return out;
}

}  // namespace tolvar
