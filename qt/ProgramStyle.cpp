#include "ProgramStyle.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QWidget>

namespace {

// Two chevrons pointing right (or down), in the colour of the window's text, drawn only when
// a bar is too narrow for its entries and shows them.
class ChevronIconEngine final : public QIconEngine {
public:
    ChevronIconEngine(bool down, QColor ink) : down_(down), ink_(std::move(ink)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(ink_, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // Drawn on a 16 by 16 grid, scaled to the rectangle.
        painter->translate(rect.topLeft());
        painter->scale(rect.width() / 16.0, rect.height() / 16.0);
        if (down_) {
            painter->translate(16, 0);
            painter->rotate(90);
        }
        for (qreal x : {4.0, 9.0}) {
            QPainterPath chevron;
            chevron.moveTo(x, 4);
            chevron.lineTo(x + 4, 8);
            chevron.lineTo(x, 12);
            painter->drawPath(chevron);
        }
        painter->restore();
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        QPixmap picture(size);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return picture;
    }
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }
    QIconEngine* clone() const override { return new ChevronIconEngine(down_, ink_); }
    QString key() const override { return QStringLiteral("tolvar-chevrons"); }

private:
    bool down_;
    QColor ink_;
};

}  // namespace

QIcon ProgramStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption* option, const QWidget* widget) const {
    if (standardIcon == SP_ToolBarHorizontalExtensionButton || standardIcon == SP_ToolBarVerticalExtensionButton) {
        const QColor ink = widget ? widget->palette().color(QPalette::WindowText) : QColor(Qt::black);
        return QIcon(new ChevronIconEngine(standardIcon == SP_ToolBarVerticalExtensionButton, ink));
    }
    return QProxyStyle::standardIcon(standardIcon, option, widget);
}
