// The program's own help books, as the build puts them into the program folder: every topic of
// every book opens a page through the link handler's "topic:" route and lays out, and the
// pages parse without a message to the user.

#include <gtest/gtest.h>

#include <filesystem>

#include "help/HelpBook.h"
#include "html/LinkHandler.h"
#include "html/HTMLWnd.h"
#include "platform/RecordingCanvas.h"
#include "platform/Ui.h"
#include "support/TestSupport.h"

namespace tolvar {
namespace {

// The topic keys of a book, read the way the index is written.
std::vector<std::string> TopicKeys(const std::string& path) {
    CDataFile file;
    std::vector<uint8_t> bytes;
    if (file.Open(path) != CDataFile::kOpened || !file.ReadRecordBytes("TOPICS", bytes)) return {};
    std::vector<std::string> keys;
    std::string all(bytes.begin(), bytes.end());
    for (size_t at = 0; at < all.size();) {
        size_t end = all.find('\0', at);
        if (end == std::string::npos || end == at) break;
        keys.push_back(all.substr(at, end - at));
        at = all.find('\0', end + 1);  // past the page path
        if (at == std::string::npos) break;
        ++at;
    }
    return keys;
}

TEST(ProgramHelpBooks, EveryTopicOpensAPageThatLaysOut) {
    const std::filesystem::path program = test::ProgramDir();
    int books = 0;
    int topics = 0;
    for (const auto& entry : std::filesystem::directory_iterator(program)) {
        if (entry.path().extension() != ".DAT") continue;
        std::vector<std::string> keys = TopicKeys(entry.path().string());
        if (keys.empty()) continue;  // a module data file, not a book
        ++books;
        const std::string book = entry.path().stem().string();
        for (const std::string& key : keys) {
            SCOPED_TRACE(book + " / " + key);
            ++topics;
            ScriptedUi ui;
            RecordingCanvas canvas;
            CHTMLWnd wnd;
            wnd.SetUi(&ui);
            wnd.SetMeasureCanvas(&canvas);
            wnd.SetClientSize(640, 480);
            CLinkHandler::Services services;
            services.programDir = program;
            services.ui = &ui;
            CLinkHandler links(services);
            EXPECT_EQ(kLinkPage, links.HandleLink("topic:" + book + "/" + key, &wnd));
            EXPECT_EQ(entry.path().string(), wnd.BookFile());
            EXPECT_GT(wnd.Extent().y, 16) << "the page shows something";
            EXPECT_TRUE(ui.Messages().empty());
        }
    }
    if (books == 0) GTEST_SKIP() << "no help books in " << program;
    EXPECT_GT(topics, books);
}

}  // namespace
}  // namespace tolvar
