#include "platform/AppPaths.h"

#include <cstdlib>
#include <system_error>
#include <unistd.h>

namespace tolvar {

namespace fs = std::filesystem;

fs::path AppPaths::ExecutableDir() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return fs::current_path(ec);
    return exe.parent_path();
}

namespace {

// An XDG base folder: the variable when it holds an absolute path (the XDG rule: a relative value
// is ignored), else the fallback under the home folder.
fs::path XdgBase(const char* variable, const fs::path& underHome) {
    const char* xdg = std::getenv(variable);
    if (xdg && *xdg == '/') return xdg;
    const char* home = std::getenv("HOME");
    return fs::path(home && *home ? home : "/tmp") / underHome;
}

}  // namespace

fs::path AppPaths::DefaultDataDir() { return XdgBase("XDG_DATA_HOME", fs::path(".local") / "share") / "tolvar2003"; }

fs::path AppPaths::ConfigDir() { return XdgBase("XDG_CONFIG_HOME", ".config") / "Harrow Brook Software"; }

AppPaths AppPaths::Defaults() { return AppPaths(ExecutableDir(), DefaultDataDir()); }

fs::path AppPaths::FindFile(const std::string& name) const {
    std::error_code ec;
    for (const fs::path& dir : {dataDir_, programDir_}) {
        if (dir.empty()) continue;
        fs::path candidate = dir / name;
        if (fs::is_regular_file(candidate, ec)) return candidate;
    }
    return {};
}

bool AppPaths::EnsureDataDir() const {
    std::error_code ec;
    fs::create_directories(dataDir_, ec);
    return fs::is_directory(dataDir_, ec);
}

}  // namespace tolvar
