// CHTMLWnd on the fixed-metrics canvas: the three page sources and how they fail, anchors,
// clicks and keyboard focus on links, text search, and printing with header and footer.

#include <gtest/gtest.h>

#include "HelpBookFixture.h"
#include "html/HTMLLayout.h"
#include "html/HTMLWnd.h"
#include "platform/RecordingCanvas.h"
#include "platform/Settings.h"
#include "platform/Ui.h"
#include "support/TestSupport.h"

namespace tolvar {
namespace {

// Keeps every target passed to LinkFollowed, in call order, so a test can tell exactly which link
// fired. Invalidations and page changes are only counted.
class RecordingOwner final : public CHTMLWndOwner {
public:
    void LinkFollowed(CHTMLWnd&, const std::string& target) override { followed.push_back(target); }
    void InvalidateRect(const HtmlRect&) override { ++invalidated; }
    void PageChanged() override { ++changes; }
    std::vector<std::string> followed;
    int invalidated = 0;
    int changes = 0;
};

// Owner, UI and measuring canvas are attached before any page is shown. The 200-pixel client
// height is what makes pages of 40 or more lines scroll in these tests.
struct Window {
    Window() {
        wnd.SetOwner(&owner);
        wnd.SetUi(&ui);
        wnd.SetMeasureCanvas(&canvas);
        wnd.SetClientSize(416, 200);
    }
    // Counts top-level blocks only; a refused page leaves zero.
    int Blocks() const { return static_cast<int>(wnd.Document().Blocks().size()); }
    std::string AllText() const {
        std::string out;
        // Walks every section in page order from origin 0,0 and joins their text; returning true
        // keeps the walk going to the end.
        ForEachSection(wnd.Document().Blocks(), {0, 0}, [&](const CSection& s, HtmlPoint) {
            out += s.Text();
            return true;
        });
        return out;
    }

