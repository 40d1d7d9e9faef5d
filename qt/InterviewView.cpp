#include "InterviewView.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "Bitmaps.h"
#include "DibButton.h"
#include "FormControlWidgets.h"
#include "HtmlWindow.h"
#include "QtUi.h"
#include "SideArea.h"
#include "html/FormControls.h"
#include "html/PageControls.h"

namespace {

// The dark green of the side columns and the header, tiled from the program's own bitmap.
void PaintTiled(QWidget* widget, const QString& bitmap, const QColor& fallback) {
    QPalette palette = widget->palette();
    const QPixmap tile = TolvarBitmap(bitmap);
    if (tile.isNull()) palette.setColor(QPalette::Window, fallback);
    else palette.setBrush(QPalette::Window, QBrush(tile));
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

const QColor kDarkGreen(0x1E, 0x5A, 0x46);
const QColor kOwedRed(0xA0, 0x1E, 0x1E);

// The header's white band with its dark green rule along the foot.
class HeaderBand final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        painter.fillRect(QRect(0, height() - 2, width(), 2), kDarkGreen);
    }
};

// A picture button of the view: only its picture, with a dotted white frame while it has the
// focus, and no panel of the style's. Drawn here, not by a style sheet, which would cost every
// start several milliseconds of style sheet work.
class PictureButton final : public QToolButton {
public:
    using QToolButton::QToolButton;
    // The picture and three pixels, as the toolkit sizes a tool button without a panel.
    QSize sizeHint() const override { return iconSize() + QSize(3, 3); }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QIcon::Mode mode = !isEnabled() ? QIcon::Disabled : underMouse() ? QIcon::Active : QIcon::Normal;
        const QPixmap face = icon().pixmap(iconSize(), devicePixelRatio(), mode, isChecked() ? QIcon::On : QIcon::Off);
        if (!face.isNull()) {
            const QSize size = face.deviceIndependentSize().toSize();
            painter.drawPixmap(QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size), face);
        }
        if (hasFocus()) {
            painter.setPen(QPen(Qt::white, 1, Qt::DotLine));
            painter.drawRect(rect().adjusted(0, 0, -1, -1));
        }
    }
};

// What a screen reader calls the view's picture buttons: the words on their pictures.
QString ButtonName(int id) {
    using tolvar::CTaxView;
    static const char* const kSteps[] = {"Basic Info", "Life Events", "Federal", "State", "Review", "Filing", "Next Year"};
    for (size_t i = 0; i < std::size(CTaxView::kStepIds); ++i)
        if (CTaxView::kStepIds[i] == id) return QString("Step %1: %2").arg(i + 1).arg(kSteps[i]);
    if (id == CTaxView::kContinueId) return "Continue";
    if (id == CTaxView::kBackId) return "Back";
    if (id == CTaxView::kInstructionsId) return "Form Instructions";
    if (id == CTaxView::kExpertHelpId) return "Expert Help";
    if (id == CTaxView::kDetailsId) return "Line Item Details";
    return {};
}

}  // namespace

// ---- the refund indicator

RefundIndicatorView::RefundIndicatorView(QWidget* parent) : QWidget(parent) {
    setObjectName("RefundIndicator");
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setSpacing(6);
    picture_ = new QLabel(this);
    text_ = new QLabel(this);
    text_->setObjectName("RefundText");
    QFont bold = text_->font();
    bold.setBold(true);
    text_->setFont(bold);
    SetTextColor(kDarkGreen);
    layout->addWidget(picture_);
    layout->addWidget(text_);
}

void RefundIndicatorView::Show(const tolvar::RefundIndicator& refund) {
    // An unchanged result is not drawn again.
    if (shown_ && refund.owed == owed_ && refund.amount == amount_) return;
    shown_ = true;
    owed_ = refund.owed;
    amount_ = refund.amount;
    const QPixmap face = TolvarScreenBitmap(owed_ ? "IDB_BTNOWED" : "IDB_BTNREFUND");
    picture_->setPixmap(face);
    text_->setText(QtUi::ToQt(refund.text));
    SetTextColor(owed_ ? kOwedRed : kDarkGreen);
    setToolTip(owed_ ? "The federal tax you still owe, as your return stands now"
                     : "Your federal refund, as your return stands now");
}

