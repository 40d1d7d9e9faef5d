// The layout pass on the fixed-metrics canvas: floats and indentation, hit testing of links,
// server-side and client-side image maps, gaps at other base font sizes, drawing only what a
// clip shows, width ranges, list marker forms and the image lookup order.

#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "html/HTMLLayout.h"
#include "html/HTMLParser.h"
#include "html/HTMLTable.h"
#include "platform/ImageSource.h"
#include "platform/RecordingCanvas.h"
#include "support/TestSupport.h"

namespace tolvar {
namespace {

// Answers every name it knows with a picture of the given size and counts what it was asked.
class FakeImages final : public ImageSource {
public:
    // Each map gives a picture's size by name; asked records every lookup in call order, prefixed
    // "res " or "file ", so tests can check the lookup order and which lookups the cache saved.
    std::map<std::string, HtmlPoint> resources;
    std::map<std::string, HtmlPoint> files;
    std::vector<std::string> asked;

    std::shared_ptr<const CanvasImage> LoadResource(const std::string& name) override {
        asked.push_back("res " + name);
        auto it = resources.find(name);
        // An unknown name gives nullptr, which layout treats as a missing picture.
        return it == resources.end() ? nullptr : std::make_shared<CanvasImage>(name, it->second.x, it->second.y);
    }
    std::shared_ptr<const CanvasImage> LoadFile(const std::string& path) override {
        asked.push_back("file " + path);
        auto it = files.find(path);
        return it == files.end() ? nullptr : std::make_shared<CanvasImage>(path, it->second.x, it->second.y);
    }
};

// Parses and lays out the page as soon as it is built, at a default client width of 416. A parse
// failure is only an EXPECT, so layout still runs and later checks report what went wrong.
struct Page {
    explicit Page(const std::string& html, int clientWidth = 416, ImageSource* images = nullptr) {
        if (images) document.images.SetSource(images);
        CHTMLParser parser;
        EXPECT_TRUE(parser.ParseText(html, document)) << parser.LastError();
        extent = LayoutHTMLPage(canvas, document, clientWidth);
    }
    std::string Hit(int x, int y) const { return HitTestBlockList(document.Blocks(), {x, y}); }
    // Counts only sections that have text, so empty sections between blocks do not shift the
    // index. A bad index records a failure and returns a static empty section instead of crashing.
    const CSection& Section(size_t index) const {
        size_t seen = 0;
        for (const auto& block : document.Blocks())
            if (auto* s = dynamic_cast<const CSection*>(block.get()); s && !s->Text().empty())
                if (seen++ == index) return *s;
        ADD_FAILURE() << "no paragraph " << index;
        static CSection none;
        return none;
    }

