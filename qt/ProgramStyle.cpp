#include "ProgramStyle.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QWidget>

namespace {

// Two chevrons pointing right (or down), in the colour of the window's text.
QIcon Chevrons(bool down, const QColor& ink) {
    constexpr int kSize = 16;
    QPixmap pixmap(kSize, kSize);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(ink, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    if (down) p.translate(kSize, 0), p.rotate(90);
    for (qreal x : {4.0, 9.0}) {
        QPainterPath chevron;
        chevron.moveTo(x, 4);
        chevron.lineTo(x + 4, 8);
        chevron.lineTo(x, 12);
        p.drawPath(chevron);
    }
    return QIcon(pixmap);
}

}  // namespace

QIcon ProgramStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption* option, const QWidget* widget) const {
    if (standardIcon == SP_ToolBarHorizontalExtensionButton || standardIcon == SP_ToolBarVerticalExtensionButton) {
        const QColor ink = widget ? widget->palette().color(QPalette::WindowText) : QColor(Qt::black);
        return Chevrons(standardIcon == SP_ToolBarVerticalExtensionButton, ink);
    }
    return QProxyStyle::standardIcon(standardIcon, option, widget);
}
