// The program's pictures on screens scaled 2 or more: every built-in bitmap has its variant
// drawn at twice the size, and a page lays such a picture out at the bitmap's own size.

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

#include "Bitmaps.h"
#include "QtCanvas.h"

namespace {

TEST(BitmapsTest, EveryBitmapHasItsVariantAtTwiceTheSize) {
    (void)TolvarBitmap("IDB_FORM");  // registers the built-in pictures
    const QStringList files = QDir(":/bitmaps").entryList({"IDB_*.png"}, QDir::Files);
    int checked = 0;
    for (const QString& file : files) {
        if (file.contains('@')) continue;
        const QString name = file.chopped(4);
        SCOPED_TRACE(name.toStdString());
        const QPixmap small = TolvarBitmap(name);
        const QPixmap large = TolvarBitmap(name + "@2x");
        ASSERT_FALSE(large.isNull());
        EXPECT_EQ(large.size(), small.size() * 2);
        // As an icon, a screen scaled 2 draws the large picture and any other the small one.
        const QIcon icon = TolvarIcon(name);
        EXPECT_EQ(icon.pixmap(small.size(), 2.0).size(), small.size() * 2);
        EXPECT_EQ(icon.pixmap(small.size(), 1.0).size(), small.size());
        ++checked;
    }
    EXPECT_GT(checked, 50);
}

TEST(BitmapsTest, EveryBitmapDecodesAsQtsOwnReaderDecodesIt) {
    (void)TolvarBitmap("IDB_FORM");  // registers the built-in pictures
    const QStringList files = QDir(":/bitmaps").entryList({"IDB_*.png"}, QDir::Files);
    ASSERT_GT(files.size(), 100);
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        const QImage ours = TolvarBitmap(file.chopped(4)).toImage().convertToFormat(QImage::Format_ARGB32);
        const QImage qts = QImage(":/bitmaps/" + file).convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(ours.isNull());
        EXPECT_EQ(ours, qts);
    }
}

TEST(BitmapsTest, APictureForAScaledScreenTakesTheBitmapsOwnPlaceOnAPage) {
    QImage large = TolvarBitmap("IDB_FORM@2x").toImage();
    large.setDevicePixelRatio(2.0);
    const QtCanvasImage image("IDB_FORM", large);
    EXPECT_EQ(image.Width(), 32);
    EXPECT_EQ(image.Height(), 32);
}

}  // namespace