    CHTMLDocument document;
    RecordingCanvas canvas;
    HtmlPoint extent;
};

// Margins are 4 and 404. The left float spans y 10 to 29 and moves the left edge to 4 + 50 = 54;
// the right float spans y 15 to 24 and moves the right edge to 404 - 30 = 374. Depth 2 indents 35
// per level from y 40 (4 + 70 = 74), and a float beside the indentation adds its 10 to reach 84.
TEST(HtmlFloatList, EdgesFloatsIndentationAndClear) {
    CFloatList floats(4, 404);
    floats.AddLeftFloat(10, 50, 20);    // covers 10..29
    floats.AddRightFloat(15, 30, 10);   // covers 15..24
    floats.SetDepth(2, 40);             // 35 and 70 from 40 on
    floats.AddLeftFloat(50, 10, 5);     // next to the indentation: 4 + 70 + 10
    floats.SetDepth(1, 60);             // level 2 ends at 59
    struct Row {
        int y;
        int left;
        int right;
    } rows[] = {{9, 4, 404}, {10, 54, 404}, {20, 54, 374}, {29, 54, 404}, {30, 4, 404}, {45, 74, 404},
                {52, 84, 404}, {59, 74, 404}, {60, 39, 404}, {1000, 39, 404}};
    for (const Row& r : rows) {
        SCOPED_TRACE("y " + std::to_string(r.y));
        EXPECT_EQ(r.left, floats.LeftEdge(r.y));
        EXPECT_EQ(r.right, floats.RightEdge(r.y));
    }
    // Clearing skips indentation entries.
    EXPECT_EQ(55, floats.ClearY(CSection::kClearLeft, 0));
    EXPECT_EQ(25, floats.ClearY(CSection::kClearRight, 0));
    EXPECT_EQ(55, floats.ClearY(CSection::kClearBoth, 0));
    EXPECT_EQ(70, floats.ClearY(CSection::kClearBoth, 70));
    EXPECT_EQ(55, floats.FloatBottom());
}

// "help" is 4 characters at 8 pixels, so the link covers x 52 to 83: 47 pixels in is still "Go to
// ", and 48 + 32 is past the link.
TEST(HtmlLayout, LinksHitWhereTheirTextIsAndNowhereElse) {
    // "Go to " is 6 characters (48 pixels) from x 4; the link text "help" follows.
    Page page("<p>Go to <a href=\"topic:PROGRAM HELP/Contents\">help</a> now</p>");
    const CSection& s = page.Section(0);
    ASSERT_EQ(1u, s.Lines().size());
    int y = s.position.y + s.Lines()[0].y + 5;
    EXPECT_EQ("", page.Hit(4 + 47, y));
    EXPECT_EQ("topic:PROGRAM HELP/Contents", page.Hit(4 + 48, y));
    EXPECT_EQ("topic:PROGRAM HELP/Contents", page.Hit(4 + 48 + 31, y));
    EXPECT_EQ("", page.Hit(4 + 48 + 32, y));
    // Sixteen pixels lower is outside the link's line, so nothing is hit.
    EXPECT_EQ("", page.Hit(4 + 60, y + 16));  // below the line
}

// Areas are tried in the order they are declared, and the first one that contains the point wins.
// The last rectangle therefore catches only points that no earlier area claims.
TEST(HtmlLayout, ImageMapsResolveAreasInOrder) {
    FakeImages images;
    images.resources["MAP"] = {100, 60};
    images.resources["PIC"] = {40, 40};
    Page page(
        "<map name=steps>"
        "<area shape=rect coords=\"0,0,9,9\" href=\"rect\">"
        "<area shape=circle coords=\"50,30,10\" href=\"circle\">"
        "<area shape=circ coords=\"80,30\" href=\"two-numbers\">"
        "<area shape=poly coords=\"70,0,99,0,99,20\" href=\"poly\">"
        "<area shape=rect coords=\"0,50,99,59\" nohref>"
        "<area shape=rect coords=\"0,0,99,59\" href=\"everything else\">"
        "</map>"
        "<p><img src=map usemap=\"#Steps\" hspace=0><a href=\"server\"><img src=pic ismap hspace=0></a></p>",
        416, &images);
    // usemap "#Steps" and the lookup "STEPS" both find the map named steps, so map names match
    // regardless of case.
    const CHTMLImageMap* map = page.document.FindMap("STEPS");
    ASSERT_NE(nullptr, map);
    // The circle given only two numbers is dropped while parsing, leaving five of the six areas.
    EXPECT_EQ(5u, map->areas.size()) << "the circle with two numbers is no area";
    const CSection& s = page.Section(0);
    HtmlRect box = s.ImageBoxes()[0].box;
    int x0 = s.position.x + box.left;
    int y0 = s.position.y + box.top;
    struct Row {
        int x;
        int y;
        const char* link;
    } rows[] = {
        {9, 9, "rect"},           // right and bottom are inclusive
        // A circle is the ellipse in the box x - 1, y - 1, x + 2r, y + 2r: 49,29 to 70,50.
        {59, 39, "circle"},
        {51, 39, "circle"},
        {50, 30, "everything else"},
        {80, 30, "everything else"},
        {98, 1, "poly"},
        {72, 18, "everything else"},  // outside the triangle
        {5, 55, ""},              // NOHREF ends the search
        {10, 10, "everything else"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.x) + "," + std::to_string(r.y));
        EXPECT_EQ(r.link, page.Hit(x0 + r.x, y0 + r.y));
    }
    // A server-side map gets the offsets within the picture.
    HtmlRect pic = s.ImageBoxes()[1].box;
    // An ISMAP picture inside a link appends "?x,y", the click's offset within the picture, to the
    // link's target.
    EXPECT_EQ("server?7,12", page.Hit(s.position.x + pic.left + 7, s.position.y + pic.top + 12));
    // The focus frame of an area is its rectangle on the page.
    HtmlRect r;
    ASSERT_TRUE(s.GetMapAreaRect(&map->areas[0], r));
    // The area's inclusive 0..9 becomes a rectangle whose right and bottom are one past the area:
    // x0 + 10 and y0 + 10.
    EXPECT_EQ((HtmlRect{x0, y0, x0 + 10, y0 + 10}), r);
    EXPECT_EQ(&map->areas[1], s.FindMapArea({x0 + 59, y0 + 39}));
}

// Every block that is not a section is a gap, and each gap's height scales as base/12 with integer
// division: at base 18, the gaps 14, 16, 16 and 22 become 21, 24, 24 and 33.
TEST(HtmlLayout, GapsScaleWithTheBaseFontSize) {
    const std::string html = "<p>a<h1>b</h1><hr size=4>";
    for (int base : {12, 18, 24}) {
        SCOPED_TRACE(base);
        CHTMLDocument document;
        document.baseFontPoints = base;
        CHTMLParser parser;
        ASSERT_TRUE(parser.ParseText(html, document));
        RecordingCanvas canvas;
        LayoutHTMLPage(canvas, document, 400);
        std::vector<int> gaps;
        for (const auto& b : document.Blocks())
            if (!dynamic_cast<const CSection*>(b.get())) gaps.push_back(b->height);
        EXPECT_EQ((std::vector<int>{14 * base / 12, 16 * base / 12, 16 * base / 12, 22 * base / 12}), gaps);
    }
}

// Drawing the whole page makes 200 rows of two cells plus 200 paragraphs, 600 text calls in all.
// Scrolled to y 2300 in a 100-pixel window, rows 23 pixels apart give four or five rows; the range
// of 8 to 12 leaves room for rows cut at the edges.
TEST(HtmlLayout, DrawingTouchesOnlyWhatTheClipShows) {
    std::string html = "<table border=1>";
    for (int i = 0; i < 200; ++i) html += "<tr><td>row " + std::to_string(i) + "</td><td>x</td></tr>";
    html += "</table>";
    for (int i = 0; i < 200; ++i) html += "<p>para " + std::to_string(i);
    Page page(html);
    RecordingCanvas all(false);
    DrawHTMLPage(all, page.document, {0, 0, 416, page.extent.y}, {0, 0});
    EXPECT_EQ(600, all.TextCount());

    // A window of 100 pixels scrolled to the middle of the table: rows are 23 pixels apart.
    RecordingCanvas visible;
    DrawHTMLPage(visible, page.document, {0, 0, 416, 100}, {0, 2300});
    int texts = visible.TextCount();
    EXPECT_GE(texts, 8);
    EXPECT_LE(texts, 12);
    for (const std::string& call : visible.Calls()) {
        if (call.rfind("text ", 0) != 0) continue;
        int y = std::atoi(call.c_str() + call.find(',') + 1);
        EXPECT_GT(y, 0) << call;
        // Text calls use window coordinates, so each y must fall inside the 100-pixel clip,
        // allowing up to 16 pixels past its bottom.
        EXPECT_LT(y, 100 + 16) << call;
    }
}

// The minimum of a width range is the widest word and the maximum is every word on one line. For
// "aa bbbb c" that is 4 × 8 = 32 and 9 × 8 = 72; the list item adds its depth of 35 to "eee" (24)
// and "dd eee" (48).
TEST(HtmlLayout, WidthRangesOfParagraphsAndTables) {
    Page page("<p>aa bbbb c</p><ul><li>dd eee</ul>"
              "<table border=1 cellpadding=0 cellspacing=0><tr><td>aa bb</td><td>c</td></tr></table>");
    RecordingCanvas& dc = page.canvas;
    int lo = 0;
    int hi = 0;
    struct Row {
        const char* what;
        size_t block;
        int min;
        int max;
    };
    std::vector<const CSectionBase*> blocks;
    for (const auto& b : page.document.Blocks())
        if (b->height > 0 && !dynamic_cast<const CParagraphSpace*>(b.get())) blocks.push_back(b.get());
    ASSERT_EQ(3u, blocks.size());
    Row rows[] = {
        {"paragraph: widest word, all words", 0, 32, 72},
        {"list item: plus 35 for its depth", 1, 35 + 24, 35 + 48},
        // Cells: content + spacing 1 + 2 x padding 1 - 1; the table adds its spacing.
        {"table", 2, 1 + (16 + 2) + (8 + 2), 1 + (40 + 2) + (8 + 2)},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // The const_cast is needed because GetWidthRange is not const.
        const_cast<CSectionBase*>(blocks[r.block])->GetWidthRange(dc, lo, hi);
        EXPECT_EQ(r.min, lo);
        EXPECT_EQ(r.max, hi);
    }
}

// '1' and any unknown type such as 'x' give decimal markers. 'A' and 'a' give letters, and numbers
// beyond 26 stay at z. 'I' and 'i' give Roman numerals, and 0 gives "I.".
TEST(HtmlLayout, OrderedListMarkerForms) {
    struct Row {
        char type;
        int number;
        const char* text;
    } rows[] = {{'1', 7, "7."},   {'A', 3, "C."},   {'a', 26, "z."},  {'a', 40, "z."},  {'I', 4, "IV."},
                {'i', 19, "xix."}, {'i', 25, "xx."}, {'I', 0, "I."},  {'x', 12, "12."}};
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(1, r.type) + std::to_string(r.number));
        COListItem item;
        item.numbering = r.type;
        item.number = r.number;
        EXPECT_EQ(r.text, item.MarkerText());
    }
}

