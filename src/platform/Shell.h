#pragma once
// Shell seam: handing things to the desktop. A web address, a mail address or a file is opened
// with the desktop's own handler; a program is started by its exact path with its arguments,
// each one a separate argument, never through a command interpreter. Texts are in the
// program's code page; the implementation converts at its boundary.

#include <string>
#include <vector>

namespace tolvar {

class Shell {
public:
    virtual ~Shell() = default;
    // A URL ("http://...", "mailto:...") with the desktop's handler; false when it could not
    // be handed over.
    virtual bool OpenUrl(const std::string& url) = 0;
    // A file with the program the desktop associates with it.
    virtual bool OpenFile(const std::string& path) = 0;
    // Starts the program at an absolute path; does not wait for it.
    virtual bool Run(const std::string& program, const std::vector<std::string>& args) = 0;
};

// xdg-open for URLs and files, started with posix_spawn; children are reaped in the
// background so that none is left behind.
class DesktopShell final : public Shell {
public:
    bool OpenUrl(const std::string& url) override;
    bool OpenFile(const std::string& path) override;
    bool Run(const std::string& program, const std::vector<std::string>& args) override;

    // What OpenUrl and OpenFile start: the program name and its one argument. A file path
    // that could pass for an option is made "./..." first.
    static std::vector<std::string> OpenCommand(const std::string& what, bool isFile);
};

// Records what it was asked and answers with a fixed result.
class RecordingShell final : public Shell {
public:
    struct Call {
        enum Kind { Url, File, Program } kind;
        std::string target;  // the URL, the path or the program
        std::vector<std::string> args;
        bool operator==(const Call&) const = default;
    };

    bool OpenUrl(const std::string& url) override;
    bool OpenFile(const std::string& path) override;
    bool Run(const std::string& program, const std::vector<std::string>& args) override;

    const std::vector<Call>& Calls() const { return calls_; }
    void Clear() { calls_.clear(); }
    bool result = true;

private:
    std::vector<Call> calls_;
};

// Mount points of the machine's file systems, removable and optical media first; pseudo file
// systems (proc, sysfs, tmpfs, ...) are left out. mountsFile is the mount table to read.
std::vector<std::string> ListMountPoints(const std::string& mountsFile = "/proc/self/mounts");

}  // namespace tolvar
