#include "Bitmaps.h"

#include <png.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QSysInfo>

#include <mutex>

namespace {

constexpr int kGlyph = 32;

// Pictures Qt's styles do not carry everywhere are drawn here, in the colours of the step
// bitmaps, on a 32 by 32 grid.
QPixmap Glyph(const QString& name) {
    QPixmap pixmap(kGlyph, kGlyph);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(0x1E, 0x5A, 0x46);
    const QColor paper(0xFA, 0xFA, 0xF5);
    p.setPen(QPen(ink, 2));
    if (name == "print") {
        p.setBrush(paper);
        p.drawRect(QRectF(9, 4, 14, 9));
        p.setBrush(QColor(0x9C, 0xB4, 0xAA));
        p.drawRoundedRect(QRectF(4, 12, 24, 11), 2, 2);
        p.setBrush(paper);
        p.drawRect(QRectF(9, 19, 14, 9));
    } else if (name == "new") {
        // A sheet with its corner turned down.
        p.setBrush(paper);
        QPainterPath sheet;
        sheet.moveTo(7, 3);
        sheet.lineTo(19, 3);
        sheet.lineTo(25, 9);
        sheet.lineTo(25, 29);
        sheet.lineTo(7, 29);
        sheet.closeSubpath();
        p.drawPath(sheet);
        p.drawPolyline(QPolygonF({QPointF(19, 3), QPointF(19, 9), QPointF(25, 9)}));
    } else if (name == "open") {
        // A folder, its front flap open.
        p.setBrush(QColor(0xC8, 0xA0, 0x64));
        QPainterPath back;
        back.moveTo(3, 8);
        back.lineTo(11, 8);
        back.lineTo(13, 11);
        back.lineTo(25, 11);
        back.lineTo(25, 26);
        back.lineTo(3, 26);
        back.closeSubpath();
        p.drawPath(back);
        p.setBrush(QColor(0xE6, 0xC8, 0x8C));
        p.drawPolygon(QPolygonF({QPointF(8, 15), QPointF(30, 15), QPointF(25, 26), QPointF(3, 26)}));
    } else if (name == "save") {
        // A diskette: its label and its shutter.
        p.setBrush(QColor(0x9C, 0xB4, 0xAA));
        p.drawRoundedRect(QRectF(4, 4, 24, 24), 2, 2);
        p.setBrush(paper);
        p.drawRect(QRectF(9, 4, 14, 10));
        p.setBrush(ink);
        p.drawRect(QRectF(10, 19, 12, 9));
    } else if (name == "cut") {
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(5, 20, 8, 8));
        p.drawEllipse(QRectF(19, 20, 8, 8));
        p.drawLine(QPointF(11, 21), QPointF(22, 4));
        p.drawLine(QPointF(21, 21), QPointF(10, 4));
    } else if (name == "copy") {
        p.setBrush(paper);
        p.drawRect(QRectF(5, 4, 14, 18));
        p.drawRect(QRectF(13, 10, 14, 18));
    } else if (name == "paste") {
        p.setBrush(QColor(0xC8, 0xA0, 0x64));
        p.drawRoundedRect(QRectF(5, 6, 18, 23), 2, 2);
        p.setBrush(paper);
        p.drawRect(QRectF(13, 12, 14, 17));
        p.setBrush(ink);
        p.drawRect(QRectF(10, 3, 8, 5));
    } else {
        return {};
    }
    return pixmap;
}

QPixmap Initials(const QString& text) {
    QString letters;
    for (const QString& word : QString(text).remove('&').remove("...").split(' ', Qt::SkipEmptyParts))
        if (letters.size() < 2 && word.front().isLetterOrNumber()) letters += word.front().toUpper();
    QPixmap pixmap(kGlyph, kGlyph);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x1E, 0x5A, 0x46));
    p.drawRoundedRect(QRectF(2, 2, 28, 28), 6, 6);
    p.setPen(Qt::white);
    QFont font = p.font();
    font.setBold(true);
    font.setPixelSize(13);
    p.setFont(font);
    p.drawText(QRect(0, 0, kGlyph, kGlyph), Qt::AlignCenter, letters);
    return pixmap;
}

// An icon whose picture is made the first time something draws or measures it. Made(large)
// gives the picture; large is true when a scaled screen asks, so that a double-size picture
// can wait for one.
class MadeLaterIconEngine : public QIconEngine {
public:
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        Made(painter->device() != nullptr && painter->device()->devicePixelRatioF() > 1.0)
            .paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return Made(false).pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
        return Made(scale > 1.0).pixmap(size, scale, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return Made(false).actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return Made(false).availableSizes(mode, state);
    }
    bool isNull() override { return false; }

protected:
    virtual const QIcon& Made(bool large) = 0;
};

// The picture of a command: most commands sit only in menus, which show no pictures, and two
// of the three secondary toolbars start hidden, so start-up makes none of theirs.
class CommandIconEngine final : public MadeLaterIconEngine {
public:
    CommandIconEngine(QString image, QString text) : image_(std::move(image)), text_(std::move(text)) {}
    QIconEngine* clone() const override { return new CommandIconEngine(image_, text_); }
    QString key() const override { return QStringLiteral("tolvar-command"); }

private:
    const QIcon& Made(bool) override {
        if (made_.isNull()) made_ = MakeCommandIcon(image_, text_);
        return made_;
    }

    QString image_;
    QString text_;
    QIcon made_;
};