QString RefundIndicatorView::Text() const { return text_->text(); }

QColor RefundIndicatorView::TextColor() const { return text_->palette().color(QPalette::WindowText); }

void RefundIndicatorView::SetTextColor(const QColor& color) {
    QPalette palette = text_->palette();
    palette.setColor(QPalette::WindowText, color);
    text_->setPalette(palette);
}

// ---- the view

InterviewView::InterviewView(tolvar::CTaxView& view, tolvar::Ui& ui, QWidget* parent)
    : QWidget(parent), view_(view), ui_(ui) {
    setObjectName("InterviewView");
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // Header: the page's pictures, the refund, the logo.
    // Light, so that the page's icon and the logo read as they do on a page.
    auto* header = new HeaderBand(this);
    header->setObjectName("InterviewHeader");
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(8, 4, 8, 4);
    headerLayout->setSpacing(6);
    for (size_t i = 0; i < header_.size(); ++i) {
        header_[i] = new QLabel(header);
        header_[i]->setObjectName(QString("HeaderPicture%1").arg(i + 1));
        header_[i]->hide();
        headerLayout->addWidget(header_[i]);
    }
    headerLayout->addStretch(1);
    refund_ = new RefundIndicatorView(header);
    headerLayout->addWidget(refund_);
    logo_ = new QLabel(header);
    logo_->setObjectName("Logo");
    headerLayout->addWidget(logo_);
    outer->addWidget(header);

    // Middle: the step buttons in a column, then the page over the side area.
    auto* middle = new QHBoxLayout;
    middle->setContentsMargins(0, 0, 0, 0);
    middle->setSpacing(0);
    auto* steps = new QWidget(this);
    steps->setObjectName("StepColumn");
    PaintTiled(steps, "IDB_DKGREEN2", kDarkGreen);
    auto* stepLayout = new QVBoxLayout(steps);
    stepLayout->setContentsMargins(4, 8, 4, 8);
    stepLayout->setSpacing(4);
    for (int id : tolvar::CTaxView::kStepIds) stepLayout->addWidget(MakeButton(id, steps), 0, Qt::AlignHCenter);
    stepLayout->addStretch(1);
    middle->addWidget(steps);

    splitter_ = new QSplitter(Qt::Vertical, this);
    splitter_->setChildrenCollapsible(false);
    page_ = new HtmlWindow(splitter_);
    page_->setObjectName("InterviewPage");
    page_->setMinimumHeight(120);
    splitter_->addWidget(page_);
    side_ = new SideAreaWidget(view_, ui_, splitter_);
    side_->SetAfterAction([this] {
        Refresh();
        if (afterAction_) afterAction_();
    });
    splitter_->addWidget(side_);
    side_->hide();
    middle->addWidget(splitter_, 1);
    outer->addLayout(middle, 1);

    // Bottom: help and details on the left, Back and Continue on the right.
    auto* bottom = new QWidget(this);
    bottom->setObjectName("InterviewButtons");
    PaintTiled(bottom, "IDB_DKGREEN2", kDarkGreen);
    auto* bottomLayout = new QHBoxLayout(bottom);
    bottomLayout->setContentsMargins(8, 4, 8, 4);
    bottomLayout->setSpacing(6);
    for (int id : {tolvar::CTaxView::kInstructionsId, tolvar::CTaxView::kExpertHelpId, tolvar::CTaxView::kDetailsId})
        bottomLayout->addWidget(MakeButton(id, bottom));
    bottomLayout->addStretch(1);
    for (int id : {tolvar::CTaxView::kBackId, tolvar::CTaxView::kContinueId})
        bottomLayout->addWidget(MakeButton(id, bottom));
    outer->addWidget(bottom);

    // The page's controls are real widgets on the page window; they report to the core view.
    controls_ = std::make_unique<QtControlFactory>(page_->viewport(), ui_);
    page_->SetLinkFollowed([this](tolvar::CHTMLWnd&, const std::string& target) { view_.LinkFollowed(target); });
    view_.SetWindow(this);
    view_.SetControlFactory(controls_.get());
    view_.SetPageWindow(&page_->Page());

    // Keys for the two moves, as desktop programs have them: Alt+Right (or Ctrl+Enter) goes on,
    // Alt+Left goes back. They act only when the button is there and enabled.
    auto addKey = [this](const QKeySequence& keys, int id) {
        auto* shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, id] {
            QToolButton* button = ButtonFor(id);
            if (button == nullptr || !button->isVisible() || !button->isEnabled()) return;
            // The field being typed into is left first, so its text is stored as on a click.
            button->setFocus(Qt::ShortcutFocusReason);
            Clicked(id);
        });
    };
    addKey(QKeySequence(Qt::ALT | Qt::Key_Right), tolvar::CTaxView::kContinueId);
    addKey(QKeySequence(Qt::CTRL | Qt::Key_Return), tolvar::CTaxView::kContinueId);
    addKey(QKeySequence(Qt::CTRL | Qt::Key_Enter), tolvar::CTaxView::kContinueId);
    addKey(QKeySequence(Qt::ALT | Qt::Key_Left), tolvar::CTaxView::kBackId);

    // A field that takes the focus (Tab, a click, a page's first field) is scrolled into view.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now == nullptr || now->parentWidget() != page_->viewport()) return;
        const tolvar::HtmlPoint scroll = page_->Page().ScrollPosition();
        const QRect r = now->geometry();
        page_->Page().EnsureVisible(tolvar::HtmlRect{r.left() + scroll.x - 4, r.top() + scroll.y - 4,
                                                     r.right() + 1 + scroll.x + 4, r.bottom() + 1 + scroll.y + 4});
    });
    connect(splitter_, &QSplitter::splitterMoved, this, [this] {
        // The user's split is kept as the page's share of the frame window's height.
        const QList<int> sizes = splitter_->sizes();
        const int frame = window()->height();
        if (!splitting_ && sizes.size() == 2 && frame > 0 && side_->isVisible() && page_->isVisible())
            view_.SetPageShare(sizes[0] * 1000 / frame);
    });
    Refresh();
}

