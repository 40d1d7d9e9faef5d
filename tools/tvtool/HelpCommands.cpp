// tvtool help and topics: the page a help topic opens, a full-text search of a help book, and
// the interview topic list as the main frame's drop-down shows it.

#include <string>
#include <vector>

#include "Tool.h"
#include "file/DataFile.h"
#include "help/HelpBook.h"
#include "help/HelpContext.h"
#include "help/HelpSearch.h"
#include "help/InterviewTopics.h"

namespace tvtool {

namespace {

// Registers two subcommands with the tool's registry. help opens a help book found under the
// program folder and either prints the page address a topic opens or runs a full-text search of
// that one book. topics loads the interview topic list and prints one tab-separated line per
// entry. Both write results to the context's output stream, and report usage errors and failures
// through Fail with separate exit codes. The usage strings are also the help text each registrar
// is given.
constexpr const char* kHelpUsage =
    "  help BOOK [TOPIC]             the page address the topic (default: \"default\") opens, or \"none\"\n"
    "  help --search BOOK WORDS...   the book's pages that have the words, best first: address, tab, title\n";
constexpr const char* kTopicsUsage =
    "  topics                        the interview topic list as its drop-down shows it (two spaces a level,\n"
    "                                \"*\" before a parent), each with its position and question\n";

// Builds the book's file path under the program folder with BookPath and returns whatever Open
// reports; the caller owns the book and writes the error message.
bool OpenBook(ToolContext& context, const std::string& name, tolvar::CHelpBook& book) {
    const std::string path = tolvar::CHelpBook::BookPath(context.paths.ProgramDir(), name).string();
    return book.Open(path);
}

int RunHelp(ToolContext& context, const std::vector<std::string>& args) {
    const std::string usage = std::string("usage:\n") + kHelpUsage;
    if (args.empty()) return Fail(context, kExitUsage, usage);
    if (args[0] == "--search") {
        if (args.size() < 3) return Fail(context, kExitUsage, usage);
        tolvar::CHelpBook book;
        if (!OpenBook(context, args[1], book)) return Fail(context, kExitFailed, "cannot open the help book " + args[1]);
        tolvar::HelpSearchIndex index;
        index.AddBook(book);
        std::string query;
        // Joins the words after the book name with single spaces, so the arguments --search, BOOK,
        // tax, credit give the query "tax credit".
        for (size_t i = 2; i < args.size(); ++i) query += (i > 2 ? " " : "") + args[i];
        // Whole words: the command line is not typed as you go.
        const std::vector<tolvar::HelpSearchHit> hits = index.Search(query + " ");
        // BookPath is built with an empty folder, and its stem keeps only the book's file name
        // without extension, which prefixes every printed address.
        const std::string upper = tolvar::CHelpBook::BookPath("", args[1]).stem().string();
        for (const tolvar::HelpSearchHit& hit : hits)
            context.out << tolvar::SearchResultAddress(upper, hit.page) << '\t' << hit.title << '\n';
        // An empty hit list counts as failure, so a script can test for a match by the exit code
        // alone.
        return hits.empty() ? kExitFailed : kExitOk;
    }
    // Outside search mode, more than two arguments or a book name that starts with "--" (an
    // unknown option) is a usage error.
    if (args.size() > 2 || args[0].compare(0, 2, "--") == 0) return Fail(context, kExitUsage, usage);
    tolvar::CHelpBook book;
    if (!OpenBook(context, args[0], book)) return Fail(context, kExitFailed, "cannot open the help book " + args[0]);
    // With no TOPIC an empty string is passed, and FindTopic decides which page that opens.
    const std::optional<std::string> page = book.FindTopic(args.size() > 1 ? args[1] : std::string());
    if (!page) {
        // A topic with no page still prints a line, "none", but exits with failure.
        context.out << "none\n";
        return kExitFailed;
    }
    // Prints BOOK/PAGE, using the same book stem as the search addresses.
    context.out << tolvar::CHelpBook::BookPath("", args[0]).stem().string() << '/' << *page << '\n';
    return kExitOk;
}

int RunTopics(ToolContext& context, const std::vector<std::string>& args) {
    if (!args.empty()) return Fail(context, kExitUsage, std::string("usage:\n") + kTopicsUsage);
    tolvar::CDataFile federal;
    const std::string federalPath = (context.paths.ProgramDir() / "FEDERAL.DAT").string();
    // A missing or unreadable FEDERAL.DAT is not an error: the list then loads with a null data
    // file.
    const bool haveFederal = federal.Open(federalPath) == tolvar::CDataFile::kOpened;
    tolvar::InterviewTopicList list;
    std::string error;
    if (!list.Load(context.paths.ProgramDir(), haveFederal ? &federal : nullptr, &error))
        return Fail(context, kExitFailed, "interview topics: " + error);
    for (size_t i = 0; i < list.Entries().size(); ++i) {
        const tolvar::InterviewTopic& entry = list.Entries()[i];
        // Columns are the display text, the position and the first question, so every loaded entry
        // must have at least one question; the review note below also reads a second question
        // whenever the entry's topic is set.
        context.out << list.DisplayText(i) << '\t' << entry.position << '\t' << entry.questions.front();
        if (!entry.topic.empty()) context.out << " (review " << entry.questions[1] << " with " << list.HaveName(i) << ")";
        // The last column is the help topic for the entry's position.
        context.out << '\t' << tolvar::InterviewHelpTopic(entry.position) << '\n';
    }
    return kExitOk;
}

// These file-scope registrars run during static initialization, before main.
SubcommandRegistrar helpRegistrar("help", kHelpUsage, RunHelp);
SubcommandRegistrar topicsRegistrar("topics", kTopicsUsage, RunTopics);

}  // namespace

}  // namespace tvtool
