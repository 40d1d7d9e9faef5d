/*
 * Draws the program's bitmaps in code with QPainter: Catalog returns one entry per bitmap with its
 * name, pixel size, opaque flag and a function that paints it into a given rectangle, and
 * DrawAppIcon and DrawReturnFileIcon paint the application and document icons at any size. Small
 * glyphs are designed on a 32 by 32 grid, and DrawGlyph saves the painter, maps that grid into a
 * box through EnterGrid, draws and restores. Factory functions such as DiscGlyph, TileGlyph,
 * LabelButton, StepButton and ResultPill return lambdas that capture their settings and lay out
 * face, glyph and caption in proportion to whatever box they are handed, so one recipe serves
 * several sizes. Colours come from the colour palette, and captions shrink through FittingFont
 * until they fit. Catalog builds its list once, on first use, and hands out the same vector
 * afterwards.
 */
#include "BitmapCatalog.h"

#include <QFont>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <cmath>
#include <numbers>

namespace bitmaps {

namespace {

// One palette for everything: the deep green of the page headings, a lighter working green,
// warm greys for light buttons, and the four signal colours of the alerts.
namespace colour {
const QColor kBrand(0x16, 0x56, 0x44);      // headings, dark buttons
const QColor kGreen(0x1F, 0x7A, 0x5C);      // step buttons, Continue
const QColor kGreenLight(0x2E, 0x9C, 0x78);
const QColor kSage(0xE6, 0xE4, 0xDC);       // light buttons (the pages' button colour)
const QColor kSageEdge(0xB9, 0xB5, 0xA7);
const QColor kInk(0x23, 0x2B, 0x2A);
const QColor kWhite(0xFF, 0xFF, 0xFF);
const QColor kRed(0xD6, 0x45, 0x45);
const QColor kAmber(0xF0, 0xB4, 0x29);
const QColor kOk(0x2F, 0x9E, 0x44);
const QColor kBlue(0x1C, 0x64, 0xC8);
const QColor kPaperLine(0x9A, 0xA5, 0xA1);
}  // namespace colour

// Fonts are requested by family name only; if that family is missing, Qt's font matching picks a
// substitute, so the widths FittingFont measures, and the sizes it settles on, follow whichever
// font is actually used.
constexpr const char* kFontFamily = "Liberation Sans";

// Glyphs are designed on a 32 by 32 grid and scaled into the box they are given.
void EnterGrid(QPainter& p, const QRectF& box) {
    // The grid is fitted to the shorter side and centred, so a non-square box keeps the glyph
    // square: a 30 by 22 box gives side 22, an origin 4 pixels in from the left and a scale of 22
    // / 32 = 0.6875. The transform is changed without a save; DrawGlyph wraps the call in save and
    // restore, while the alert signs call it directly on the painter they are given.
    double side = std::min(box.width(), box.height());
    p.translate(box.center().x() - side / 2, box.center().y() - side / 2);
    p.scale(side / 32.0, side / 32.0);
}

// Round caps and joins on every glyph stroke; they also make drawPoint produce a round dot as wide
// as the pen, which GlyphDetails and GlyphList use as bullets.
QPen Stroke(const QColor& c, double width) {
    QPen pen(c, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

QFont Font(double pixelSize, bool bold) {
    QFont font(kFontFamily);
    // Pixel sizes are rounded to whole pixels and kept at least 1, so neighbouring half-pixel
    // requests can yield the same font: 13.5 and 14 both round to 14.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(pixelSize))));
    font.setBold(bold);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

// The largest font up to pixelSize whose text fits the width.
QFont FittingFont(const QString& text, double pixelSize, bool bold, double width) {
    // Steps down half a pixel at a time from the requested size and returns the first font whose
    // measured advance is within the width; the last size tried in the loop is 5.5. A caption
    // asked for at 13.65 pixels is tried at 13.65, 13.15, 12.65 and so on, each rounded by Font.
    // An empty caption fits at once.
    for (double size = pixelSize; size > 5; size -= 0.5) {
        QFont font = Font(size, bold);
        if (QFontMetricsF(font).horizontalAdvance(text) <= width) return font;
    }
    // Nothing down to 5.5 fitted, so the smallest font is returned even though the text will
    // overrun the width.
    return Font(5, bold);
}

// ---------------------------------------------------------------------------------------------
// Glyphs (32 by 32 grid), each in one colour; `back` is the colour of what they sit on, used
// for cut-outs.

using Glyph = void (*)(QPainter&, const QColor& fore, const QColor& back);

void GlyphPerson(QPainter& p, const QColor& fore, const QColor&) {
    p.setPen(Qt::NoPen);
    p.setBrush(fore);
    p.drawEllipse(QPointF(16, 10.5), 6, 6);
    p.save();
    // The body ellipse reaches down to y 40.5, beyond the grid; clipping at 28.5 cuts it flat into
    // shoulders, and save and restore keep the clip from affecting later drawing.
    p.setClipRect(QRectF(0, 0, 32, 28.5));
    p.drawEllipse(QRectF(5.5, 18.5, 21, 22));
    p.restore();
}

void GlyphHeart(QPainter& p, const QColor& fore, const QColor&) {
    QPainterPath path;
    path.moveTo(16, 27.5);
    path.cubicTo(5, 20, 2.5, 13.5, 5.5, 9);
    path.cubicTo(8.5, 4.5, 14, 5, 16, 10);
    path.cubicTo(18, 5, 23.5, 4.5, 26.5, 9);
    path.cubicTo(29.5, 13.5, 27, 20, 16, 27.5);
    p.setPen(Qt::NoPen);
    p.setBrush(fore);
    p.drawPath(path);
}

void GlyphBubbles(QPainter& p, const QColor& fore, const QColor& back) {
    p.setPen(Qt::NoPen);
    // The answer bubble behind, in outline.
    QPainterPath answer;
    // The tail is added to the same path as the rounded rectangle; simplified() below merges them
    // into one outline, so the stroke does not trace the seam between body and tail.
    answer.addRoundedRect(QRectF(12, 13, 17, 12), 4, 4);
    answer.moveTo(24, 24);
    answer.lineTo(26.5, 29);
    answer.lineTo(19.5, 24.5);
    p.setBrush(Qt::NoBrush);
    p.setPen(Stroke(fore, 2.2));
    p.drawPath(answer.simplified());
    // The question bubble in front, filled, with a question mark cut out.
    QPainterPath question;
    question.addRoundedRect(QRectF(3, 4, 18, 14), 4, 4);
    question.moveTo(6.5, 16);
    question.lineTo(5.5, 22.5);
    question.lineTo(12, 17);
    // The question bubble is drawn twice: first filled with a thick stroke in the background
    // colour, which carves a gap where it overlaps the answer bubble's outline, then filled again
    // without a pen, covering the stroke's inner half so only the outer halo remains.
    p.setPen(Stroke(back, 2.2));
    p.setBrush(fore);
    p.drawPath(question.simplified());
    p.setPen(Qt::NoPen);
    p.drawPath(question.simplified());
    QPainterPath mark;
    // The hook of the question mark is stroked in the background colour and its dot is a filled
    // background disc, so both read as holes in the filled bubble.
    mark.moveTo(9.5, 8.7);
    mark.cubicTo(9.8, 5.9, 14.6, 5.8, 14.6, 8.6);
    mark.cubicTo(14.6, 10.6, 12, 10.6, 12, 12.6);
    p.setPen(Stroke(back, 2.0));
    p.setBrush(Qt::NoBrush);
    p.drawPath(mark);
    p.setPen(Qt::NoPen);
    p.setBrush(back);
    p.drawEllipse(QPointF(12, 15.2), 1.2, 1.2);
}

void GlyphPin(QPainter& p, const QColor& fore, const QColor& back) {
    QPainterPath path;
    path.moveTo(16, 29.5);
    path.cubicTo(11, 22.5, 6.5, 18, 6.5, 12.5);
    // Starting at the left of a 19 unit circle centred on (16, 12.5), a -180 degree sweep runs
    // over the top to its right side, from where the next curve leads back down to the point at
    // (16, 29.5).
    path.arcTo(QRectF(6.5, 3, 19, 19), 180, -180);
    path.cubicTo(25.5, 18, 21, 22.5, 16, 29.5);
    p.setPen(Qt::NoPen);
    p.setBrush(fore);
    p.drawPath(path);
    // The hole is concentric with the head's arc and is painted in the background colour rather
    // than cut out of the path.
    p.setBrush(back);
    p.drawEllipse(QPointF(16, 12.5), 3.8, 3.8);
}

void GlyphMagnifier(QPainter& p, const QColor& fore, const QColor&) {
    p.setBrush(Qt::NoBrush);
    p.setPen(Stroke(fore, 3.2));
    p.drawEllipse(QPointF(13.5, 13.5), 8.5, 8.5);
    p.setPen(Stroke(fore, 5));
    p.drawLine(QPointF(20.5, 20.5), QPointF(27, 27));
    p.setPen(Stroke(fore, 2.6));
    p.drawPolyline(QPolygonF({QPointF(9.5, 13.8), QPointF(12.5, 16.6), QPointF(17.6, 10.4)}));
}

void GlyphEnvelope(QPainter& p, const QColor& fore, const QColor& back) {
    p.setPen(Qt::NoPen);
    p.setBrush(fore);
    p.drawRoundedRect(QRectF(3.5, 7.5, 25, 18), 2.5, 2.5);
    p.setBrush(Qt::NoBrush);
    p.setPen(Stroke(back, 2.2));
    // The flap is a V stroked in the background colour across the filled body, so it shows as a
    // cut line.
    p.drawPolyline(QPolygonF({QPointF(5.5, 10), QPointF(16, 18), QPointF(26.5, 10)}));
}

void GlyphCalendar(QPainter& p, const QColor& fore, const QColor& back) {
    p.setPen(Qt::NoPen);
    p.setBrush(fore);
    QPainterPath frame;
    frame.addRoundedRect(QRectF(4, 6.5, 24, 22), 3, 3);
    QPainterPath inner;
    inner.addRect(QRectF(6.5, 13, 19, 13));
    // Subtracting the inner rectangle leaves a solid band across the top (y 6.5 to 13) as the
    // calendar's header and a thin frame round the open area where the arrow is drawn.
    p.drawPath(frame.subtracted(inner));
    p.setPen(Stroke(fore, 2.6));
    p.drawLine(QPointF(10.5, 4), QPointF(10.5, 8.5));
    p.drawLine(QPointF(21.5, 4), QPointF(21.5, 8.5));
    // A forward arrow inside: the year ahead.
    p.setPen(Stroke(fore, 2.4));
    p.drawLine(QPointF(10, 19.5), QPointF(21, 19.5));
    p.drawPolyline(QPolygonF({QPointF(17.5, 16), QPointF(21.2, 19.5), QPointF(17.5, 23)}));
    Q_UNUSED(back);
}

void GlyphWand(QPainter& p, const QColor& fore, const QColor&) {
    p.setPen(Stroke(fore, 3.2));
    p.drawLine(QPointF(5.5, 27), QPointF(18.5, 14));
    QPolygonF star;
    // Ten points at 36 degree steps starting straight up, alternating between an outer radius of
    // 7.5 and an inner one of 3.2, form a five-pointed star centred at (22.5, 9.5), at the far end
    // of the wand's stroke.
    for (int i = 0; i < 10; ++i) {
        double angle = -std::numbers::pi / 2 + i * std::numbers::pi / 5;
        double radius = (i % 2 == 0) ? 7.5 : 3.2;
        star << QPointF(22.5 + radius * std::cos(angle), 9.5 + radius * std::sin(angle));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(fore);
    p.drawPolygon(star);
}

// A sheet with a folded corner; lines or a mark drawn on it by the callers.
void Sheet(QPainter& p, const QColor& fore, const QColor& back) {
    QPainterPath sheet;
    sheet.moveTo(7, 3.5);
    sheet.lineTo(19.5, 3.5);
    sheet.lineTo(26, 10);
    sheet.lineTo(26, 28.5);
    sheet.lineTo(7, 28.5);
    sheet.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(fore);
    p.drawPath(sheet);
    // The fold is a background-coloured triangle painted inside the sheet, under its cut diagonal,
    // so the turned-over flap shows as a gap of the colour beneath.
    p.setBrush(back);
    p.drawPolygon(QPolygonF({QPointF(19.5, 3.5), QPointF(19.5, 10), QPointF(26, 10)}));
}

void GlyphForm(QPainter& p, const QColor& fore, const QColor& back) {
    Sheet(p, fore, back);
    p.setPen(Stroke(back, 1.8));
    // Three long rules and a short one at y 10 above them, stroked in the background colour over
    // the filled sheet; the short one ends at x 16, left of the fold, which starts at x 19.5.
    for (double y : {14.0, 18.0, 22.0}) p.drawLine(QPointF(10.5, y), QPointF(22.5, y));
    p.drawLine(QPointF(10.5, 10), QPointF(16, 10));
}

void GlyphFormInfo(QPainter& p, const QColor& fore, const QColor& back) {
    Sheet(p, fore, back);
    p.setPen(Qt::NoPen);
    p.setBrush(back);
    // An information mark cut into the sheet: a background dot above a rounded background bar,
    // both centred near x 16.5.
    p.drawEllipse(QPointF(16.5, 11.5), 1.8, 1.8);
    p.drawRoundedRect(QRectF(14.9, 15, 3.2, 9.5), 1, 1);
}

void GlyphBulb(QPainter& p, const QColor& fore, const QColor& back) {
    p.setPen(Qt::NoPen);
    p.setBrush(fore);
    QPainterPath bulb;
    bulb.addEllipse(QPointF(16, 12.5), 9, 9);
    bulb.addRect(QRectF(11.5, 17, 9, 6));
    // The globe and its neck rectangle are merged into one outline before filling; the two small
    // rounded bars below form the base.
    p.drawPath(bulb.simplified());
    p.drawRoundedRect(QRectF(12, 24, 8, 2.4), 1, 1);
    p.drawRoundedRect(QRectF(13, 27.2, 6, 2.2), 1, 1);
    // A glint on the glass.
    p.setPen(Stroke(back, 2.0));
    p.setBrush(Qt::NoBrush);
    // drawArc takes angles in sixteenths of a degree: this arc starts at 100 degrees and runs 70
    // degrees counter-clockwise, across the upper left of the glass.
    p.drawArc(QRectF(10.5, 7, 11, 11), 100 * 16, 70 * 16);
}

void GlyphHistory(QPainter& p, const QColor& fore, const QColor&) {
    p.setBrush(Qt::NoBrush);
    p.setPen(Stroke(fore, 2.8));
    // Starting at 200 degrees and sweeping 300 degrees clockwise (a negative span) leaves a 60
    // degree gap near the left; the arrow head drawn next sits at that open end.
    p.drawArc(QRectF(5, 5, 22, 22), 200 * 16, -300 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(fore);
    // Arrow head at the open end of the circle: time going back.
    p.drawPolygon(QPolygonF({QPointF(2.5, 13.5), QPointF(10, 13.5), QPointF(5.2, 20)}));
    p.setPen(Stroke(fore, 2.6));
    p.drawPolyline(QPolygonF({QPointF(16, 10), QPointF(16, 16.5), QPointF(20.5, 19)}));
}

void GlyphDetails(QPainter& p, const QColor& fore, const QColor& back) {
    p.setPen(Stroke(fore, 2.6));
    for (double y : {8.0, 14.0, 20.0}) {
        // With the round-cap pen a single point becomes a dot 2.6 units wide, the bullet of each
        // line.
        p.drawPoint(QPointF(5, y));
        p.drawLine(QPointF(9.5, y), QPointF(21, y));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(fore);
    // The plus disc overlaps the lower right of the lines; its cross is stroked in the background
    // colour so it reads as a cut-out.
    p.drawEllipse(QPointF(23, 23), 7, 7);
    p.setPen(Stroke(back, 2.4));
    p.drawLine(QPointF(23, 19.3), QPointF(23, 26.7));
    p.drawLine(QPointF(19.3, 23), QPointF(26.7, 23));
}

void GlyphBook(QPainter& p, const QColor& fore, const QColor& back) {
    p.setPen(Qt::NoPen);
    p.setBrush(fore);
    QPainterPath left;
    left.moveTo(15, 9);
    left.cubicTo(11, 6, 6, 6, 3, 7.5);
    left.lineTo(3, 26);
    left.cubicTo(6, 24.5, 11, 24.5, 15, 27);
    left.closeSubpath();
    QPainterPath right;
    right.moveTo(17, 9);
    right.cubicTo(21, 6, 26, 6, 29, 7.5);
    right.lineTo(29, 26);
    right.cubicTo(26, 24.5, 21, 24.5, 17, 27);
    right.closeSubpath();
    p.drawPath(left);
    p.drawPath(right);
    p.setPen(Stroke(back, 1.4));
    for (double y : {12.0, 16.0, 20.0}) {
        // Each text line drops 0.8 units towards the spine, following the curve of the pages; the
        // lines are stroked in the background colour over the filled pages.
        p.drawLine(QPointF(6, y), QPointF(12.5, y + 0.8));
        p.drawLine(QPointF(19.5, y + 0.8), QPointF(26, y));
    }
}

void GlyphChevron(QPainter& p, const QColor& fore, bool right) {
    p.setPen(Stroke(fore, 3.4));
    p.setBrush(Qt::NoBrush);
    // The two directions are mirror images about x 16: the right chevron's point is at x 21 with
    // its ends at 12, the left one's point at 11 with its ends at 20.
    if (right) p.drawPolyline(QPolygonF({QPointF(12, 7), QPointF(21, 16), QPointF(12, 25)}));
    else p.drawPolyline(QPolygonF({QPointF(20, 7), QPointF(11, 16), QPointF(20, 25)}));
}

void GlyphChevronRight(QPainter& p, const QColor& fore, const QColor&) { GlyphChevron(p, fore, true); }
void GlyphChevronLeft(QPainter& p, const QColor& fore, const QColor&) { GlyphChevron(p, fore, false); }

void GlyphList(QPainter& p, const QColor& fore, const QColor&) {
    p.setPen(Stroke(fore, 2.6));
    for (double y : {8.0, 13.0, 18.0, 23.0}) {
        p.drawPoint(QPointF(6, y));
        p.drawLine(QPointF(10.5, y), QPointF(26, y));
    }
}

void GlyphSearch(QPainter& p, const QColor& fore, const QColor&) {
    p.setBrush(Qt::NoBrush);
    p.setPen(Stroke(fore, 3));
    p.drawEllipse(QPointF(13.5, 13.5), 8, 8);
    p.setPen(Stroke(fore, 4.2));
    p.drawLine(QPointF(20, 20), QPointF(26.5, 26.5));
}

void GlyphPrinter(QPainter& p, const QColor& fore, const QColor& back) {
    p.setPen(Qt::NoPen);
    p.setBrush(fore);
    p.drawRect(QRectF(9, 4, 14, 7));
    p.drawRoundedRect(QRectF(4, 11, 24, 11), 2.5, 2.5);
    p.setBrush(back);
    p.drawRect(QRectF(9, 18, 14, 10));
    p.setBrush(Qt::NoBrush);
    p.setPen(Stroke(fore, 1.8));
    p.drawRect(QRectF(9, 18, 14, 10));
    p.drawLine(QPointF(12, 22), QPointF(20, 22));
    p.drawLine(QPointF(12, 25), QPointF(18, 25));
}

// ---------------------------------------------------------------------------------------------
// Alert signs: a shape in its signal colour with a white mark (dark on amber).

void Exclamation(QPainter& p, const QColor& c, double top, double bottom) {
    p.setPen(Stroke(c, 3.6));
    // The bar runs from top to bottom in grid units and the dot sits 5 units below the bar's end,
    // so each caller picks top and bottom to centre the mark in its own shape.
    p.drawLine(QPointF(16, top), QPointF(16, bottom));
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(QPointF(16, bottom + 5), 2.1, 2.1);
}

void SignRed(QPainter& p, const QRectF& box) {
    EnterGrid(p, box);
    p.setPen(Qt::NoPen);
    p.setBrush(colour::kRed);
    p.drawEllipse(QPointF(16, 16), 14, 14);
    Exclamation(p, colour::kWhite, 8.5, 18);
}

void SignYellow(QPainter& p, const QRectF& box) {
    EnterGrid(p, box);
    QPainterPath triangle;
    triangle.moveTo(16, 3);
    triangle.lineTo(30, 28.5);
    triangle.lineTo(2, 28.5);
    triangle.closeSubpath();
    // Stroking the triangle with a wide pen in the same amber, with round joins, rounds its
    // corners and grows it by half the pen width on every side.
    p.setPen(Stroke(colour::kAmber, 2.5));
    p.setBrush(colour::kAmber);
    p.drawPath(triangle);
    Exclamation(p, colour::kInk, 11.5, 19.5);
}

void SignGreen(QPainter& p, const QRectF& box) {
    EnterGrid(p, box);
    p.setPen(Qt::NoPen);
    p.setBrush(colour::kOk);
    p.drawEllipse(QPointF(16, 16), 14, 14);
    p.setPen(Stroke(colour::kWhite, 3.6));
    p.drawPolyline(QPolygonF({QPointF(9.5, 16.5), QPointF(14, 21), QPointF(22.5, 11.5)}));
}

void SignEFile(QPainter& p, const QRectF& box) {
    EnterGrid(p, box);
    p.setPen(Qt::NoPen);
    p.setBrush(colour::kBlue);
    p.drawEllipse(QPointF(16, 16), 14, 14);
    // A lightning bolt: something stands in the way of the electronic return.
    p.setBrush(colour::kWhite);
    p.drawPolygon(QPolygonF({QPointF(18, 5.5), QPointF(9.5, 17.5), QPointF(15, 17.5), QPointF(13, 26.5),
                             QPointF(22.5, 14), QPointF(17, 14)}));
}

void SignEFileQualify(QPainter& p, const QRectF& box) {
    EnterGrid(p, box);
    QPainterPath shield;
    shield.moveTo(16, 2.5);
    shield.lineTo(28, 7);
    shield.cubicTo(28, 18, 24, 25, 16, 29.5);
    shield.cubicTo(8, 25, 4, 18, 4, 7);
    shield.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(colour::kBlue);
    p.drawPath(shield);
    Exclamation(p, colour::kWhite, 8.5, 16.5);
}

void SignOverride(QPainter& p, const QRectF& box) {
    EnterGrid(p, box);
    p.setPen(Qt::NoPen);
    p.setBrush(colour::kRed);
    p.drawEllipse(QPointF(16, 16), 14, 14);
    // A pencil across the sign: a value typed over a calculation.
    p.save();
    p.translate(16, 16);
    // The pencil is built along the x axis around the sign's centre and turned -45 degrees, which
    // on Qt's downward y axis lays it from lower left to upper right with the tip at the upper
    // right; save and restore confine the rotation to the pencil.
    p.rotate(-45);
    p.setBrush(colour::kWhite);
    p.drawRect(QRectF(-8, -3, 12, 6));
    p.drawPolygon(QPolygonF({QPointF(5.5, -3), QPointF(10.5, 0), QPointF(5.5, 3)}));
    p.drawRect(QRectF(-11.5, -3, 2.2, 6));
    p.restore();
}

// ---------------------------------------------------------------------------------------------
// Shapes used by several bitmaps.

void RoundedFace(QPainter& p, const QRectF& box, const QColor& fill, const QColor& edge, double radius) {
    // Inset half a pixel on three sides so the one-pixel pen falls on whole pixels, and 1.5 at the
    // bottom so the shade, drawn one pixel lower, still ends inside the box. A 112 by 34 box gives
    // a 111 by 32 face.
    QRectF face = box.adjusted(0.5, 0.5, -0.5, -1.5);
    // A one-pixel shade under the face gives the button its lift without a gradient.
    p.setPen(Qt::NoPen);
    p.setBrush(edge);
    p.drawRoundedRect(face.translated(0, 1), radius, radius);
    p.setBrush(fill);
    p.setPen(QPen(edge, 1));
    p.drawRoundedRect(face, radius, radius);
}

void DrawGlyph(QPainter& p, Glyph glyph, const QRectF& box, const QColor& fore, const QColor& back) {
    // The painter's state is saved before EnterGrid changes the transform and restored after the
    // glyph, so the glyph's pens, brushes, clips and scale do not leak into what is drawn next.
    p.save();
    EnterGrid(p, box);
    glyph(p, fore, back);
    p.restore();
}

// A glyph alone, transparent around it.
std::function<void(QPainter&, const QRectF&)> PlainGlyph(Glyph glyph, QColor fore, QColor back = colour::kWhite) {
    // The lambda captures the glyph pointer and both colours by value, so the returned function
    // stays usable after this call returns; the one-pixel inset keeps anti-aliased edges inside
    // the bitmap.
    return [=](QPainter& p, const QRectF& box) { DrawGlyph(p, glyph, box.adjusted(1, 1, -1, -1), fore, back); };
}

// A glyph in white on a green disc: the header icons of the interview pages.
std::function<void(QPainter&, const QRectF&)> DiscGlyph(Glyph glyph, QColor disc = colour::kGreen) {
    return [=](QPainter& p, const QRectF& box) {
        p.setPen(Qt::NoPen);
        p.setBrush(disc);
        p.drawEllipse(box.adjusted(0.5, 0.5, -0.5, -0.5));
        // The glyph box is inset by 22% of the width on each side: a 32 pixel disc leaves about
        // 17.9 pixels for the glyph. The disc colour is passed as background, so cut-outs show the
        // disc through them.
        double inset = box.width() * 0.22;
        DrawGlyph(p, glyph, box.adjusted(inset, inset, -inset, -inset), colour::kWhite, disc);
    };
}

// A glyph in white on a rounded green square: the buttons of the side area.
std::function<void(QPainter&, const QRectF&)> TileGlyph(Glyph glyph) {
    return [=](QPainter& p, const QRectF& box) {
        RoundedFace(p, box, colour::kGreen, colour::kBrand, box.width() * 0.2);
        double inset = box.width() * 0.2;
        // The extra pixel off the bottom keeps the glyph centred on the face rather than on the
        // face plus its shade row.
        DrawGlyph(p, glyph, box.adjusted(inset, inset, -inset, -inset - 1), colour::kWhite, colour::kGreen);
    };
}

// A glyph in green on a light rounded square: the small buttons beside the page.
std::function<void(QPainter&, const QRectF&)> LightGlyph(Glyph glyph) {
    return [=](QPainter& p, const QRectF& box) {
        RoundedFace(p, box, colour::kSage, colour::kSageEdge, box.width() * 0.2);
        double inset = box.width() * 0.17;
        DrawGlyph(p, glyph, box.adjusted(inset, inset, -inset, -inset - 1), colour::kGreen, colour::kSage);
    };
}

// A labelled button: optional glyph before or after the caption.
struct ButtonLook {
    // fill and edge go to RoundedFace; text colours both the caption and the glyph, and fill also
    // serves as the glyph's background for its cut-outs.
    QColor fill, edge, text;
    bool bold = true;
};

const ButtonLook kDarkLook{colour::kGreen, colour::kBrand, colour::kWhite, true};
const ButtonLook kLightLook{colour::kSage, colour::kSageEdge, colour::kInk, true};
// Its edge is lighter than its face, so it stands out on the dark side area as well.
const ButtonLook kDeepLook{colour::kBrand, colour::kGreenLight, colour::kWhite, true};

std::function<void(QPainter&, const QRectF&)> LabelButton(QString caption, ButtonLook look, Glyph glyph,
                                                           bool glyphAfter) {
    return [=](QPainter& p, const QRectF& box) {
        // The radius is a quarter of the box height; caption and glyph are then laid out on a face
        // 1.5 pixels shorter than the box, leaving out the shade.
        RoundedFace(p, box, look.fill, look.edge, box.height() * 0.25);
        QRectF face = box.adjusted(0, 0, 0, -1.5);
        // With no glyph, glyph size and gap are both zero and the caption alone is centred. For
        // IDB_CONTINUE, 112 by 34: face height 32.5, glyph 16.25, gap 3.9, and the caption may
        // take 112 - 16.25 - 3.9 - 12 = 79.85 pixels, starting from a 13.65 pixel font.
        double glyphSize = glyph ? face.height() * 0.5 : 0;
        double gap = glyph ? face.height() * 0.12 : 0;
        QFont font = FittingFont(caption, face.height() * 0.42, look.bold, face.width() - glyphSize - gap - 12);
        double textWidth = QFontMetricsF(font).horizontalAdvance(caption);
        double total = textWidth + glyphSize + gap;
        // Caption and glyph are centred as one group: x is where the group starts, and glyphAfter
        // decides whether the glyph comes first or last in it.
        double x = face.center().x() - total / 2;
        QRectF glyphBox;
        QRectF textBox;
        if (glyphAfter) {
            textBox = QRectF(x, face.top(), textWidth, face.height());
            glyphBox = QRectF(x + textWidth + gap, face.center().y() - glyphSize / 2, glyphSize, glyphSize);
        } else {
            glyphBox = QRectF(x, face.center().y() - glyphSize / 2, glyphSize, glyphSize);
            textBox = QRectF(x + glyphSize + gap, face.top(), textWidth, face.height());
        }
        if (glyph) DrawGlyph(p, glyph, glyphBox, look.text, look.fill);
        p.setFont(font);
        p.setPen(look.text);
        p.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft, caption);
    };
}

// A face with no caption; the program writes the caption over it.
std::function<void(QPainter&, const QRectF&)> BlankButton(ButtonLook look) {
    return [=](QPainter& p, const QRectF& box) { RoundedFace(p, box, look.fill, look.edge, box.height() * 0.25); };
}

// The interview's step buttons: a glyph, "Step n" and the step's short name.
std::function<void(QPainter&, const QRectF&)> StepButton(int step, QString label, Glyph glyph) {
    return [=](QPainter& p, const QRectF& box) {
        RoundedFace(p, box, colour::kGreen, colour::kBrand, box.height() * 0.18);
        QRectF face = box.adjusted(0, 0, 0, -1.5);
        // Sizes follow the face height. For the full 112 by 44 button the face is 42.5 high: glyph
        // 24.65, starting 6.8 in; text from x 37.4 with 70.6 pixels of width; the small line at
        // about 10 pixels and the label fitted down from 13.6.
        double glyphSize = face.height() * 0.58;
        double left = face.left() + face.height() * 0.16;
        DrawGlyph(p, glyph, QRectF(left, face.center().y() - glyphSize / 2, glyphSize, glyphSize), colour::kWhite,
                  colour::kGreen);
        double textLeft = left + glyphSize + face.height() * 0.14;
        double textWidth = face.right() - textLeft - 4;
        QFont small = Font(face.height() * 0.24, false);
        QFont big = FittingFont(label, face.height() * 0.32, true, textWidth);
        double smallHeight = QFontMetricsF(small).height();
        double bigHeight = QFontMetricsF(big).height();
        // The two lines are stacked and the pair is centred vertically on the face, each using its
        // own font's line height.
        double top = face.center().y() - (smallHeight + bigHeight) / 2;
        p.setPen(QColor(0xD6, 0xEE, 0xE4));
        p.setFont(small);
        p.drawText(QRectF(textLeft, top, textWidth, smallHeight), Qt::AlignLeft | Qt::AlignVCenter,
                   QString("STEP %1").arg(step));
        p.setPen(colour::kWhite);
        p.setFont(big);
        p.drawText(QRectF(textLeft, top + smallHeight, textWidth, bigHeight), Qt::AlignLeft | Qt::AlignVCenter, label);
    };
}

// The refund indicator: a pill in the result's colour with its caption.
std::function<void(QPainter&, const QRectF&)> ResultPill(QString caption, QColor fill, bool refund) {
    return [=](QPainter& p, const QRectF& box) {
        QColor edge = fill.darker(130);
        // A radius of half the face height makes both ends full semicircles, since RoundedFace's
        // face is 2 pixels shorter than the box. The edge is the fill made darker with
        // darker(130).
        RoundedFace(p, box, fill, edge, (box.height() - 2) / 2);
        QRectF face = box.adjusted(0, 0, 0, -1.5);
        double mark = face.height() * 0.56;
        QRectF markBox(face.left() + face.height() * 0.25, face.center().y() - mark / 2, mark, mark);
        p.setPen(Qt::NoPen);
        p.setBrush(colour::kWhite);
        p.drawEllipse(markBox);
        p.setPen(Stroke(fill, mark * 0.16));
        QPointF c = markBox.center();
        double r = mark * 0.26;
        // An arrow into the pocket for a refund, out of it for an amount owed.
        if (refund) {
            // Refund: the shaft runs from top to bottom with the head at the bottom, so the arrow
            // points down; the owed branch draws the same arrow pointing up.
            p.drawLine(QPointF(c.x(), c.y() - r), QPointF(c.x(), c.y() + r));
            p.drawPolyline(QPolygonF({QPointF(c.x() - r * 0.8, c.y() + r * 0.1), QPointF(c.x(), c.y() + r),
                                      QPointF(c.x() + r * 0.8, c.y() + r * 0.1)}));
        } else {
            p.drawLine(QPointF(c.x(), c.y() + r), QPointF(c.x(), c.y() - r));
            p.drawPolyline(QPolygonF({QPointF(c.x() - r * 0.8, c.y() - r * 0.1), QPointF(c.x(), c.y() - r),
                                      QPointF(c.x() + r * 0.8, c.y() - r * 0.1)}));
        }
        double textLeft = markBox.right() + face.height() * 0.2;
        // The caption starts past the white disc and keeps 0.3 of the face height free at the
        // right: on a 136 by 28 pill the text starts near x 26.8 and may use about 101.3 pixels.
        QFont font = FittingFont(caption, face.height() * 0.42, true, face.right() - textLeft - face.height() * 0.3);
        p.setFont(font);
        p.setPen(colour::kWhite);
        p.drawText(QRectF(textLeft, face.top(), face.right() - textLeft, face.height()),
                   Qt::AlignLeft | Qt::AlignVCenter, caption);
    };
}

std::function<void(QPainter&, const QRectF&)> Tile(QColor base, QColor fleck) {
    return [=](QPainter& p, const QRectF& box) {
        p.fillRect(box, base);
        // When both colours match only the flat fill is drawn, as for IDB_WHITE.
        if (fleck == base) return;
        // A faint regular weave so large areas do not look flat; it repeats seamlessly.
        p.setPen(Qt::NoPen);
        p.setBrush(fleck);
        // One-pixel flecks every 4 pixels, with alternate rows shifted by 2: rows 0 and 8 start at
        // x 0, rows 4 and 12 at x 2. A 16 by 16 tile holds two full cycles each way, so copies
        // placed edge to edge continue the pattern. Positions are counted from 0, not from
        // box.left().
        for (int y = 0; y < box.height(); y += 4)
            for (int x = (y / 4) % 2 * 2; x < box.width(); x += 4) p.drawRect(QRectF(x, y, 1, 1));
    };
}

// The program's mark: a page with a tick, white on a green rounded square, with a light green
// disc holding a tick at its lower right. Logos and icons draw it at their own size.
void Mark(QPainter& p, const QRectF& mark) {
    // h recovers the height of the box the mark was laid out in: Logo makes the mark 0.84 of its
    // height, so a 48 pixel logo gets a 40.32 pixel mark and h comes back as 48. All proportions
    // below are fractions of h.
    double h = mark.height() / 0.84;
    p.setPen(Qt::NoPen);
    p.setBrush(colour::kBrand);
    p.drawRoundedRect(mark, h * 0.2, h * 0.2);
    // The mark: a page with a tick, white on green.
    DrawGlyph(p, GlyphForm, mark.adjusted(h * 0.12, h * 0.1, -h * 0.12, -h * 0.14), colour::kWhite, colour::kBrand);
    p.setPen(Qt::NoPen);
    p.setBrush(colour::kGreenLight);
    p.drawEllipse(QPointF(mark.right() - h * 0.16, mark.bottom() - h * 0.16), h * 0.17, h * 0.17);
    p.setPen(Stroke(colour::kWhite, h * 0.055));
    QPointF c(mark.right() - h * 0.16, mark.bottom() - h * 0.16);
    // The tick sits in a disc of radius 0.17h centred 0.16h in from the mark's lower right corner,
    // so the disc overhangs the square by 0.01h.
    p.drawPolyline(QPolygonF({c + QPointF(-h * 0.08, 0), c + QPointF(-h * 0.02, h * 0.06), c + QPointF(h * 0.08, -h * 0.06)}));
}

void Logo(QPainter& p, const QRectF& box) {
    double h = box.height();
    // The mark is a square of 0.84 of the height with 0.08 margins, and the text starts 0.2 of the
    // height past it: for IDB_LOGO_L, 176 by 48, the text box begins at x 53.76 and is 122.24
    // wide.
    QRectF mark(box.left() + h * 0.08, box.top() + h * 0.08, h * 0.84, h * 0.84);
    Mark(p, mark);
    double textLeft = mark.right() + h * 0.2;
    QRectF textBox(textLeft, box.top(), box.right() - textLeft, box.height());
    // Name and year fitted together, the year a little smaller and lighter.
    double size = h * 0.5;
    QFont name = Font(size, true), year = Font(size * 0.75, false);
    // Both fonts shrink together in half-pixel steps from half the height until "Tolvar " plus
    // "2003" fits with 2 pixels to spare. If nothing fits, the fonts stay at the last size tried,
    // 6.5.
    for (; size > 6; size -= 0.5) {
        name = Font(size, true);
        year = Font(size * 0.75, false);
        double width = QFontMetricsF(name).horizontalAdvance("Tolvar ") + QFontMetricsF(year).horizontalAdvance("2003");
        if (width <= textBox.width() - 2) break;
    }
    // The name's width includes its trailing space, so offsetting the text box by it leaves the
    // gap before the year.
    double nameWidth = QFontMetricsF(name).horizontalAdvance("Tolvar ");
    p.setFont(name);
    p.setPen(colour::kBrand);
    p.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter, "Tolvar");
    p.setFont(year);
    p.setPen(colour::kGreenLight);
    p.drawText(textBox.adjusted(nameWidth, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, "2003");
}

void RoundBullet(QPainter& p, const QRectF& box) {
    QRectF disc = box.adjusted(1, 1, -1, -1);
    p.setPen(Qt::NoPen);
    p.setBrush(colour::kBrand);
    p.drawEllipse(disc);
    p.setBrush(colour::kWhite);
    double r = disc.width() * 0.18;
    p.drawEllipse(disc.center(), r, r);
}

// Four 16 by 16 cells: radio off, radio on, check box off, check box on.
void RadioStrip(QPainter& p, const QRectF& box) {
    // Cells are as wide as the strip is high, so the 64 by 16 IDB_TAXRADIO holds its four states
    // side by side; odd cells are the on states and the first two cells are radios.
    double cell = box.height();
    for (int i = 0; i < 4; ++i) {
        QRectF c(box.left() + i * cell, box.top(), cell, cell);
        QRectF face = c.adjusted(1.5, 1.5, -1.5, -1.5);
        bool on = i % 2 == 1;
        p.setPen(QPen(on ? colour::kGreen : colour::kSageEdge.darker(115), 1.4));
        p.setBrush(colour::kWhite);
        if (i < 2) {
            p.drawEllipse(face);
            if (on) {
                p.setPen(Qt::NoPen);
                p.setBrush(colour::kGreen);
                p.drawEllipse(face.center(), face.width() * 0.26, face.width() * 0.26);
            }
        } else {
            if (on) p.setBrush(colour::kGreen);
            p.drawRoundedRect(face, 2.5, 2.5);
            if (on) {
                p.setPen(Stroke(colour::kWhite, 1.8));
                // The tick's points are fixed pixel offsets from the face's corner rather than
                // proportions, sized for the 13 pixel face of a 16 pixel cell.
                p.drawPolyline(QPolygonF({face.topLeft() + QPointF(2.8, 6.5), face.topLeft() + QPointF(5.5, 9.3),
                                          face.topLeft() + QPointF(10.2, 3.8)}));
            }
        }
    }
}

void CloseCross(QPainter& p, const QRectF& box) {
    p.setPen(Qt::NoPen);
    p.setBrush(colour::kGreen);
    p.drawEllipse(box.adjusted(0.5, 0.5, -0.5, -0.5));
    // The arms reach 0.75 of k, that is 0.225 of the width, from the centre: 3.6 pixels each way
    // on the 16 pixel IDB_XCLOSE.
    double k = box.width() * 0.3;
    QPointF c = box.center();
    p.setPen(Stroke(colour::kWhite, box.width() * 0.13));
    p.drawLine(c + QPointF(-k, -k) * 0.75, c + QPointF(k, k) * 0.75);
    p.drawLine(c + QPointF(-k, k) * 0.75, c + QPointF(k, -k) * 0.75);
}

void ZoomArrow(QPainter& p, const QRectF& box, bool up) {
    p.setPen(Qt::NoPen);
    p.setBrush(colour::kGreen);
    p.drawEllipse(box.adjusted(0.5, 0.5, -0.5, -0.5));
    QPointF c = box.center();
    double k = box.width() * 0.22;
    p.setPen(Stroke(colour::kWhite, box.width() * 0.13));
    // s flips the vertical offsets: with up, each chevron's point lies above its ends and the
    // second chevron sits 0.9k below the first; with down the same pair is mirrored.
    double s = up ? 1 : -1;
    // Two stacked chevrons: grow the pane upwards, or let it sink back.
    p.drawPolyline(QPolygonF({c + QPointF(-k, s * k * 0.2), c + QPointF(0, -s * k * 0.8), c + QPointF(k, s * k * 0.2)}));
    p.drawPolyline(QPolygonF({c + QPointF(-k, s * k * 1.1), c + QPointF(0, s * k * 0.1), c + QPointF(k, s * k * 1.1)}));
}

void NavCircle(QPainter& p, const QRectF& box, bool next) {
    p.setPen(Qt::NoPen);
    p.setBrush(colour::kGreen);
    p.drawEllipse(box.adjusted(0.5, 0.5, -0.5, -0.5));
    double inset = box.width() * 0.22;
    DrawGlyph(p, next ? GlyphChevronRight : GlyphChevronLeft, box.adjusted(inset, inset, -inset, -inset),
              colour::kWhite, colour::kGreen);
}

std::vector<BitmapEntry> Build() {
    std::vector<BitmapEntry> list;
    // Each entry is name, width, height, opaque flag and drawing function; opaque defaults to
    // false and is set only for the filled tiles and IDB_SAGEBOOK_WHITE.
    auto add = [&](const char* name, int w, int h, std::function<void(QPainter&, const QRectF&)> draw,
                   bool opaque = false) { list.push_back({name, w, h, opaque, std::move(draw)}); };

    // Step buttons: full size, the set for small screens (_M) and the page header icon (_S).
    struct Step {
        const char* base;
        int number;
        const char* label;
        Glyph glyph;
    };
    const Step steps[] = {
        {"IDB_INTRO", 1, "Basic Info", GlyphPerson},  {"IDB_LIFEEVENTS", 2, "Life Events", GlyphHeart},
        {"IDB_QNA", 3, "Federal", GlyphBubbles},      {"IDB_STATE", 4, "State", GlyphPin},
        {"IDB_REVIEW", 5, "Review", GlyphMagnifier},  {"IDB_FILING", 6, "Filing", GlyphEnvelope},
        {"IDB_NEXTYEAR", 7, "Next Year", GlyphCalendar},
    };
    // Each step adds three entries with the same glyph: the 112 by 44 button, the 86 by 34 _M
    // button and a 32 by 32 disc icon _S. They are pushed directly because their names are built
    // as QString, while add takes a const char*.
    for (const Step& step : steps) {
        QString base = step.base;
        list.push_back({base, 112, 44, false, StepButton(step.number, step.label, step.glyph)});
        list.push_back({base + "_M", 86, 34, false, StepButton(step.number, step.label, step.glyph)});
        list.push_back({base + "_S", 32, 32, false, DiscGlyph(step.glyph)});
    }
    add("IDB_K1WIZARD_S", 32, 32, DiscGlyph(GlyphWand));

    // The view's own buttons.
    add("IDB_CONTINUE", 112, 34, LabelButton("Continue", kDarkLook, GlyphChevronRight, true));
    add("IDB_CONTINUE_S", 88, 26, LabelButton("Continue", kDarkLook, GlyphChevronRight, true));
    add("IDB_BACK", 92, 34, LabelButton("Back", kLightLook, GlyphChevronLeft, false));
    add("IDB_BACK_S", 72, 26, LabelButton("Back", kLightLook, GlyphChevronLeft, false));
    add("IDB_DETAILS", 30, 30, LightGlyph(GlyphDetails));
    add("IDB_DETAILS_S", 22, 22, LightGlyph(GlyphDetails));
    add("IDB_FORM_INSTRUCTIONS", 30, 30, LightGlyph(GlyphFormInfo));
    add("IDB_FORM_INSTRUCTIONS_S", 22, 22, LightGlyph(GlyphFormInfo));
    add("IDB_EXPERTHELP", 30, 30, LightGlyph(GlyphBulb));
    add("IDB_EXPERTHELP_S", 22, 22, LightGlyph(GlyphBulb));

    // Alert signs (also the header icons of alert pages).
    add("IDB_REDALERT", 32, 32, SignRed);
    add("IDB_YELLOWALERT", 32, 32, SignYellow);
    add("IDB_GREENALERT", 32, 32, SignGreen);
    add("IDB_EFALERT", 32, 32, SignEFile);
    add("IDB_EFQUALALERT", 32, 32, SignEFileQualify);
    add("IDB_OVERRIDE", 32, 32, SignOverride);

    // Page pictures and backgrounds.
    add("IDB_LOGO_L", 176, 48, Logo);
    add("IDB_LOGO_S", 120, 32, Logo);
    add("IDB_HTMLROUND", 20, 20, RoundBullet);
    add("IDB_SAGEBOOK", 32, 32, PlainGlyph(GlyphBook, colour::kGreen));
    add("IDB_SAGEBOOK_WHITE", 32, 32,
        [](QPainter& p, const QRectF& box) {
            p.fillRect(box, colour::kWhite);
            DrawGlyph(p, GlyphBook, box.adjusted(1, 1, -1, -1), colour::kGreen, colour::kWhite);
        },
        true);
    add("IDB_WHITE", 16, 16, Tile(colour::kWhite, colour::kWhite), true);
    add("IDB_DKGREEN2", 16, 16, Tile(colour::kBrand, QColor(0x1A, 0x5D, 0x4A)), true);
    add("IDB_GTILE3", 16, 16, Tile(QColor(0xEC, 0xEE, 0xE8), QColor(0xE4, 0xE7, 0xE0)), true);
    add("IDB_TAXRADIO", 64, 16, RadioStrip);

    // Faces of buttons whose caption the program draws.
    // Pages write light captions (#E6E4DC, white on rollover) over the page button, so it is a
    // green face; the report and calculator bars use the deeper one.
    add("IDB_SLTBTN", 120, 28, BlankButton(kDarkLook));
    add("IDB_SLDKBTN", 100, 26, BlankButton(kDeepLook));
    add("IDB_LLDKBTN", 160, 26, BlankButton(kDeepLook));

    // The side area under the page.
    add("IDB_FORM", 32, 32, TileGlyph(GlyphForm));
    add("IDB_HELP", 32, 32, TileGlyph(GlyphBulb));
    add("IDB_HISTORY", 32, 32, TileGlyph(GlyphHistory));
    add("IDB_FORMHELP", 32, 32, TileGlyph(GlyphFormInfo));
    // NavCircle and ZoomArrow take a direction flag, so each is wrapped in a lambda to match the
    // drawing function's two-argument form.
    add("IDB_FTPREV", 22, 22, [](QPainter& p, const QRectF& b) { NavCircle(p, b, false); });
    add("IDB_FTNEXT", 22, 22, [](QPainter& p, const QRectF& b) { NavCircle(p, b, true); });
    add("IDB_XCLOSE", 16, 16, CloseCross);
    add("IDB_ZOOMHISTORY", 16, 16, [](QPainter& p, const QRectF& b) { ZoomArrow(p, b, true); });
    add("IDB_SHRINKHISTORY", 16, 16, [](QPainter& p, const QRectF& b) { ZoomArrow(p, b, false); });

    // The help viewer's button row.
    add("IDB_MTBACK", 88, 28, LabelButton("Back", kLightLook, GlyphChevronLeft, false));
    add("IDB_MTFORWARD", 88, 28, LabelButton("Forward", kLightLook, GlyphChevronRight, true));
    add("IDB_INDEXBTN", 88, 28, LabelButton("Index", kLightLook, GlyphList, false));
    add("IDB_SEARCHBTN", 88, 28, LabelButton("Search", kLightLook, GlyphSearch, false));
    add("IDB_MTPRINT", 88, 28, LabelButton("Print", kLightLook, GlyphPrinter, false));

    // The refund indicator.
    add("IDB_BTNREFUND", 136, 28, ResultPill("Federal Refund", colour::kOk, true));
    add("IDB_BTNOWED", 136, 28, ResultPill("Federal Owed", colour::kRed, false));
    add("IDB_STBTNREFUND", 136, 28, ResultPill("State Refund", colour::kOk, true));
    add("IDB_STBTNOWED", 136, 28, ResultPill("State Owed", colour::kRed, false));
    return list;
}

}  // namespace

void DrawAppIcon(QPainter& p, const QRectF& box) {
    // The desktop's icon grid leaves a small margin round an application's square.
    double side = std::min(box.width(), box.height());
    // A 6% margin on each side: a 48 pixel icon draws the mark in a 42.24 pixel square centred in
    // the box.
    double margin = side * 0.06;
    QRectF square(box.center().x() - side / 2 + margin, box.center().y() - side / 2 + margin, side - 2 * margin,
                  side - 2 * margin);
    Mark(p, square);
}

void DrawReturnFileIcon(QPainter& p, const QRectF& box) {
    // A sheet of paper with its top right corner folded over, ruled lines, and the mark.
    double side = std::min(box.width(), box.height());
    // The sheet takes 0.78 of the side across and 0.94 down, centred, and the fold is 0.22 of the
    // side; every size here follows side, the shorter of width and height.
    QRectF sheet(box.center().x() - side * 0.39, box.center().y() - side * 0.47, side * 0.78, side * 0.94);
    double fold = side * 0.22;
    QPainterPath outline;
    outline.moveTo(sheet.topLeft());
    outline.lineTo(sheet.right() - fold, sheet.top());
    outline.lineTo(sheet.right(), sheet.top() + fold);
    outline.lineTo(sheet.bottomRight());
    outline.lineTo(sheet.bottomLeft());
    outline.closeSubpath();
    // The outline width grows with the icon but never drops below one pixel: 1 at 48 (where 48 /
    // 56 is about 0.86), about 4.6 at 256.
    double edge = std::max(1.0, side / 56.0);
    p.setPen(QPen(colour::kPaperLine, edge, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(colour::kWhite);
    p.drawPath(outline);
    QPainterPath corner;
    corner.moveTo(sheet.right() - fold, sheet.top());
    corner.lineTo(sheet.right() - fold, sheet.top() + fold);
    corner.lineTo(sheet.right(), sheet.top() + fold);
    corner.closeSubpath();
    p.setBrush(colour::kSage);
    p.drawPath(corner);
    // Ruled lines above the mark, left of the fold; fewer at small sizes so they stay apart.
    int lines = side >= 48 ? 3 : 2;
    p.setPen(QPen(colour::kSageEdge, edge));
    double lineLeft = sheet.left() + side * 0.1;
    for (int i = 0; i < lines; ++i) {
        // Rules sit 0.12, 0.22 and 0.32 of the side below the top; the first stops 0.1 of the side
        // short of the fold, the others 0.1 of the side short of the right edge.
        double y = sheet.top() + side * (0.12 + 0.1 * i);
        double right = (i == 0 ? sheet.right() - fold : sheet.right()) - side * 0.1;
        p.drawLine(QPointF(lineLeft, y), QPointF(right, y));
    }
    double markSide = side * 0.52;
    // The mark is 0.52 of the side, centred across the sheet and raised 0.06 of the side above its
    // bottom edge, below the ruled lines.
    Mark(p, QRectF(sheet.center().x() - markSide / 2, sheet.bottom() - markSide - side * 0.06, markSide, markSide));
}

const std::vector<BitmapEntry>& Catalog() {
    // The static local is filled by Build on the first call only; C++ runs that initialisation
    // once even with concurrent callers, and every call returns a reference to the same vector.
    static const std::vector<BitmapEntry> catalog = Build();
    return catalog;
}

}  // namespace bitmaps
