#pragma once
// CDIBButton: the bitmap button of tax pages. A push button shows its caption over a bitmap; a
// radio button or check box shows one 16 by 16 cell of the IDB_TAXRADIO strip (radio off, radio
// on, check box off, check box on) with its caption beside it. The style bits (tolvar::DibStyle)
// choose the rollover colour of the caption, the focus frame and the greyed look of a disabled
// button. The checked state is set by the core only: a click is reported, never acted on here.

#include <QAbstractButton>
#include <QColor>
#include <QPixmap>

#include <optional>

#include "html/ControlFactory.h"

class CDIBButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit CDIBButton(QWidget* parent = nullptr);

    // The face: a whole bitmap, or a cell of a strip; a null pixmap draws a plain raised face.
    void SetFace(const QPixmap& bitmap, tolvar::DibCells cells, int style);
    void SetColors(const QColor& text, std::optional<QColor> rollover);
    int Style() const { return style_; }
    tolvar::DibCells Cells() const { return cells_; }
    // The caption's colour now: the rollover colour while the mouse is over a rollover button.
    QColor CaptionColor() const;
    bool Hovered() const { return hovered_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void nextCheckState() override {}
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QPixmap bitmap_;
    tolvar::DibCells cells_ = tolvar::DibCells::Face;
    int style_ = tolvar::kDibBitmap | tolvar::kDibCaption;
    QColor text_ = Qt::black;
    std::optional<QColor> rollover_;
    bool hovered_ = false;
};

// The three kinds the pages make; they differ in what they show and in how the core treats
// their keys, not in how they draw.
class CTaxPushButton final : public CDIBButton {
    Q_OBJECT
public:
    using CDIBButton::CDIBButton;
};

class CTaxRadioButton final : public CDIBButton {
    Q_OBJECT
public:
    using CDIBButton::CDIBButton;
};

class CTaxCheckBox final : public CDIBButton {
    Q_OBJECT
public:
    using CDIBButton::CDIBButton;
};
