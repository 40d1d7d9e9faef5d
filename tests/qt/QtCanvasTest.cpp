// The Qt canvas: the faces pages name resolve to the Liberation faces through fontconfig, and a
// text measures the same on any device, so a page laid out for the screen prints the same.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontInfo>
#include <QImage>
#include <QPainter>

#include "QtCanvas.h"

namespace {

TEST(QtCanvas, PageFacesResolveToLiberationFaces) {
    struct Row {
        const char* face;
        const char* family;
    } rows[] = {{"Arial", "Liberation Sans"}, {"MS Sans Serif", "Liberation Sans"}, {"Courier New", "Liberation Mono"},
                {"arial", "Liberation Sans"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.face);
        QFont font(QtCanvas::FamilyFor(r.face));
        font.setPixelSize(16);
        EXPECT_EQ(QString(r.family), QFontInfo(font).family());
    }
}

TEST(QtCanvas, TextMeasuresTheSameOnEveryDevice) {
    QtCanvas measure;
    QImage paper(100, 100, QImage::Format_RGB32);
    paper.setDotsPerMeterX(11811);  // 300 dots per inch
    paper.setDotsPerMeterY(11811);
    QPainter painter(&paper);
    QtCanvas printer(&painter);
    for (const tolvar::CanvasFont& font : {tolvar::CanvasFont{"Arial", 16}, tolvar::CanvasFont{"Courier New", 13, true},
                                           tolvar::CanvasFont{"Arial", 24, true, true}}) {
        SCOPED_TRACE(font.face + " " + std::to_string(font.pixelSize));
        measure.SetFont(font);
        printer.SetFont(font);
        const std::string text = "Adjusted gross income \xA7 1,234.56";
        EXPECT_EQ(measure.TextWidth(text), printer.TextWidth(text));
        EXPECT_EQ(measure.GetFontMetrics().ascent, printer.GetFontMetrics().ascent);
        int sum = 0;
        for (char c : text) sum += measure.CharWidth(c);
        EXPECT_EQ(sum, measure.TextWidth(text)) << "widths add up character by character";
        EXPECT_GT(measure.GetFontMetrics().ascent, font.pixelSize / 2);
    }
    measure.SetFont({"Courier New", 13});
    EXPECT_EQ(measure.CharWidth('i'), measure.CharWidth('W')) << "a fixed-pitch face";
}

}  // namespace
