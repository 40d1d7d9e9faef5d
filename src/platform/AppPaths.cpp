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

fs::path AppPaths::DefaultDataDir() {
    // $XDG_DATA_HOME, or ~/.local/share when it is unset or relative (the XDG rule).
    const char* xdg = std::getenv("XDG_DATA_HOME");
    fs::path base;
    if (xdg && *xdg == '/') {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        base = fs::path(home && *home ? home : "/tmp") / ".local" / "share";
    }
    return base / "tolvar2003";
}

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