// A bitmap's icon, whose double-size picture is decoded only when a scaled screen asks for
// it: on an ordinary screen it is never drawn, and decoding it costs start-up time.
class BitmapIconEngine final : public MadeLaterIconEngine {
public:
    BitmapIconEngine(QString name, QPixmap small) : name_(std::move(name)), small_(std::move(small)) {}
    QIconEngine* clone() const override { return new BitmapIconEngine(name_, small_); }
    QString key() const override { return QStringLiteral("tolvar-bitmap"); }

private:
    const QIcon& Made(bool large) override {
        if (icon_.isNull()) icon_ = QIcon(small_);
        if (large && !largeTried_) {
            largeTried_ = true;
            QPixmap picture = TolvarBitmap(name_ + "@2x");
            if (!picture.isNull()) {
                picture.setDevicePixelRatio(2.0);
                icon_.addPixmap(picture);
            }
        }
        return icon_;
    }

    QString name_;
    QPixmap small_;
    QIcon icon_;
    bool largeTried_ = false;
};

// Decodes one of the program's own PNG files straight with libpng. Qt's image reader would do
// it too, but its first use reads the metadata of every image format plugin installed, which
// costs the start-up more than decoding all of the first page's bitmaps.
QImage DecodePng(const QString& path) {
    // Blue, green, red, alpha in memory is QImage's ARGB32 on a little-endian machine only;
    // elsewhere Qt's own reader does it.
    if (QSysInfo::ByteOrder != QSysInfo::LittleEndian) return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = file.readAll();
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, bytes.constData(), static_cast<size_t>(bytes.size()))) {
        png_image_free(&png);
        return {};
    }
    png.format = PNG_FORMAT_BGRA;
    QImage image(static_cast<int>(png.width), static_cast<int>(png.height), QImage::Format_ARGB32);
    if (image.isNull() ||
        !png_image_finish_read(&png, nullptr, image.bits(), static_cast<png_int_32>(image.bytesPerLine()), nullptr)) {
        png_image_free(&png);
        return {};
    }
    return image;
}

QString BitmapPath(const QString& name) { return ":/bitmaps/" + name + ".png"; }

// The images decoded ahead, until TolvarBitmap takes them.
struct DecodedAhead {
    std::mutex mutex;
    QHash<QString, QImage> images;
    QSet<QString> taken;  // asked for already: not worth decoding ahead any more
};

DecodedAhead& Ahead() {
    static auto& ahead = *new DecodedAhead;  // never destroyed, like the resources it reads
    return ahead;
}

QImage TakeDecodedAhead(const QString& name) {
    DecodedAhead& ahead = Ahead();
    std::lock_guard lock(ahead.mutex);
    ahead.taken.insert(name);
    return ahead.images.take(name);
}

}  // namespace

// The resources sit in a static library, where nothing would pull them into the program. Out
// of any namespace, as the toolkit's macro declares a function of the global one.
static void RegisterBitmaps() {
    static std::once_flag once;
    std::call_once(once, [] { Q_INIT_RESOURCE(tolvar_bitmaps); });
}

void DecodeBitmapsAhead() {
    RegisterBitmaps();
    const QStringList files = QDir(QStringLiteral(":/bitmaps")).entryList({QStringLiteral("*.png")}, QDir::Files);
    DecodedAhead& ahead = Ahead();
    for (const QString& file : files) {
        if (file.contains(QLatin1Char('@'))) continue;  // the double sizes wait for a scaled screen
        const QString name = file.chopped(4);
        {
            std::lock_guard lock(ahead.mutex);
            if (ahead.taken.contains(name)) continue;
        }
        QImage image = DecodePng(BitmapPath(name));
        if (image.isNull()) continue;
        std::lock_guard lock(ahead.mutex);
        if (!ahead.taken.contains(name)) ahead.images.insert(name, std::move(image));
    }
}

QPixmap TolvarBitmap(const QString& name) {
    RegisterBitmaps();
    // Each bitmap is decoded once for the whole run (pictures live on the GUI thread only).
    static QHash<QString, QPixmap> loaded;
    auto it = loaded.constFind(name);
    if (it != loaded.constEnd()) return *it;
    const QString path = BitmapPath(name);
    QImage image = TakeDecodedAhead(name);
    if (image.isNull()) image = DecodePng(path);
    QPixmap pixmap = QPixmap::fromImage(std::move(image));
    if (pixmap.isNull() && QFile::exists(path)) pixmap.load(path);  // what libpng would not read
    loaded.insert(name, pixmap);
    return pixmap;
}

QPixmap TolvarScreenBitmap(const QString& name) {
    if (qApp != nullptr && qApp->devicePixelRatio() > 1.0) {
        QPixmap large = TolvarBitmap(name + "@2x");
        if (!large.isNull()) {
            large.setDevicePixelRatio(2.0);
            return large;
        }
    }
    return TolvarBitmap(name);
}

QIcon TolvarIcon(const QString& name) {
    const QPixmap small = TolvarBitmap(name);
    if (small.isNull()) return {};
    return QIcon(new BitmapIconEngine(name, small));
}

QIcon CommandIcon(const QString& image, const QString& text) { return QIcon(new CommandIconEngine(image, text)); }

QIcon MakeCommandIcon(const QString& image, const QString& text) {
    if (image.startsWith("std:")) {
        // Drawn here rather than taken from the style: the style looks them up in the desktop's
        // icon theme, which costs the start-up more than the rest of the toolbar together.
        QPixmap glyph = Glyph(image.mid(4));
        if (!glyph.isNull()) return QIcon(glyph);
    } else if (!image.isEmpty()) {
        QIcon bitmap = TolvarIcon(image);
        if (!bitmap.isNull()) return bitmap;
    }
    return QIcon(Initials(text));
}
