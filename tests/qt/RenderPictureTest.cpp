// Pages drawn by the renderer compared with stored pictures: a question page with its
// controls, a report table and a help page read from a help book. A picture may differ from
// its stored one in a few pixels (font rasterising moves over releases), not in its layout.
// With TOLVAR_UPDATE_PICTURES=1 the stored pictures are rewritten instead, for review.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "../html/HelpBookFixture.h"
#include "PageRenderer.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using tolvar::test::SourceDir;
using tolvar::test::TempDir;

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The share of pixels whose colour differs by more than a rasterising wobble.
double DifferentShare(const QImage& a, const QImage& b) {
    long different = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            QRgb p = a.pixel(x, y);
            QRgb q = b.pixel(x, y);
            int d = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
            if (d > 64) ++different;
        }
    return static_cast<double>(different) / (static_cast<double>(a.width()) * a.height());
}

TEST(RenderPictures, PagesLookAsStored) {
    const fs::path pictures = SourceDir() / "tests/qt/pictures";
    TempDir program;
    ASSERT_TRUE(tolvar::test::WriteHelpBook(program.File("PROGRAM HELP.DAT"),
                                            {"Tolvar 2003 Program Help",
                                             {{"contents.htm", ReadText(pictures / "help.htm")}},
                                             {{"default", "contents.htm"}}}));
    const char* update = std::getenv("TOLVAR_UPDATE_PICTURES");
    bool rewrite = update && std::string(update) == "1";
    struct Row {
        const char* name;
        std::string source;
        int width;
    } rows[] = {
        {"question", (pictures / "question.htm").string(), 640},
        {"report", (pictures / "report.htm").string(), 640},
        {"help", "topic:PROGRAM HELP/", 520},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        std::string error;
        QImage image = RenderHtmlPage(r.source, r.width, program.Path(), error);
        ASSERT_FALSE(image.isNull()) << error;
        EXPECT_EQ(r.width, image.width());
        const QString stored = QString::fromStdString((pictures / (std::string(r.name) + ".png")).string());
        if (rewrite) {
            ASSERT_TRUE(image.save(stored, "PNG"));
            continue;
        }
        QImage expected(stored);
        ASSERT_FALSE(expected.isNull()) << "no " << stored.toStdString() << "; run with TOLVAR_UPDATE_PICTURES=1";
        const std::string actual = (fs::temp_directory_path() / (std::string("tolvar-") + r.name + ".png")).string();
        ASSERT_EQ(expected.size(), image.size()) << "the page's size changed; this render is in " << actual
                                                 << (image.save(QString::fromStdString(actual)) ? "" : " (not saved)");
        double share = DifferentShare(expected.convertToFormat(QImage::Format_RGB32), image);
        EXPECT_LT(share, 0.005) << "this render is in " << actual
                                << (image.save(QString::fromStdString(actual)) ? "" : " (not saved)");
    }
}

TEST(RenderPictures, TvtoolRenderWritesAPngOfTheWidthAsked) {
    TempDir dir;
    tolvar::test::WriteText(dir.File("page.htm"), "<h1>Title</h1><p>Some text on a page.");
    tolvar::test::ToolRun run = tolvar::test::RunTool({"render", "--width", "300", dir.File("page.htm"), dir.File("out.png")});
    ASSERT_EQ(0, run.exitCode) << run.err;
    QImage image(QString::fromStdString(dir.File("out.png")));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(300, image.width());
    EXPECT_GT(image.height(), 40);

    run = tolvar::test::RunTool({"render", "string:<b>bold</b>", dir.File("s.png")});
    ASSERT_EQ(0, run.exitCode) << run.err;
    EXPECT_EQ(640, QImage(QString::fromStdString(dir.File("s.png"))).width());

    run = tolvar::test::RunTool({"render", "NO BOOK/page.htm", dir.File("x.png")});
    EXPECT_EQ(1, run.exitCode);
    EXPECT_NE(std::string::npos, run.err.find("no page")) << run.err;
    EXPECT_FALSE(fs::exists(dir.File("x.png")));
}

}  // namespace
