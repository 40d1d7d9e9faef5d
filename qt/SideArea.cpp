#include "SideArea.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "Bitmaps.h"
#include "FormsView.h"
#include "HtmlWindow.h"
#include "QtUi.h"
#include "forms/FormsView.h"

namespace {

using namespace tolvar::sidepanes;

const QColor kDarkGreen(0x1E, 0x5A, 0x46);

// The side area's colour: its tiled bitmap, else plain dark green.
QBrush SideBrush() {
    const QPixmap tile = TolvarBitmap(kBackground);
    return tile.isNull() ? QBrush(kDarkGreen) : QBrush(tile);
}

QString ButtonName(int id) {
    switch (id) {
        case kFormButton: return "Form";
        case kHelpButton: return "Expert Help";
        case kHistoryButton: return "History";
        case kInstructionsButton: return "Form Instructions";
        case kPreviousButton: return "Previous Topic";
        case kNextButton: return "Next Topic";
        case kZoomButton: return "Zoom";
        case kCloseButton: return "Close";
        default: return {};
    }
}

QString PaneTitle(int pane) {
    switch (pane) {
        case kExpertHelp: return "Expert Help";
        case kHistory: return "History";
        case kInstructions: return "Form Instructions";
        default: return {};
    }
}

}  // namespace

// ---- the history list

HistoryListWidget::HistoryListWidget(QWidget* parent) : QListWidget(parent) {
    setObjectName("HistoryList");
    setAccessibleName("History");
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    setFrameShape(QFrame::NoFrame);
    setItemDelegate(new HistoryLineDelegate(this));
    QPalette palette = this->palette();
    palette.setBrush(QPalette::Base, SideBrush());
    setPalette(palette);
    connect(this, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { emit EntryChosen(EntryOf(item)); });
}

int HistoryListWidget::EntryOf(const QListWidgetItem* item) {
    return item ? item->data(Qt::UserRole).toInt() : -1;
}

void HistoryListWidget::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentItem()) {
        emit EntryChosen(EntryOf(currentItem()));
        return;
    }
    QListWidget::keyPressEvent(event);
}

void HistoryLineDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const bool selected = opt.state & QStyle::State_Selected;
    painter->save();
    painter->fillRect(opt.rect, selected ? opt.palette.brush(QPalette::Highlight) : SideBrush());
    painter->setPen(selected ? opt.palette.color(QPalette::HighlightedText) : QColor(Qt::white));
    painter->setFont(opt.font);
    const QRect text = opt.rect.adjusted(6, 0, -4, 0);
    painter->drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                      opt.fontMetrics.elidedText(opt.text, Qt::ElideRight, text.width()));
    if (opt.state & QStyle::State_HasFocus) {
        painter->setPen(QPen(selected ? opt.palette.color(QPalette::HighlightedText) : QColor(Qt::white), 1, Qt::DotLine));
        painter->drawRect(opt.rect.adjusted(0, 0, -1, -1));
    }
    painter->restore();
}

// ---- the side area

SideAreaWidget::SideAreaWidget(tolvar::CTaxView& view, tolvar::Ui& ui, QWidget* parent)
    : QWidget(parent), view_(view), ui_(ui) {
    setObjectName("SideArea");
    formCore_ = std::make_unique<tolvar::CFormsView>(view_.Modules(), view_.UserSettings(), ui_);
}

