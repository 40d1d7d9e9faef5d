#pragma once
// Full-text search of a help book: an inverted index over the words of every page, built once
// per book, and a ranked search that answers as the user types.
//
// Words are runs of letters and digits, lower-cased, with a light English stemming (plurals:
// "dependents" finds "dependent", "sales" finds "sale"). A query's words must all appear for a
// page to rank first; pages with only some of them follow. Within that, pages rank by BM25
// over the page's words, a word in the page's title counting as several, with a bonus when the
// query's words stand together as a phrase, and more the more of the title they make up. The last word of a query still being typed (no
// space after it) also matches the words it begins.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tolvar {

class CHelpBook;

struct HelpSearchHit {
    std::string page;     // the page path within the book ("dependents.htm")
    std::string title;    // the page's title, else its path
    std::string snippet;  // the text around the first word found
    double score = 0;
    int wordsFound = 0;   // how many of the query's words the page has
};

class HelpSearchIndex {
public:
    // Adds one page; its text is taken from the HTML.
    void AddPage(std::string page, std::string_view html);
    // Adds every page of the book; its pages are named as its topic index names them, else by
    // their key in lower case with ".htm". False when the book is not open.
    bool AddBook(const CHelpBook& book);

    size_t PageCount() const { return pages_.size(); }
    size_t TermCount() const { return termText_.size(); }

    // The pages matching the query, best first, at most limit of them. An empty query, or one
    // without a word, finds nothing.
    std::vector<HelpSearchHit> Search(std::string_view query, size_t limit = 100) const;

    // Every page, by title (no score, no snippet but the page's first words).
    std::vector<HelpSearchHit> AllPages() const;

    // The words of a text as the index keeps them.
    static std::vector<std::string> Words(std::string_view text);
    static std::string Stem(std::string word);

private:
    struct Posting {
        uint32_t page;
        uint16_t count;       // in the body
        uint16_t titleCount;  // in the title
    };
    struct Page {
        std::string path;
        std::string title;
        std::string text;
        std::vector<uint32_t> tokens;   // term ids of the body in order
        std::vector<uint32_t> offsets;  // where each token starts in text
        std::vector<uint32_t> titleTokens;
    };
    uint32_t TermId(const std::string& word);
    void SortTerms() const;
    // The terms a query word matches: itself, and as a prefix the terms it begins.
    std::vector<uint32_t> Expand(const std::string& word, bool prefix) const;
    std::string Snippet(const Page& page, size_t token) const;

    std::vector<Page> pages_;
    std::unordered_map<std::string, uint32_t> termIds_;
    std::vector<std::string> termText_;
    std::vector<std::vector<Posting>> postings_;
    uint64_t totalTokens_ = 0;
    mutable std::vector<uint32_t> sorted_;  // term ids by text, for prefixes
    mutable bool sortedValid_ = false;
};

}  // namespace tolvar