InterviewView::~InterviewView() {
    view_.SetWindow(nullptr);
    // The page and its controls' widgets go with this widget: the core view takes its own page.
    view_.SetPageWindow(nullptr);
    view_.SetControlFactory(nullptr);
}

QToolButton* InterviewView::MakeButton(int id, QWidget* parent) {
    auto* button = new PictureButton(parent);
    button->setObjectName(QString("ViewButton%1").arg(id));
    button->setAccessibleName(ButtonName(id));
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::TabFocus);
    connect(button, &QToolButton::clicked, this, [this, id] { Clicked(id); });
    buttons_[id] = button;
    return button;
}

QToolButton* InterviewView::ButtonFor(int id) const {
    auto it = buttons_.find(id);
    return it == buttons_.end() ? nullptr : it->second;
}

void InterviewView::Clicked(int id) {
    view_.OnCommand(id);
    if (afterAction_) afterAction_();
}

void InterviewView::WorkPosted() {
    // The control that posted is still inside its own event; the work runs after it.
    if (runQueued_) return;
    runQueued_ = true;
    QTimer::singleShot(0, this, [this] { RunPosted(); });
}

void InterviewView::RunPosted() {
    runQueued_ = false;
    view_.RunPosted();
    if (afterAction_) afterAction_();
}

void InterviewView::MovePageFocus(tolvar::CFormControl& from, tolvar::PageFocusMove move) {
    if (QWidget* widget = QtControlFactory::WidgetOf(from.Window()))
        MoveFocusAfter(widget, move == tolvar::PageFocusMove::Previous);
}