// The area starts hidden and most sessions never open it: its bar, its panes and their
// pictures are made the first time it is shown or asked about.
void SideAreaWidget::EnsureBuilt() {
    if (stack_) return;
    QPalette palette = this->palette();
    palette.setBrush(QPalette::Window, SideBrush());
    setPalette(palette);
    setAutoFillBackground(true);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 2, 4, 4);
    outer->setSpacing(2);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(2);
    for (const tolvar::SideAreaButton& button : tolvar::SideAreaButtons()) {
        if (button.id == kZoomButton) {
            caption_ = new QLabel(this);
            caption_->setObjectName("SideCaption");
            caption_->setStyleSheet("color: white; font-weight: bold; padding-left: 8px;");
            caption_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            bar->addWidget(caption_, 1);
        }
        bar->addWidget(MakeButton(button, this));
        if (button.id == kInstructionsButton) bar->addSpacing(10);
    }
    outer->addLayout(bar);

    stack_ = new QStackedWidget(this);
    stack_->setObjectName("SidePanes");
    formPane_ = new FormsView(*formCore_, ui_, stack_);
    formPane_->setObjectName("FormPane");
    // The pane is the form alone: the copy is the page's, and the header shows the refund.
    if (QWidget* toolbar = formPane_->findChild<QWidget*>("FormsToolbar")) toolbar->hide();
    formPane_->SetAfterAction([this] {
        // An entry on the form: the page's boxes show it too.
        view_.FieldsChangedOutside();
        AfterAction();
    });
    if (detailsFile_) formPane_->SetDetailsFile(detailsFile_);
    if (commandRunner_) formPane_->SetCommandRunner(commandRunner_);
    help_ = new HtmlWindow(stack_);
    help_->setObjectName("HelpPane");
    instructions_ = new HtmlWindow(stack_);
    instructions_->setObjectName("InstructionsPane");
    for (HtmlWindow* window : {help_, instructions_})
        window->SetLinkFollowed([this](tolvar::CHTMLWnd& page, const std::string& target) {
            view_.ShowInPane(page, target);
            AfterAction();
        });
    history_ = new HistoryListWidget(stack_);
    connect(history_, &HistoryListWidget::EntryChosen, this, &SideAreaWidget::EntryChosen, Qt::QueuedConnection);
    for (QWidget* pane : {static_cast<QWidget*>(formPane_), static_cast<QWidget*>(help_),
                          static_cast<QWidget*>(history_), static_cast<QWidget*>(instructions_)})
        stack_->addWidget(pane);
    outer->addWidget(stack_, 1);
}

SideAreaWidget::~SideAreaWidget() {
    // The form pane lets go of its core view before the core goes.
    delete formPane_;
    formPane_ = nullptr;
}

void SideAreaWidget::SetDocument(tolvar::CTaxDoc* doc) { formCore_->SetDocument(doc); }

void SideAreaWidget::SetDetailsFile(std::function<tolvar::CDataFile*()> file) {
    detailsFile_ = std::move(file);
    if (formPane_) formPane_->SetDetailsFile(detailsFile_);
}

void SideAreaWidget::SetCommandRunner(std::function<void(int)> run) {
    commandRunner_ = std::move(run);
    if (formPane_) formPane_->SetCommandRunner(commandRunner_);
}

QToolButton* SideAreaWidget::MakeButton(const tolvar::SideAreaButton& state, QWidget* parent) {
    auto* button = new QToolButton(parent);
    const int id = state.id;
    button->setObjectName(QString("SideButton%1").arg(id));
    button->setAccessibleName(ButtonName(id));
    button->setToolTip(state.tooltip);
    button->setAccessibleDescription(state.tooltip);
    button->setAutoRaise(true);
    // A click takes the focus, so that the page's field being typed into stores its entry first
    // and the form pane shows it.
    button->setFocusPolicy(Qt::StrongFocus);
    button->setCheckable(state.pane != 0);
    button->setStyleSheet("QToolButton { border: none; padding: 1px; background: transparent; }"
                          "QToolButton:checked { background: rgba(255, 255, 255, 60); border-radius: 3px; }"
                          "QToolButton:focus { border: 1px dotted white; }");
    const QPixmap face = TolvarBitmap(state.bitmap);
    if (!face.isNull()) {
        button->setIcon(TolvarIcon(state.bitmap));
        button->setIconSize(face.size());
    }
    if (id == kZoomButton) zoomFace_ = state.bitmap;
    connect(button, &QToolButton::clicked, this, [this, id] { Clicked(id); });
    buttons_[id] = button;
    return button;
}

QToolButton* SideAreaWidget::ButtonFor(int id) {
    EnsureBuilt();
    auto it = buttons_.find(id);
    return it == buttons_.end() ? nullptr : it->second;
}

void SideAreaWidget::Clicked(int id) {
    // The form pane's entry being typed is stored before another pane takes its place.
    if (shown_ == kForm && id != kZoomButton && !formPane_->CommitEdit()) return;
    view_.SideCommand(id);
    AfterAction();
}

void SideAreaWidget::EntryChosen(int entry) {
    if (entry < 0) return;
    view_.OpenHistoryEntry(entry);
    AfterAction();
}

void SideAreaWidget::AfterAction() {
    if (inAction_) return;
    inAction_ = true;
    if (afterAction_) afterAction_();
    else Refresh();
    inAction_ = false;
}

