// The HTML window widget with real events on the offscreen platform: scrolling paints only the
// strip that comes into view, a click on a link reports it, Tab walks the link stops and Enter
// follows one, and a page prints into a PDF that pdftoppm can read.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QScrollBar>

#include <filesystem>

#include "HtmlWindow.h"
#include "html/HTMLLayout.h"
#include "platform/Clock.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

// Keeps the rectangles of the paint events a widget gets.
class PaintSpy : public QObject {
public:
    explicit PaintSpy(QWidget* widget) { widget->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) region += static_cast<QPaintEvent*>(event)->region();
        return false;
    }
    QRegion region;
};

std::string LongPage() {
    std::string html = "<p><a href=\"topic:PROGRAM HELP/Contents\">Contents</a> and <a href=second>second</a>";
    for (int i = 0; i < 80; ++i) html += "<p>Paragraph " + std::to_string(i) + " of a long page.";
    return html;
}

class HtmlWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        window.resize(320, 220);
        window.SetLinkFollowed([this](tolvar::CHTMLWnd&, const std::string& target) { followed.push_back(target); });
        ASSERT_TRUE(window.Page().ShowText(LongPage()));
        window.show();
        QApplication::processEvents();
    }

    HtmlWindow window;
    std::vector<std::string> followed;
};

TEST_F(HtmlWindowTest, ScrollingPaintsOnlyTheStripThatComesIntoView) {
    QScrollBar* bar = window.verticalScrollBar();
    ASSERT_GT(bar->maximum(), 1000) << "the page is long";
    EXPECT_EQ(bar->maximum(), window.Page().Extent().y - window.viewport()->height());
    PaintSpy spy(window.viewport());
    bar->setValue(24);
    QApplication::processEvents();
    EXPECT_EQ(24, window.Page().ScrollPosition().y);
    ASSERT_FALSE(spy.region.isEmpty());
    EXPECT_LE(spy.region.boundingRect().height(), 24) << "only the strip that came into view";
    EXPECT_EQ(window.viewport()->height() - 24, spy.region.boundingRect().top());

    // A jump of the page itself (a focused link far below) moves the scroll bar with it.
    window.Page().SetFocusedStop(-1);
    window.Page().ScrollTo(0, 600);
    EXPECT_EQ(600, bar->value());
}

TEST_F(HtmlWindowTest, AClickOnALinkReportsItsTarget) {
    std::vector<tolvar::HtmlRect> rects = window.Page().StopRects(1);
    ASSERT_EQ(1u, rects.size());
    QPoint on(rects[0].left + 3, rects[0].top + 3);
    QMouseEvent press(QEvent::MouseButtonPress, on, window.viewport()->mapToGlobal(on), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, on, window.viewport()->mapToGlobal(on), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(window.viewport(), &press);
    QApplication::sendEvent(window.viewport(), &release);
    EXPECT_EQ((std::vector<std::string>{"second"}), followed);

    QPoint off(on.x(), on.y() + 200);
    QMouseEvent elsewhere(QEvent::MouseButtonRelease, off, window.viewport()->mapToGlobal(off), Qt::LeftButton,
                          Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(window.viewport(), &press);
    QApplication::sendEvent(window.viewport(), &elsewhere);
    EXPECT_EQ(1u, followed.size()) << "released away from the link";
}

TEST_F(HtmlWindowTest, TabWalksTheLinkStopsAndEnterFollowsOne) {
    const auto& stops = window.LinkStopWidgets();
    ASSERT_EQ(2u, stops.size());
    window.activateWindow();
    window.setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(window.hasFocus());
    for (int expected : {0, 1}) {
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(nullptr, focused);
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QApplication::sendEvent(focused, &tab);
        QApplication::processEvents();
        EXPECT_EQ(stops[static_cast<size_t>(expected)], QApplication::focusWidget());
        EXPECT_EQ(expected, window.Page().FocusedStop());
    }
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(QApplication::focusWidget(), &enter);
    EXPECT_EQ((std::vector<std::string>{"second"}), followed);

    // A new page brings its own stops.
    ASSERT_TRUE(window.Page().ShowText("<a href=only>only</a>"));
    EXPECT_EQ(1u, window.LinkStopWidgets().size());
}

TEST_F(HtmlWindowTest, APagePrintsIntoAPdfFile) {
    tolvar::test::TempDir dir;
    tolvar::CHTMLPrintHeader header;
    header.names = "John Q. Taxpayer";
    header.when = {2004, 4, 15, 9, 30, 0};
    const std::string pdf = dir.File("page.pdf");
    ASSERT_TRUE(window.PrintToPdf(QString::fromStdString(pdf), header));
    std::vector<uint8_t> bytes = tolvar::test::ReadBytes(pdf);
    ASSERT_GT(bytes.size(), 1000u);
    EXPECT_EQ("%PDF", std::string(bytes.begin(), bytes.begin() + 4));

    // The first page as a picture: its header line and some text are there.
    tolvar::test::ToolRun run = tolvar::test::RunProgram(
        "/usr/bin/pdftoppm", {"-png", "-r", "48", "-f", "1", "-l", "1", "-singlefile", pdf, dir.File("page")});
    if (run.exitCode != 0 && !fs::exists("/usr/bin/pdftoppm")) GTEST_SKIP() << "pdftoppm is not installed";
    ASSERT_EQ(0, run.exitCode) << run.err;
    QImage image(QString::fromStdString(dir.File("page.png")));
    ASSERT_FALSE(image.isNull());
    EXPECT_NEAR(8.5 * 48, image.width(), 2) << "a US Letter page";
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128) ++dark;
    EXPECT_GT(dark, 500) << "text was drawn";
}

}  // namespace