// A source containing a path is first tried as a file, with backslashes turned into slashes. Then
// the whole source, upper-cased, is tried as a resource, and then the word before the extension. A
// bare name is tried only as a resource. The sixth picture repeats the second's source and adds no
// lookup.
TEST(HtmlLayout, ImagesAreLookedUpFileThenNameThenWordBeforeTheExtension) {
    FakeImages images;
    images.files["pics/photo.png"] = {30, 10};
    images.resources["IDB_HELP"] = {32, 32};
    Page page("<p><img src=\"pics\\photo.png\"><img src=idb_help><img src=\"art\\IDB_Help.bmp\">"
              "<img src=nothing width=50 height=12><img src=nothing2 width=50><img src=idb_help></p>",
              416, &images);
    const CSection& s = page.Section(0);
    ASSERT_EQ(6u, s.ImageBoxes().size());
    auto size = [&](size_t i) {
        const HtmlRect& b = s.ImageBoxes()[i].box;
        return HtmlPoint{b.right - b.left, b.bottom - b.top};
    };
    EXPECT_EQ((HtmlPoint{30, 10}), size(0));
    EXPECT_EQ((HtmlPoint{32, 32}), size(1));
    EXPECT_EQ((HtmlPoint{32, 32}), size(2));
    EXPECT_EQ((HtmlPoint{50, 12}), size(3)) << "a missing picture with WIDTH and HEIGHT";
    // A missing picture with no HEIGHT keeps the 20 × 20 placeholder size even though WIDTH is
    // given.
    EXPECT_EQ((HtmlPoint{20, 20}), size(4)) << "the placeholder's own size";
    EXPECT_EQ((std::vector<std::string>{"file pics/photo.png", "res IDB_HELP", "file art/IDB_Help.bmp",
                                        "res ART\\IDB_HELP.BMP", "res IDB_HELP", "res NOTHING", "res NOTHING2"}),
              images.asked)
        << "each name is looked up once, the last IDB_HELP comes from the cache";
}

// Lines beside the 40-pixel left float start at 40 + HSPACE 4 = 44; lines below its 100-pixel
// height start at 0. The section grows to cover the float, so the next paragraph starts below it.
TEST(HtmlLayout, FloatingImageWrapsTextAndSectionCoversIt) {
    FakeImages images;
    images.resources["TALL"] = {40, 100};
    Page page("<p><img src=tall align=left hspace=4>one two three four five six seven eight nine ten</p><p>after",
              216, &images);
    const CSection& s = page.Section(0);
    ASSERT_GE(s.Lines().size(), 3u);
    for (const CHTMLLine& line : s.Lines()) {
        if (line.y >= 100) EXPECT_EQ(0, line.x) << "below the float the full width is back";
        else EXPECT_EQ(44, line.x) << "beside the float: its width and HSPACE";
    }
    EXPECT_GE(s.height, 100);
    EXPECT_GE(page.Section(1).position.y, s.position.y + 100);
}

}  // namespace
}  // namespace tolvar
