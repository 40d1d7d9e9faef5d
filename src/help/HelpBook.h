#pragma once
// Help books: one keyed data file per book in the program folder, "<BOOK>.DAT", opened
// read-only for each request. Records:
//
//   key             content
//   "TITLE"         the book's title
//   "FILE_" + PAGE  one page's HTML; PAGE is the page's file name up to its first ".",
//                   upper-cased
//   "TOPICS"        the topic index: pairs of zero-terminated texts, a topic key then a page
//                   path, ended by an empty key; the first key equal to a topic, case
//                   ignored, names its page

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "file/DataFile.h"

namespace tolvar {

class CHelpBook {
public:
    // The file of a book: the program folder, the book name upper-cased and ".DAT"; on a file
    // system that minds case, a file whose name differs only in case is found too.
    static std::filesystem::path BookPath(const std::filesystem::path& programDir, std::string_view book);

    bool Open(const std::string& path);
    bool IsOpen() const { return file_.IsOpen(); }
    const std::string& Path() const { return file_.GetPath(); }

    // The "TITLE" record; empty when missing.
    std::string Title() const;
    // The page's HTML; false when the book has no such page. The name is cut at its first "."
    // and upper-cased.
    bool ReadPage(std::string_view page, std::string& html) const;
    // The page path of a topic ("default" for an empty one); nullopt when the index is missing
    // or does not name the topic.
    std::optional<std::string> FindTopic(std::string_view topic) const;

    // Every pair of the topic index in order (key, page path); empty without an index.
    std::vector<std::pair<std::string, std::string>> Topics() const;
    // The keys of the book's pages ("FILE_CONTENTS", ...), in file order.
    std::vector<std::string> PageKeys() const;
    // The HTML of the page stored under key; false when there is none.
    bool ReadPageByKey(std::string_view key, std::string& html) const;

    static std::string PageKey(std::string_view page);

private:
    CDataFile file_;
};

// A path in which every component that does not exist as written is looked up without regard
// to case; the path as given when nothing better is found.
std::filesystem::path ResolvePathNoCase(const std::filesystem::path& path);

}  // namespace tolvar
