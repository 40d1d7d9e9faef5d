#pragma once
// Writes a small help book the way the build writes them: "TITLE", "FILE_<PAGE>" per page and
// "TOPICS" as zero-terminated key and page pairs closed by an empty key.

#include <string>
#include <utility>
#include <vector>

#include "file/DataFile.h"
#include "help/HelpBook.h"

namespace tolvar::test {

struct HelpBookSource {
    std::string title;
    std::vector<std::pair<std::string, std::string>> pages;   // file name, HTML
    std::vector<std::pair<std::string, std::string>> topics;  // key, page path
};

inline bool WriteHelpBook(const std::string& path, const HelpBookSource& book) {
    CMemDataFile file;
    if (file.Create(path) != 1) return false;
    auto put = [&](const std::string& key, const std::string& bytes) {
        return file.WriteRecord(key, bytes.data(), static_cast<uint32_t>(bytes.size())) == 1;
    };
    if (!put("TITLE", book.title)) return false;
    for (const auto& [name, html] : book.pages)
        if (!put(CHelpBook::PageKey(name), html)) return false;
    std::string topics;
    for (const auto& [key, page] : book.topics) {
        topics += key;
        topics += '\0';
        topics += page;
        topics += '\0';
    }
    topics += '\0';
    if (!book.topics.empty() && !put("TOPICS", topics)) return false;
    return file.Save() == 1 && file.Close(false) >= 0;
}

}  // namespace tolvar::test
