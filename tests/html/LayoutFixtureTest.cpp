// Each layout/NAME.htm is parsed, laid out on the fixed-metrics canvas at the client width its
// first comment names ("width=N"), and its layout dump compared with layout/NAME.layout. Pages
// that say "<!-- draw -->" have their drawing calls compared with layout/NAME.draw as well.
// With TOLVAR_UPDATE_DUMPS=1 the expected files are rewritten instead, for review in the diff.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "html/HTMLLayout.h"
#include "html/HTMLLayoutDump.h"
#include "html/HTMLParser.h"
#include "platform/ImageSource.h"
#include "platform/RecordingCanvas.h"
#include "support/TestSupport.h"

namespace tolvar {
namespace {

std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void Compare(const std::filesystem::path& expected, const std::string& actual, bool rewrite) {
    if (rewrite) {
        std::ofstream(expected, std::ios::binary) << actual;
        return;
    }
    ASSERT_TRUE(std::filesystem::exists(expected)) << "no " << expected << "; run with TOLVAR_UPDATE_DUMPS=1";
    EXPECT_EQ(ReadText(expected), actual);
}

TEST(HtmlLayoutFixtures, EachPageLaysOutToItsExpectedDump) {
    const std::filesystem::path dir = test::SourceDir() / "tests/html/layout";
    const char* update = std::getenv("TOLVAR_UPDATE_DUMPS");
    bool rewrite = update && std::string(update) == "1";
    HeaderImageSource images(test::SourceDir() / "res/bitmaps");
    int pages = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().extension() != ".htm") continue;
        ++pages;
        SCOPED_TRACE(entry.path().filename().string());
        std::string source = ReadText(entry.path());
        size_t at = source.find("width=");
        ASSERT_NE(at, std::string::npos) << "the first comment names the client width";
        int clientWidth = std::atoi(source.c_str() + at + 6);

        CHTMLDocument document;
        document.images.SetSource(&images);
        CHTMLParser parser;
        ASSERT_TRUE(parser.ParseText(source, document)) << parser.LastError();
        RecordingCanvas canvas;
        HtmlPoint extent = LayoutHTMLPage(canvas, document, clientWidth);

        std::filesystem::path expected = entry.path();
        Compare(expected.replace_extension(".layout"), DumpHTMLLayout(document, extent), rewrite);
        if (source.find("<!-- draw -->") != std::string::npos) {
            canvas.Clear();
            DrawHTMLPage(canvas, document, {0, 0, extent.x, extent.y}, {0, 0});
            Compare(expected.replace_extension(".draw"), canvas.Text(), rewrite);
        }
    }
    EXPECT_GE(pages, 8);
}

}  // namespace
}  // namespace tolvar
