// Every page of the HTML fuzz corpus (nasty markup the fuzzer kept) laid out at a narrow and a
// wide window, drawn, hit-tested on a grid, searched and printed: nothing may crash or read
// out of bounds (the sanitizer build runs this too), and every block must lie in the page.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "html/HTMLLayout.h"
#include "html/HTMLWnd.h"
#include "platform/RecordingCanvas.h"
#include "support/TestSupport.h"

namespace tolvar {
namespace {

TEST(HtmlLayoutRobustness, CorpusPagesLayOutDrawAndHitTest) {
    const std::filesystem::path dir = test::SourceDir() / "tests/corpus/html";
    int pages = 0;
    int laidOut = 0;  // pages times widths that parsed and were laid out
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (!entry.is_regular_file()) continue;
        ++pages;
        SCOPED_TRACE(entry.path().filename().string());
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        RecordingCanvas canvas(false);
        CHTMLWnd wnd;
        wnd.SetMeasureCanvas(&canvas);
        for (int width : {40, 700}) {
            wnd.SetClientSize(width, 300);
            if (!wnd.ShowText(text.str())) continue;  // a page that does not parse shows nothing
            ++laidOut;
            HtmlPoint extent = wnd.Extent();
            EXPECT_GE(extent.x, 0);
            EXPECT_GE(extent.y, 0);
            for (const auto& block : wnd.Document().Blocks()) {
                EXPECT_GE(block->height, 0);
                EXPECT_LE(block->position.y + block->height, extent.y);
            }
            wnd.Paint(canvas, {0, 0, width, 300});
            for (int y = 0; y < std::min(extent.y, 2000); y += 7)
                for (int x = 0; x < std::min(extent.x, 800); x += 13) wnd.LinkAt({x, y - wnd.ScrollPosition().y});
            while (wnd.FocusNextStop(true)) {
            }
            wnd.FindText("a", false);
            RecordingPrintDevice paper(300, 200);
            wnd.PrintPage(paper, {});
        }
    }
    EXPECT_GT(pages, 10);
    // Four pages of the corpus are refused whole by the parser (an open comment or declaration at
    // the end); every other one lays out at both widths. A page that stops doing so must not pass
    // unseen as a skipped one.
    EXPECT_GE(laidOut, 2 * (pages - 4));
    EXPECT_EQ(laidOut % 2, 0);
}

}  // namespace
}  // namespace tolvar
