#include "help/HelpBook.h"

#include <vector>

#include "platform/Text.h"

namespace tolvar {

namespace fs = std::filesystem;

fs::path ResolvePathNoCase(const fs::path& path) {
    std::error_code ec;
    if (path.empty() || fs::exists(path, ec)) return path;
    fs::path out = path.root_path();
    for (const fs::path& part : path.relative_path()) {
        fs::path exact = out.empty() ? part : out / part;
        if (fs::exists(exact, ec)) {
            out = exact;
            continue;
        }
        fs::path dir = out.empty() ? fs::path(".") : out;
        bool found = false;
        for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
            if (EqualsNoCase1252(it->path().filename().string(), part.string())) {
                out = out.empty() ? it->path().filename() : out / it->path().filename();
                found = true;
                break;
            }
        }
        if (!found) return path;
    }
    return out;
}

fs::path CHelpBook::BookPath(const fs::path& programDir, std::string_view book) {
    return ResolvePathNoCase(programDir / (ToUpper1252(book) + ".DAT"));
}

bool CHelpBook::Open(const std::string& path) {
    if (file_.IsOpen()) file_.Close(true);
    return file_.Open(path, CDataFile::OpenMode::ReadOnlyShared) == CDataFile::kOpened;
}

std::string CHelpBook::Title() const {
    std::vector<uint8_t> bytes;
    if (!file_.ReadRecordBytes("TITLE", bytes)) return {};
    std::string title(bytes.begin(), bytes.end());
    if (size_t nul = title.find('\0'); nul != std::string::npos) title.resize(nul);
    return title;
}

std::string CHelpBook::PageKey(std::string_view page) {
    return "FILE_" + ToUpper1252(page.substr(0, page.find('.')));
}

bool CHelpBook::ReadPage(std::string_view page, std::string& html) const {
    std::vector<uint8_t> bytes;
    if (!file_.ReadRecordBytes(PageKey(page), bytes)) return false;
    html.assign(bytes.begin(), bytes.end());
    // A page stored with its terminating zero ends there.
    if (size_t nul = html.find('\0'); nul != std::string::npos) html.resize(nul);
    return true;
}

std::optional<std::string> CHelpBook::FindTopic(std::string_view topic) const {
    std::vector<uint8_t> bytes;
    if (!file_.ReadRecordBytes("TOPICS", bytes) || bytes.empty()) return std::nullopt;
    std::string_view want = topic.empty() ? std::string_view("default") : topic;
    std::string_view all(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    size_t at = 0;
    auto next = [&](std::string_view& out) {
        if (at >= all.size()) return false;
        size_t nul = all.find('\0', at);
        if (nul == std::string_view::npos) nul = all.size();  // a last text without its zero
        out = all.substr(at, nul - at);
        at = nul + 1;
        return true;
    };
    std::string_view key;
    std::string_view page;
    while (next(key) && !key.empty()) {
        if (!next(page)) break;
        if (EqualsNoCase1252(key, want)) return std::string(page);
    }
    return std::nullopt;
}

}  // namespace tolvar
