#include "QtCanvas.h"

#include <QSvgRenderer>

#include <QFontMetrics>
#include <QPolygon>

#include "platform/Text.h"
#include "print/PictureFonts.h"

using tolvar::CanvasColor;
using tolvar::CanvasRect;

namespace {

QColor ToQColor(CanvasColor c) { return QColor(c.r, c.g, c.b); }
QRect ToQRect(const CanvasRect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }

// Every measurement is made on this device: 96 dots per inch, whatever paints.
const QPaintDevice* ReferenceDevice() {
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        image.setDotsPerMeterX(3780);
        image.setDotsPerMeterY(3780);
        return image;
    }();
    return &device;
}

const std::array<QChar, 256>& CodePage() {
    static const std::array<QChar, 256> table = [] {
        std::array<QChar, 256> t{};
        for (int i = 0; i < 256; ++i) {
            char c = static_cast<char>(i);
            QString s = QString::fromUtf8(tolvar::Utf8From1252(std::string_view(&c, 1)));
            t[static_cast<size_t>(i)] = s.isEmpty() ? QChar(u'?') : s.at(0);
        }
        return t;
    }();
    return table;
}

}  // namespace

// ---- images

QtCanvasImage::QtCanvasImage(std::string name, QImage image)
    : CanvasImage(std::move(name), qRound(image.deviceIndependentSize().width()),
                  qRound(image.deviceIndependentSize().height())),
      image_(std::move(image)) {}

const QImage& QtCanvasImage::Transparent(CanvasColor color) const {
    QRgb key = qRgb(color.r, color.g, color.b);
    if (hasMasked_ && maskedFor_ == key) return masked_;
    masked_ = image_.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < masked_.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(masked_.scanLine(y));
        for (int x = 0; x < masked_.width(); ++x)
            if ((line[x] & 0x00FFFFFF) == (key & 0x00FFFFFF)) line[x] = 0;
    }
    maskedFor_ = key;
    hasMasked_ = true;
    return masked_;
}

// ---- canvas

QtCanvas::QtCanvas(QPainter* painter) : painter_(painter) {}
QtCanvas::~QtCanvas() = default;

QString QtCanvas::FamilyFor(const std::string& face) {
    const std::string upper = tolvar::ToUpper1252(tolvar::Trim(face));
    if (upper == "ARIAL" || upper == "MS SANS SERIF" || upper == "HELVETICA" || upper == "MS SHELL DLG" ||
        upper == "VERDANA" || upper == "TAHOMA" || upper.empty())
        return QStringLiteral("Liberation Sans");
    if (upper == "COURIER NEW" || upper == "COURIER" || upper == "FIXEDSYS") return QStringLiteral("Liberation Mono");
    if (upper == "TIMES NEW ROMAN" || upper == "TIMES") return QStringLiteral("Liberation Serif");
    // The OCR lines of printed forms (fonts-ocr-a).
    if (upper == "IDAUTOMATIONOCRA" || upper == "OCR-A" || upper == "OCR A") return QStringLiteral("OCRA");
    return QString::fromUtf8(tolvar::Utf8From1252(face));
}

QString QtCanvas::FromCodePage(std::string_view text) {
    const auto& table = CodePage();
    QString out;
    out.reserve(static_cast<qsizetype>(text.size()));
    for (char c : text) out += table[static_cast<unsigned char>(c)];
    return out;
}

QFont QtCanvas::QtFont(const tolvar::CanvasFont& f) {
    QFont font(FamilyFor(f.face));
    font.setPixelSize(std::max(f.pixelSize, 1));
    font.setBold(f.bold);
    font.setItalic(f.italic);
    font.setUnderline(f.underline);
    font.setStrikeOut(f.strikeout);
    // Widths add up character by character, as the layout measures them.
    font.setKerning(false);
    font.setHintingPreference(QFont::PreferFullHinting);
    font.setStyleHint(f.face.find("Courier") != std::string::npos ? QFont::TypeWriter : QFont::SansSerif);
    return font;
}

