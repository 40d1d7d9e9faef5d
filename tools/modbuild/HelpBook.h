#pragma once
// tolvar-modbuild book: a help book's data file from its source folder (res/help/README.md).

#include <cstdint>
#include <string>
#include <vector>

namespace modbuild {

struct HelpBookSource {
    std::string name;   // "PROGRAM HELP": the data file is name + ".DAT"
    std::string title;
    std::vector<std::pair<std::string, std::string>> topics;  // key, page file name
    std::vector<std::string> pages;                            // page file names, sorted
};

// Reads DIR/book.txt and lists DIR's pages; false with every problem in errors.
bool ReadHelpBookSource(const std::string& dir, HelpBookSource& book, std::vector<std::string>& errors);

// The record key of a page: "FILE_" and the file name up to its first ".", upper-cased, as
// the program looks pages up.
std::string HelpPageKey(const std::string& pageName);

// tolvar-modbuild book DIR OUT.DAT
int BuildHelpBook(const std::vector<std::string>& args);

}  // namespace modbuild
