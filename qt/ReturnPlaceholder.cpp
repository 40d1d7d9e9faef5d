#include "ReturnPlaceholder.h"

#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "Bitmaps.h"

ReturnPlaceholder::ReturnPlaceholder(QWidget* parent) : QWidget(parent) {
    setObjectName("ReturnPlaceholder");
    auto* outer = new QVBoxLayout(this);
    outer->addStretch(1);

    auto* panel = new QFrame(this);
    panel->setObjectName("ReturnPanel");
    panel->setStyleSheet("#ReturnPanel { background: white; border: 1px solid #1E5A46; border-radius: 8px; }");
    panel->setMaximumWidth(520);
    auto* inner = new QVBoxLayout(panel);
    inner->setContentsMargins(28, 24, 28, 24);
    inner->setSpacing(10);

    auto* logo = new QLabel(panel);
    logo->setPixmap(TolvarBitmap("IDB_LOGO_L"));
    logo->setAlignment(Qt::AlignCenter);
    inner->addWidget(logo);

    title_ = new QLabel(panel);
    title_->setObjectName("ReturnTitle");
    title_->setAlignment(Qt::AlignCenter);
    QFont font = title_->font();
    font.setPointSizeF(font.pointSizeF() * 1.4);
    font.setBold(true);
    title_->setFont(font);
    inner->addWidget(title_);

    path_ = new QLabel(panel);
    path_->setAlignment(Qt::AlignCenter);
    path_->setWordWrap(true);
    path_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    path_->setStyleSheet("color: #555555;");
    inner->addWidget(path_);

    auto* note = new QLabel("The interview and the forms will appear here.", panel);
    note->setAlignment(Qt::AlignCenter);
    note->setStyleSheet("color: #1E5A46;");
    inner->addWidget(note);

    outer->addWidget(panel, 0, Qt::AlignHCenter);
    outer->addStretch(2);
}

void ReturnPlaceholder::SetReturn(const QString& title, const QString& path) {
    title_->setText("Open return: " + title);
    path_->setText(path);
}

QString ReturnPlaceholder::TitleText() const { return title_->text(); }

void ReturnPlaceholder::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QPixmap tile = TolvarBitmap("IDB_GTILE3");
    if (tile.isNull()) painter.fillRect(rect(), QColor(0x2E, 0x6E, 0x58));
    else painter.drawTiledPixmap(rect(), tile);
}