QtCanvas::FontEntry::FontEntry(const QFont& f)
    : font(f), metrics(f, const_cast<QPaintDevice*>(ReferenceDevice())), ascent(metrics.ascent()),
      descent(metrics.descent()) {
    widths.fill(-1);
}

QtCanvas::FontEntry& QtCanvas::Entry(const tolvar::CanvasFont& f) {
    // Never destroyed: fonts must not outlive the application object that their engines belong to.
    static thread_local auto& fonts = *new std::unordered_map<std::string, std::unique_ptr<FontEntry>>();
    std::string key = f.face + '\x01' + std::to_string(f.pixelSize) + (f.bold ? "B" : "") + (f.italic ? "I" : "") +
                      (f.underline ? "U" : "") + (f.strikeout ? "S" : "");
    auto it = fonts.find(key);
    if (it != fonts.end()) return *it->second;
    return *fonts.emplace(std::move(key), std::make_unique<FontEntry>(QtFont(f))).first->second;
}

void QtCanvas::SetFont(const tolvar::CanvasFont& font) {
    current_ = &Entry(font);
    if (painter_) painter_->setFont(current_->font);
}

tolvar::CanvasFontMetrics QtCanvas::GetFontMetrics() {
    if (!current_) SetFont({});
    return {current_->ascent, current_->descent};
}

int QtCanvas::CharWidth(char c) {
    if (!current_) SetFont({});
    const auto index = static_cast<unsigned char>(c);
    int& width = current_->widths[index];
    if (width < 0) width = index < 32 ? 0 : current_->metrics.horizontalAdvance(CodePage()[index]);
    return width;
}

int QtCanvas::TextWidth(std::string_view text) {
    int w = 0;
    for (char c : text) w += CharWidth(c);
    return w;
}

void QtCanvas::DrawText(int x, int baseline, std::string_view text, CanvasColor color) {
    if (!painter_ || text.empty()) return;
    if (!current_) SetFont({});
    painter_->setFont(current_->font);
    painter_->setPen(ToQColor(color));
    // Word by word at the widths the layout added up, so a run never drifts from its place.
    // Spaces are drawn only where they carry an underline or a strike-out.
    const bool decorated = current_->font.underline() || current_->font.strikeOut();
    size_t i = 0;
    int pen = x;
    while (i < text.size()) {
        bool space = text[i] == ' ';
        size_t j = i;
        int w = 0;
        while (j < text.size() && (text[j] == ' ') == space) w += CharWidth(text[j++]);
        if (!space || decorated) painter_->drawText(QPoint(pen, baseline), FromCodePage(text.substr(i, j - i)));
        pen += w;
        i = j;
    }
}

void QtCanvas::DrawLine(int x1, int y1, int x2, int y2, CanvasColor color, int width) {
    if (!painter_) return;
    painter_->save();
    painter_->setRenderHint(QPainter::Antialiasing, false);
    QPen pen(ToQColor(color));
    pen.setWidth(std::max(width, 1));
    pen.setCapStyle(Qt::SquareCap);
    painter_->setPen(pen);
    painter_->drawLine(x1, y1, x2, y2);
    painter_->restore();
}

void QtCanvas::FillRect(const CanvasRect& rect, CanvasColor color) {
    if (painter_ && rect.Width() > 0 && rect.Height() > 0) painter_->fillRect(ToQRect(rect), ToQColor(color));
}

void QtCanvas::FrameRect(const CanvasRect& r, CanvasColor color, int width) {
    if (!painter_ || r.Width() <= 0 || r.Height() <= 0) return;
    int w = std::max(1, std::min({width, r.Width() / 2 + 1, r.Height() / 2 + 1}));
    QColor c = ToQColor(color);
    painter_->fillRect(QRect(r.left, r.top, r.Width(), w), c);
    painter_->fillRect(QRect(r.left, r.bottom - w, r.Width(), w), c);
    painter_->fillRect(QRect(r.left, r.top, w, r.Height()), c);
    painter_->fillRect(QRect(r.right - w, r.top, w, r.Height()), c);
}