    RecordingOwner owner;
    ScriptedUi ui;
    RecordingCanvas canvas;
    CHTMLWnd wnd;
};

// ShowText takes bare text as well as markup. Each row checks the page background (white when no
// BODY sets one) and the visible text, with tags stripped.
TEST(HtmlWnd, LiteralTextIsWrappedAsItNeeds) {
    struct Row {
        const char* text;
        HtmlColor background;
        const char* content;
    } rows[] = {
        {"plain <b>words</b>", HtmlRgb(255, 255, 255), "plain words"},
        // Wrapped only in HTML: the BODY tag is the first and its colour holds.
        {"<body bgcolor=red>lower case body", HtmlRgb(255, 0, 0), "lower case body"},
        {"<HTML><BODY BGCOLOR=blue>as is</BODY></HTML>", HtmlRgb(0, 0, 255), "as is"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        // Each row gets a fresh Window, so no background or text carries over from the previous
        // row.
        Window w;
        ASSERT_TRUE(w.wnd.ShowText(r.text));
        EXPECT_EQ(r.background, w.wnd.Document().bgColor);
        EXPECT_EQ(r.content, w.AllText());
    }
    // A second page replaces the first.
    Window w;
    ASSERT_TRUE(w.wnd.ShowText("<p>one"));
    ASSERT_TRUE(w.wnd.ShowText("two"));
    EXPECT_EQ("two", w.AllText());
}

// Each failure clears the page shown before it. A missing file fails silently, while a parse error
// is reported through the UI as one message.
TEST(HtmlWnd, FailedPagesLeaveTheWindowEmpty) {
    test::TempDir dir;
    Window w;
    ASSERT_TRUE(w.wnd.ShowText("something"));
    EXPECT_FALSE(w.wnd.ShowFile(dir.File("missing.htm")));
    EXPECT_EQ(0, w.Blocks());
    EXPECT_TRUE(w.ui.Messages().empty()) << "a missing file is not reported";

    ASSERT_TRUE(w.wnd.ShowText("something"));
    // An unclosed comment makes the window refuse the whole page; the parse tool, by contrast,
    // still prints what it read.
    EXPECT_FALSE(w.wnd.ShowText("text <!-- never closed"));
    EXPECT_EQ(0, w.Blocks());
    EXPECT_EQ((std::vector<std::string>{"Open Comment at End of HTML File"}), w.ui.Messages());

    test::WriteText(dir.File("page.htm"), "<title>From disk</title><p>file text");
    ASSERT_TRUE(w.wnd.ShowFile(dir.File("page.htm")));
    EXPECT_EQ("From disk", w.wnd.PageTitle());
    EXPECT_EQ("file text", w.AllText());
}

// Page names in a help book are URL-decoded ("my%20page.htm" finds "my page.htm"). Page and anchor
// names match regardless of case, so "LONG.HTM#LATER" reaches long.htm and its anchor named Later.
TEST(HtmlWnd, BookPagesByNameWithSpacesAndAnchors) {
    test::TempDir dir;
    std::string longPage = "<p>top";
    // Sixty filler paragraphs put the anchor far below the 200-pixel client height, so the scroll
    // to it can be observed.
    for (int i = 0; i < 60; ++i) longPage += "<p>filler " + std::to_string(i);
    longPage += "<p><a name=Later>later</a> part";
    for (int i = 0; i < 20; ++i) longPage += "<p>more " + std::to_string(i);
    ASSERT_TRUE(test::WriteHelpBook(dir.File("BOOK.DAT"), {"The Book",
                                                            {{"my page.htm", "<title>Mine</title>spaced name"},
                                                             {"long.htm", longPage}},
                                                            {}}));
    Window w;
    ASSERT_TRUE(w.wnd.ShowBookPage(dir.File("BOOK.DAT"), "my%20page.htm"));
    EXPECT_EQ("The Book", w.wnd.BookTitle());
    EXPECT_EQ("Mine", w.wnd.PageTitle());
    EXPECT_EQ(dir.File("BOOK.DAT"), w.wnd.BookFile());
    EXPECT_EQ(0, w.wnd.ScrollPosition().y);

    ASSERT_TRUE(w.wnd.ShowBookPage(dir.File("BOOK.DAT"), "LONG.HTM#LATER"));
    const CHTMLNamedAnchor* anchor = w.wnd.Document().FindAnchor("later");
    ASSERT_NE(nullptr, anchor);
    HtmlPoint origin;
    ASSERT_TRUE(FindBlockOrigin(w.wnd.Document(), anchor->paragraph, origin));
    // The anchor's page y is its block's origin plus the paragraph's position inside that block;
    // the window scrolls so that this y is at the top.
    EXPECT_EQ(origin.y + anchor->paragraph->position.y, w.wnd.ScrollPosition().y) << "the anchor is at the top";

    // An unknown page or a missing book file makes ShowBookPage fail, and an unknown page also
    // clears what was shown.
    EXPECT_FALSE(w.wnd.ShowBookPage(dir.File("BOOK.DAT"), "nosuch.htm"));
    EXPECT_EQ(0, w.Blocks());
    EXPECT_FALSE(w.wnd.ShowBookPage(dir.File("NOBOOK.DAT"), "long.htm"));
}

// Link stops follow page order, with child ids numbered from 100. Map areas count as stops, but
// the NOHREF area does not, so three links and areas give four stops.
TEST(HtmlWnd, LinksFollowOnClickAndTabMovesAmongThemInPageOrder) {
    Window w;
    std::string html = "<p><a href=first>one</a> and";
    for (int i = 0; i < 40; ++i) html += "<p>line " + std::to_string(i);
    // Pages pass the template preprocessor, which keeps no USEMAP: the map's areas are stops
    // all the same.
    html += "<p>far <a href=second>two</a><p><img src=map usemap=#m><map name=m><area coords=0,0,5,5 href=area1>"
            "<area coords=6,6,9,9 nohref><area coords=10,10,15,15 href=area2></map>";
    ASSERT_TRUE(w.wnd.ShowText(html));

    const auto& stops = w.wnd.LinkStops();
    ASSERT_EQ(4u, stops.size());
    std::vector<std::string> targets;
    std::vector<int> ids;
    for (const auto& s : stops) {
        targets.push_back(s.target);
        ids.push_back(s.childId);
    }
    EXPECT_EQ((std::vector<std::string>{"first", "second", "area1", "area2"}), targets);
    EXPECT_EQ((std::vector<int>{100, 101, 102, 103}), ids);

    // A click is a press and a release over the same link.
    std::vector<HtmlRect> first = w.wnd.StopRects(0);
    ASSERT_EQ(1u, first.size());
    // "one" is three characters at 8 pixels each on the fixed-metrics canvas.
    EXPECT_EQ(3 * 8, first[0].right - first[0].left);
    HtmlPoint on{first[0].left + 2, first[0].top + 2};
    w.wnd.MouseDown(on);
    EXPECT_TRUE(w.wnd.MouseUp(on));
    w.wnd.MouseDown(on);
    // The release is 40 pixels to the right, outside the 24-pixel link, so nothing is followed;
    // only the first click's target was recorded.
    EXPECT_FALSE(w.wnd.MouseUp({on.x + 40, on.y}));
    EXPECT_EQ((std::vector<std::string>{"first"}), w.owner.followed);

    // Tab walks the stops and leaves the page after the last; a focused link is scrolled in.
    EXPECT_TRUE(w.wnd.FocusNextStop(true));
    EXPECT_EQ(0, w.wnd.ScrollPosition().y);
    EXPECT_TRUE(w.wnd.FocusNextStop(true));
    std::vector<HtmlRect> second = w.wnd.StopRects(1);
    ASSERT_EQ(1u, second.size());
    // The second stop lies after 40 lines, so focusing it scrolls just far enough for its whole
    // rectangle to fit in the client area.
    EXPECT_GT(w.wnd.ScrollPosition().y, 0);
    EXPECT_GE(second[0].top, w.wnd.ScrollPosition().y);
    EXPECT_LE(second[0].bottom, w.wnd.ScrollPosition().y + w.wnd.ClientHeight());

    // The focused stop is framed when painted.
    RecordingCanvas screen;
    w.wnd.Paint(screen, {0, 0, 416, 200});
    HtmlPoint s = w.wnd.ScrollPosition();
    // The focus frame extends one pixel past the link on the left and the right, and is drawn in
    // window coordinates, i.e. page coordinates minus the scroll position.
    std::string frame = "focus " + CanvasRectText({second[0].left - 1 - s.x, second[0].top - s.y,
                                                   second[0].right + 1 - s.x, second[0].bottom - s.y});
    EXPECT_NE(screen.Calls().end(), std::find(screen.Calls().begin(), screen.Calls().end(), frame)) << screen.Text();

    EXPECT_TRUE(w.wnd.FocusNextStop(true));
    EXPECT_TRUE(w.wnd.FocusNextStop(true));
    EXPECT_EQ(3, w.wnd.FocusedStop());
    EXPECT_TRUE(w.wnd.ActivateFocusedStop());
    EXPECT_EQ("area2", w.owner.followed.back());
    // Tabbing past the last stop leaves the page: it returns false, clears the focus to -1, and
    // makes activation a no-op.
    EXPECT_FALSE(w.wnd.FocusNextStop(true));
    EXPECT_EQ(-1, w.wnd.FocusedStop());
    EXPECT_FALSE(w.wnd.ActivateFocusedStop());
    EXPECT_TRUE(w.wnd.FocusNextStop(false));
    EXPECT_EQ(3, w.wnd.FocusedStop()) << "Shift+Tab comes in from the end";
}

// Each FindText call moves to the next match in page order, including text inside table cells, and
// returns false after the last one. Without case matching there are three hits: "Tax", the cell's
// "TAX" and "tax".
TEST(HtmlWnd, FindTextWalksMatchesInPageOrderIntoTables) {
    Window w;
    std::string html = "<p>Tax first";
    for (int i = 0; i < 40; ++i) html += "<p>line " + std::to_string(i);
    html += "<table><tr><td>the TAX in a cell</td></tr></table><p>last tax";
    ASSERT_TRUE(w.wnd.ShowText(html));
    EXPECT_TRUE(w.wnd.FindText("tax", false));
    EXPECT_EQ(0, w.wnd.ScrollPosition().y);
    EXPECT_TRUE(w.wnd.FindText("tax", false));
    HtmlRect cell = w.wnd.SelectionRect();
    // The selection is exactly the three matched characters, 24 pixels wide.
    EXPECT_EQ(3 * 8, cell.right - cell.left);
    EXPECT_GE(cell.top, w.wnd.ScrollPosition().y) << "the match was scrolled into view";
    EXPECT_LE(cell.bottom, w.wnd.ScrollPosition().y + w.wnd.ClientHeight());
    EXPECT_TRUE(w.wnd.FindText("tax", false));
    EXPECT_FALSE(w.wnd.FindText("tax", false));

    Window exact;
    ASSERT_TRUE(exact.wnd.ShowText(html));
    EXPECT_TRUE(exact.wnd.FindText("TAX", true));
    EXPECT_FALSE(exact.wnd.FindText("TAX", true)) << "only the cell's TAX has that case";
}

// PrintPage returns the number of pages printed. Each page carries the header text and a "Page N"
// footer in Courier New 13, and a PAGE tag forces a new page.
TEST(HtmlWnd, PrintingPaginatesBetweenLinesWithHeaderAndFooter) {
    Window w;
    std::string html = "<p>first page";
    for (int i = 0; i < 30; ++i) html += "<br>line " + std::to_string(i);
    html += "<page>after the break";
    ASSERT_TRUE(w.wnd.ShowText(html));

    MemSettings settings;
    FixedClock clock({2004, 4, 15, 13, 5, 0});
    // The header joins the name with the clock's date and time: 2004-04-15 13:05 shows as
    // "04/15/04  01:05 PM".
    CHTMLPrintHeader header = CHTMLPrintHeader::From("John & Jane Doe", &settings, clock);
    EXPECT_EQ("John & Jane Doe - 04/15/04  01:05 PM", header.Text());

    // 300 pixels of paper: 28 for the header, 28 for the footer, 244 for the page.
    RecordingPrintDevice device(400, 300);
    int pages = w.wnd.PrintPage(device, header);
    ASSERT_EQ(4, pages);
    ASSERT_EQ(4u, device.Pages().size());
    EXPECT_TRUE(device.Finished());
    for (int p = 0; p < pages; ++p) {
        SCOPED_TRACE("page " + std::to_string(p + 1));
        const std::string& calls = device.Pages()[static_cast<size_t>(p)];
        EXPECT_NE(std::string::npos, calls.find("\"John & Jane Doe - 04/15/04  01:05 PM\""));
        EXPECT_NE(std::string::npos, calls.find("\"Courier New\" 13 #000000 \"Page " + std::to_string(p + 1) + "\""));
        // Every line of the page lies whole inside the body: pages break between lines.
        std::istringstream lines(calls);
        for (std::string call; std::getline(lines, call);) {
            if (call.find("\"Arial\" 16") == std::string::npos) continue;
            // The baseline is the number after the first comma of the text call. A 16-point Arial
            // line is taken to reach 12 pixels above it and 4 below, and must stay between the
            // 28-pixel header and the 28-pixel footer.
            int baseline = std::atoi(call.c_str() + call.find(',') + 1);
            EXPECT_GE(baseline - 12, 28) << call;
            EXPECT_LE(baseline + 4, 300 - 28) << call;
        }
    }
    EXPECT_NE(std::string::npos, device.Pages()[3].find("\"after the break\"")) << "the PAGE tag starts a page";
    EXPECT_EQ(std::string::npos, device.Pages()[2].find("\"after the break\""));

    // A Print/DateTime setting of 0 drops the date and time, leaving only the name.
    settings.WriteInt("Print", "DateTime", 0);
    EXPECT_EQ("John & Jane Doe", CHTMLPrintHeader::From("John & Jane Doe", &settings, clock).Text());
}

}  // namespace
}  // namespace tolvar