void InterviewView::Refresh() {
    // Pictures are set only when their names change: a refresh follows every click and key.
    for (size_t i = 0; i < header_.size(); ++i) {
        const std::string& name = view_.HeaderPictures()[i];
        if (picturesSet_ && name == headerShown_[i]) continue;
        headerShown_[i] = name;
        const QPixmap picture = name.empty() ? QPixmap() : TolvarScreenBitmap(QString::fromStdString(name));
        header_[i]->setPixmap(picture);
        header_[i]->setVisible(!picture.isNull());
    }
    if (!picturesSet_ || view_.Logo() != logoShown_) {
        logoShown_ = view_.Logo();
        logo_->setPixmap(logoShown_.empty() ? QPixmap() : TolvarScreenBitmap(QString::fromStdString(logoShown_)));
    }
    picturesSet_ = true;

    for (const tolvar::TaxViewButton& state : view_.Buttons()) {
        QToolButton* button = ButtonFor(state.id);
        if (button == nullptr) continue;
        auto shown = faceShown_.find(state.id);
        if (shown == faceShown_.end() || shown->second != state.bitmap) {
            faceShown_[state.id] = state.bitmap;
            const QPixmap face = TolvarBitmap(QString::fromStdString(state.bitmap));
            if (!face.isNull()) {
                button->setIcon(TolvarIcon(QString::fromStdString(state.bitmap)));
                button->setIconSize(face.size());
            }
        }
        button->setToolTip(QtUi::ToQt(state.tooltip));
        button->setAccessibleDescription(button->toolTip());
        button->setVisible(state.visible);
        button->setEnabled(state.enabled);
    }

    ShowSideArea();
    refund_->Show(view_.Refund());
    if (view_.PageGeneration() != focusedGeneration_) {
        focusedGeneration_ = view_.PageGeneration();
        ApplyFocus();
    }
}

void InterviewView::OpenFormCopy(const tolvar::FormPosition&, bool) {
    if (sideShown_) side_->Refresh();
}

void InterviewView::ShowSideArea() {
    const bool show = view_.SideAreaShown();
    const bool zoomed = show && view_.Side().Zoomed();
    // Zoomed, the page's row has no height and the side area fills the view.
    page_->setVisible(view_.PageVisible() && !zoomed);
    if (show) side_->Refresh();
    if (show == sideShown_ && zoomed == sideZoomed_) return;
    const bool split = show && (!sideShown_ || sideZoomed_) && !zoomed;
    sideShown_ = show;
    sideZoomed_ = zoomed;
    side_->setVisible(show);
    if (split) SplitForSideArea();
}

void InterviewView::SplitForSideArea() {
    // The page's row takes its share of the frame window's height (45 % unless the user moved
    // the split), the side area the rest; both keep a little of the height.
    const int total = std::max(splitter_->height(), 200);
    const int frame = std::max(window()->height(), total);
    const int page = std::clamp(frame * view_.PageShare() / 1000, 60, std::max(60, total - 60));
    splitting_ = true;
    splitter_->setSizes({page, total - page});
    splitting_ = false;
}

void InterviewView::ApplyFocus() {
    if (view_.Focus() == tolvar::CTaxView::FocusTarget::Step1) {
        if (QToolButton* step1 = ButtonFor(tolvar::CTaxView::kStepIds[0])) step1->setFocus(Qt::OtherFocusReason);
        return;
    }
    tolvar::CPageControls* controls = page_->Page().Document().Controls();
    if (controls != nullptr && controls->FocusInitial()) return;
    // The page's first input takes the focus; a page without one gives it to Continue, so that
    // Enter or Space goes on.
    if (controls != nullptr) {
        for (const auto& control : controls->Controls()) {
            QWidget* widget = QtControlFactory::WidgetOf(control->Window());
            if (widget == nullptr || !widget->isEnabled() || widget->isHidden()) continue;
            if (!(widget->focusPolicy() & Qt::TabFocus)) continue;
            if (dynamic_cast<CTaxPushButton*>(widget) || dynamic_cast<QPushButton*>(widget)) continue;
            widget->setFocus(Qt::TabFocusReason);
            return;
        }
    }
    QToolButton* next = ButtonFor(tolvar::CTaxView::kContinueId);
    if (next != nullptr && next->isVisible() && next->isEnabled()) next->setFocus(Qt::OtherFocusReason);
    else page_->setFocus(Qt::OtherFocusReason);
}