void QtCanvas::FillEllipse(const CanvasRect& r, CanvasColor color) {
    if (!painter_) return;
    painter_->save();
    painter_->setRenderHint(QPainter::Antialiasing, true);
    painter_->setPen(Qt::NoPen);
    painter_->setBrush(ToQColor(color));
    painter_->drawEllipse(QRectF(r.left, r.top, r.Width(), r.Height()));
    painter_->restore();
}

void QtCanvas::DrawPolygon(const std::vector<tolvar::CanvasPoint>& points, CanvasColor color, bool fill) {
    if (!painter_ || points.empty()) return;
    QPolygon polygon;
    for (const auto& p : points) polygon << QPoint(p.x, p.y);
    painter_->save();
    painter_->setRenderHint(QPainter::Antialiasing, true);
    if (fill) {
        painter_->setPen(Qt::NoPen);
        painter_->setBrush(ToQColor(color));
        painter_->drawPolygon(polygon, Qt::WindingFill);
    } else {
        painter_->setPen(ToQColor(color));
        painter_->setBrush(Qt::NoBrush);
        painter_->drawPolyline(polygon);
    }
    painter_->restore();
}

void QtCanvas::DrawImage(const tolvar::CanvasImage& image, int x, int y, std::optional<CanvasColor> transparent) {
    if (!painter_) return;
    const auto* qt = dynamic_cast<const QtCanvasImage*>(&image);
    if (!qt) return;  // a picture some other source found: nothing to draw with
    painter_->drawImage(QPoint(x, y), transparent ? qt->Transparent(*transparent) : qt->Image());
}

bool QtCanvas::DrawPicture(std::string_view data, const CanvasRect& target) {
    if (!painter_ || data.empty() || target.Width() <= 0 || target.Height() <= 0) return false;
    const QByteArray bytes(data.data(), static_cast<qsizetype>(data.size()));
    const QRectF into(target.left, target.top, target.Width(), target.Height());
    if (tolvar::IsVectorPicture(data)) {
        // The faces pictures name resolve to the program's own, as the canvas's fonts do.
        static const bool substituted = [] {
            for (const char* face : {"Arial", "Courier New", "IDAutomationOCRa"})
                QFont::insertSubstitution(QString::fromLatin1(face), FamilyFor(face));
            return true;
        }();
        (void)substituted;
        // Drawn as paths and text: on paper and in a PDF it stays vector at any size.
        QSvgRenderer renderer(bytes);
        if (!renderer.isValid()) return false;
        renderer.setAspectRatioMode(Qt::KeepAspectRatio);
        renderer.render(painter_, into);
        return true;
    }
    QImage image;
    if (!image.loadFromData(bytes)) return false;
    painter_->save();
    painter_->setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter_->drawImage(into, image);
    painter_->restore();
    return true;
}

void QtCanvas::DrawFocusRect(const CanvasRect& r) {
    if (!painter_) return;
    painter_->save();
    painter_->setRenderHint(QPainter::Antialiasing, false);
    QPen pen(QColor(0, 0, 0));
    pen.setStyle(Qt::DotLine);
    painter_->setPen(pen);
    painter_->setBrush(Qt::NoBrush);
    painter_->drawRect(QRect(r.left, r.top, r.Width() - 1, r.Height() - 1));
    painter_->restore();
}

void QtCanvas::SetClip(const CanvasRect& rect) {
    if (!painter_) return;
    clips_.push_back({painter_->hasClipping(), painter_->clipRegion()});
    if (painter_->hasClipping()) painter_->setClipRect(ToQRect(rect), Qt::IntersectClip);
    else painter_->setClipRect(ToQRect(rect));
}

void QtCanvas::ResetClip() {
    if (!painter_ || clips_.empty()) return;
    Clip clip = clips_.back();
    clips_.pop_back();
    if (clip.clipped) painter_->setClipRegion(clip.region);
    else painter_->setClipping(false);
}