void SideAreaWidget::Refresh() {
    EnsureBuilt();
    ApplyFontSize();
    const int pane = view_.SidePane();
    const int previous = shown_;
    shown_ = pane;
    for (const tolvar::SideAreaButton& state : tolvar::SideAreaButtons()) {
        QToolButton* button = ButtonFor(state.id);
        if (state.pane != 0) {
            button->setEnabled(view_.SidePaneEnabled(state.pane));
            button->setChecked(state.pane == pane);
        }
    }
    const bool steps = tolvar::CSideArea::StepButtonsShown(pane);
    const tolvar::HelpTopicTrail* trail = view_.Side().Trail(pane);
    ButtonFor(kPreviousButton)->setVisible(steps);
    ButtonFor(kNextButton)->setVisible(steps);
    ButtonFor(kPreviousButton)->setEnabled(trail && trail->CanGoBack());
    ButtonFor(kNextButton)->setEnabled(trail && trail->CanGoForward());
    if (const std::string face = view_.Side().ZoomBitmap(); face != zoomFace_) {
        zoomFace_ = face;
        const QIcon picture = TolvarIcon(QString::fromStdString(face));
        if (!picture.isNull()) ButtonFor(kZoomButton)->setIcon(picture);
    }

    switch (pane) {
        case kForm:
            ShowForm();
            stack_->setCurrentWidget(formPane_);
            break;
        case kExpertHelp:
            ShowTopic(pane, help_);
            stack_->setCurrentWidget(help_);
            break;
        case kInstructions:
            ShowTopic(pane, instructions_);
            stack_->setCurrentWidget(instructions_);
            break;
        case kHistory:
            // Showing the history refills it; so does a change of its lines (a new page, a line
            // opened, a state gone) while it shows.
            FillHistory(previous != kHistory);
            stack_->setCurrentWidget(history_);
            break;
        default: break;
    }
    stack_->setVisible(pane != 0);
    caption_->setText(pane == kForm ? QtUi::ToQt(formCore_->Caption()) : PaneTitle(pane));
}

void SideAreaWidget::ApplyFontSize() {
    const int points = view_.SidePaneFontPoints();
    if (points == fontPoints_) return;
    fontPoints_ = points;
    QFont font = history_->font();
    font.setPointSize(points);
    history_->setFont(font);
    for (HtmlWindow* window : {help_, instructions_}) window->Page().SetBaseFontPoints(points);
}

void SideAreaWidget::ShowForm() {
    tolvar::FormCopy* copy = view_.FormPaneCopy();
    if (copy == nullptr) {
        if (formCore_->Copy() != nullptr) formCore_->Clear();
    } else {
        const tolvar::FormPosition& at = view_.CurrentFormPosition();
        const std::optional<tolvar::FormPosition> shown = formCore_->Position();
        if (!shown || shown->module != at.module || shown->form != at.form || shown->copy != at.copy)
            formCore_->ShowForm(at.module, at.form, at.copy);
    }
    // Live: the page's entries show on the form at once.
    formPane_->Refresh();
}

void SideAreaWidget::ShowTopic(int pane, HtmlWindow* window) {
    const std::string address = view_.PaneTopic(pane);
    std::string& shown = topicShown_[pane];
    if (address == shown && !address.empty()) return;
    shown = address;
    if (address.empty()) window->Page().ShowText("<p>There is no help for this page.</p>");
    else view_.ShowInPane(window->Page(), address);
}

void SideAreaWidget::FillHistory(bool showing) {
    std::vector<tolvar::HistoryLine> lines = view_.HistoryLines();
    const int position = view_.Engine().Navigation().Position();
    auto same = [](const tolvar::HistoryLine& a, const tolvar::HistoryLine& b) {
        return a.index == b.index && a.caption == b.caption;
    };
    if (!showing && position == historyPosition_ &&
        std::equal(lines.begin(), lines.end(), historyLines_.begin(), historyLines_.end(), same))
        return;
    historyLines_ = std::move(lines);
    historyPosition_ = position;
    history_->clear();
    QListWidgetItem* current = nullptr;
    for (const tolvar::HistoryLine& line : historyLines_) {
        auto* item = new QListWidgetItem(QtUi::ToQt(line.caption), history_);
        item->setData(Qt::UserRole, line.index);
        item->setToolTip(item->text());
        if (line.index == position) current = item;
    }
    if (current) history_->setCurrentItem(current);
    const int count = history_->count();
    if (count > 0)
        history_->scrollToItem(history_->item(tolvar::HistoryTopLine(count)), QAbstractItemView::PositionAtTop);
}
