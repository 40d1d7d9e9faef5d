#include "app/WebBrowser.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <system_error>

#include "app/AppSettings.h"
#include "platform/DebugTrace.h"
#include "platform/Settings.h"
#include "platform/Shell.h"

namespace tolvar {

namespace fs = std::filesystem;

namespace {

constexpr const char* kBrowserEntry = "BrowserEntry";

std::vector<std::string> SplitList(const std::string& text, char separator) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(separator, start);
        if (end == std::string::npos) end = text.size();
        if (end > start) out.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

// The keys of the "[Desktop Entry]" group of a desktop entry file.
std::map<std::string, std::string> ReadDesktopEntry(const fs::path& path) {
    std::map<std::string, std::string> keys;
    std::ifstream in(path);
    std::string line;
    bool inGroup = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        if (line[0] == '[') {
            inGroup = line == "[Desktop Entry]";
            continue;
        }
        if (!inGroup) continue;
        const size_t equals = line.find('=');
        if (equals == std::string::npos) continue;
        std::string key = line.substr(0, equals);
        while (!key.empty() && key.back() == ' ') key.pop_back();
        size_t valueStart = equals + 1;
        while (valueStart < line.size() && line[valueStart] == ' ') ++valueStart;
        keys.emplace(key, line.substr(valueStart));
    }
    return keys;
}

// The escapes of a desktop entry's string value ("\s", "\\", ...), taken out before the Exec
// line's own quoting is read.
std::string UnescapeValue(const std::string& value) {
    std::string out;
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        const char next = value[++i];
        switch (next) {
            case 's': out += ' '; break;
            case 'n': out += '\n'; break;
            case 't': out += '\t'; break;
            case 'r': out += '\r'; break;
            case '\\': out += "\\\\"; break;  // stays an escape for the Exec quoting
            default: out += '\\'; out += next; break;
        }
    }
    return out;
}

bool HasWord(const std::string& list, const std::string& word) {
    for (const std::string& item : SplitList(list, ';'))
        if (item == word) return true;
    return false;
}

}  // namespace

std::vector<fs::path> DesktopEntryDirs() {
    std::vector<fs::path> dirs;
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome && dataHome[0] == '/') {
        dirs.push_back(fs::path(dataHome) / "applications");
    } else if (const char* home = std::getenv("HOME"); home && home[0] == '/') {
        dirs.push_back(fs::path(home) / ".local/share/applications");
    }
    const char* dataDirs = std::getenv("XDG_DATA_DIRS");
    const std::string list = dataDirs && dataDirs[0] ? dataDirs : "/usr/local/share:/usr/share";
    for (const std::string& dir : SplitList(list, ':'))
        if (dir[0] == '/') dirs.push_back(fs::path(dir) / "applications");
    return dirs;
}

std::vector<InstalledBrowser> FindInstalledBrowsers(const std::vector<fs::path>& dirs) {
    std::vector<InstalledBrowser> found;
    std::set<std::string> seen;
    for (const fs::path& dir : dirs) {
        std::error_code ec;
        std::vector<fs::path> files;
        for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
            if (it->path().extension() == ".desktop") files.push_back(it->path());
        std::sort(files.begin(), files.end());
        for (const fs::path& file : files) {
            const std::string entry = file.filename().string();
            if (!seen.insert(entry).second) continue;  // an earlier folder's entry hides this one
            auto keys = ReadDesktopEntry(file);
            if (keys["Type"] != "Application" || keys["NoDisplay"] == "true" || keys["Hidden"] == "true") continue;
            const bool browser = HasWord(keys["Categories"], "WebBrowser") ||
                                 HasWord(keys["MimeType"], "x-scheme-handler/http") ||
                                 HasWord(keys["MimeType"], "x-scheme-handler/https");
            if (!browser || keys["Exec"].empty() || keys["Name"].empty()) continue;
            const std::string exec = UnescapeValue(keys["Exec"]);
            const std::vector<std::string> argv = SplitCommandLine(exec);
            if (argv.empty() || FindProgram(argv[0]).empty()) continue;  // its program is gone
            found.push_back({entry, keys["Name"], exec});
        }
    }
    std::sort(found.begin(), found.end(),
              [](const InstalledBrowser& a, const InstalledBrowser& b) { return a.name < b.name; });
    return found;
}

std::vector<std::string> SplitCommandLine(const std::string& line) {
    std::vector<std::string> out;
    std::string current;
    bool inWord = false;
    char quote = 0;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quote == '\'') {
            if (c == '\'') quote = 0;
            else current += c;
            continue;
        }
        if (c == '\\' && i + 1 < line.size()) {
            current += line[++i];
            inWord = true;
            continue;
        }
        if (quote == '"') {
            if (c == '"') quote = 0;
            else current += c;
            continue;
        }
        if (c == '"' || c == '\'') {
            quote = c;
            inWord = true;
            continue;
        }
        if (c == ' ' || c == '\t') {
            if (inWord) out.push_back(std::move(current));
            current.clear();
            inWord = false;
            continue;
        }
        current += c;
        inWord = true;
    }
    if (inWord) out.push_back(std::move(current));
    return out;
}

std::vector<std::string> DesktopEntryArguments(const std::string& exec, const std::string& url) {
    std::vector<std::string> out;
    bool placed = false;
    for (const std::string& arg : SplitCommandLine(exec)) {
        if (arg == "%u" || arg == "%U" || arg == "%f" || arg == "%F") {
            if (!placed) out.push_back(url);
            placed = true;
            continue;
        }
        if (arg == "%i" || arg == "%c" || arg == "%k") continue;
        std::string text;
        for (size_t i = 0; i < arg.size(); ++i) {
            if (arg[i] == '%' && i + 1 < arg.size()) {
                const char code = arg[++i];
                if (code == '%') text += '%';
                // Other codes inside a word are deprecated or unknown: dropped.
                continue;
            }
            text += arg[i];
        }
        out.push_back(std::move(text));
    }
    if (!placed && !out.empty()) out.push_back(url);
    return out;
}

std::vector<std::string> OtherBrowserArguments(const std::string& commandLine, const std::string& url) {
    std::vector<std::string> out = SplitCommandLine(commandLine);
    for (std::string& arg : out) {
        size_t at = 0;
        while ((at = arg.find("%URL", at)) != std::string::npos) {
            arg.replace(at, 4, url);
            at += url.size();
        }
    }
    return out;
}

std::string FindProgram(const std::string& name) {
    if (name.empty()) return {};
    if (name.find('/') != std::string::npos) return access(name.c_str(), X_OK) == 0 ? name : std::string();
    const char* path = std::getenv("PATH");
    for (const std::string& dir : SplitList(path ? path : "/usr/local/bin:/usr/bin:/bin", ':')) {
        const std::string candidate = dir + "/" + name;
        std::error_code ec;
        if (access(candidate.c_str(), X_OK) == 0 && fs::is_regular_file(candidate, ec)) return candidate;
    }
    return {};
}

// ---- the dialog

CSelectBrowserDlg::CSelectBrowserDlg(Settings& settings, std::vector<InstalledBrowser> installed)
    : settings_(settings) {
    options_.push_back({"System &Default", kSystemDefault, "", true});
    for (const InstalledBrowser& browser : installed) options_.push_back({browser.name, kInstalled, browser.entry, true});
    options_.push_back({"O&ther", kOther, "", true});
    otherText_ = settings_.GetString(keys::kSettings, keys::kBrowserOther, "");

    // A stored 0 counts as the system default; a browser that is gone, too.
    const int value = settings_.GetInt(keys::kSettings, keys::kBrowser, 0);
    const std::string entry = settings_.GetString(keys::kSettings, kBrowserEntry, "");
    for (size_t i = 0; i < options_.size(); ++i) {
        const Option& option = options_[i];
        if (option.value == value && (value != kInstalled || option.entry == entry)) checked_ = static_cast<int>(i);
    }
}

void CSelectBrowserDlg::Check(int index) {
    if (index >= 0 && index < static_cast<int>(options_.size()) && options_[static_cast<size_t>(index)].enabled)
        checked_ = index;
}

bool CSelectBrowserDlg::OtherEnabled() const { return options_[static_cast<size_t>(checked_)].value == kOther; }

std::string CSelectBrowserDlg::BrowseStartDir() const {
    const std::vector<std::string> words = SplitCommandLine(otherText_);
    if (words.empty()) return {};
    const std::string program = FindProgram(words[0]);
    return program.empty() ? std::string() : fs::path(program).parent_path().string();
}

void CSelectBrowserDlg::Browsed(const std::string& path) {
    if (path.empty()) return;
    const bool blank = path.find_first_of(" \t\"'\\") != std::string::npos;
    std::string quoted = path;
    if (blank) {
        quoted = "\"";
        for (char c : path) {
            if (c == '"' || c == '\\') quoted += '\\';
            quoted += c;
        }
        quoted += "\"";
    }
    otherText_ = quoted + " %URL";
}

void CSelectBrowserDlg::OnOK() {
    const Option& option = options_[static_cast<size_t>(checked_)];
    settings_.WriteInt(keys::kSettings, keys::kBrowser, option.value);
    if (option.value == kInstalled) settings_.WriteString(keys::kSettings, kBrowserEntry, option.entry);
    settings_.WriteString(keys::kSettings, keys::kBrowserOther, otherText_);
}

// ---- opening pages

CWebBrowser::CWebBrowser(Settings& settings, Shell& shell, BrowserDialog* dialog, Finder finder)
    : settings_(settings), shell_(shell), dialog_(dialog), finder_(std::move(finder)) {}

std::vector<InstalledBrowser> CWebBrowser::Installed() const {
    return finder_ ? finder_() : FindInstalledBrowsers(DesktopEntryDirs());
}

bool CWebBrowser::RunCommand(const std::vector<std::string>& argv) {
    if (argv.empty()) return false;
    const std::string program = FindProgram(argv[0]);
    if (program.empty()) return false;
    return shell_.Run(program, std::vector<std::string>(argv.begin() + 1, argv.end()));
}

bool CWebBrowser::OpenWebPage(const std::string& url) {
    if (url.empty()) return false;
    // Nobody here has the one browser that was asked about first: "not chosen" is the default.
    const int value = settings_.GetInt(keys::kSettings, keys::kBrowser, 0);
    if (value == CSelectBrowserDlg::kOther) {
        const std::string line = settings_.GetString(keys::kSettings, keys::kBrowserOther, "");
        if (!SplitCommandLine(line).empty()) {
            if (RunCommand(OtherBrowserArguments(line, url))) return true;
            DebugTrace("web page: the other browser did not start; the desktop's own opens the page");
        }
    } else if (value == CSelectBrowserDlg::kInstalled) {
        const std::string entry = settings_.GetString(keys::kSettings, kBrowserEntry, "");
        for (const InstalledBrowser& browser : Installed()) {
            if (browser.entry != entry) continue;
            if (RunCommand(DesktopEntryArguments(browser.exec, url))) return true;
            break;
        }
    }
    return shell_.OpenUrl(url);
}

bool CWebBrowser::SelectBrowser() {
    if (!dialog_) return false;
    CSelectBrowserDlg dialog(settings_, Installed());
    return dialog_->Run(dialog);
}

}  // namespace tolvar
