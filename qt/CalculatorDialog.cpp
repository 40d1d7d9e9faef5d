#include "CalculatorDialog.h"

#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QValidator>
#include <QVBoxLayout>

#include "Bitmaps.h"
#include "QtUi.h"

namespace {

// Takes the characters the core's entry rule takes, up to the field's length.
class FieldValidator final : public QValidator {
public:
    FieldValidator(tolvar::CCalculatorDlg::FieldId field, QObject* parent) : QValidator(parent), field_(field) {}
    State validate(QString& input, int&) const override {
        const std::string text = QtUi::FromQt(input);
        for (char c : text)
            if (!tolvar::CCalculatorDlg::Accepts(field_, c)) return Invalid;
        return Acceptable;
    }

private:
    tolvar::CCalculatorDlg::FieldId field_;
};

}  // namespace

CalculatorDialog::CalculatorDialog(tolvar::CCalculatorDlg& core, std::function<void(const tolvar::CalcEntry&)> schedule,
                                   QWidget* parent)
    : QDialog(parent), core_(core), scheduleFn_(std::move(schedule)) {
    const tolvar::CCalculatorDlg::Labels labels = tolvar::CCalculatorDlg::LabelsOf(core.Mode());
    const bool savings = core.Mode() == tolvar::CalcMode::Savings;
    setObjectName(savings ? "SavingsCalculator" : "LoanCalculator");
    setWindowTitle(QtUi::ToQt(labels.title));

    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addLayout(form);

    description_ = new QComboBox(this);
    description_->setObjectName("Description");
    description_->setEditable(true);
    description_->setInsertPolicy(QComboBox::NoInsert);
    description_->lineEdit()->setMaxLength(tolvar::CCalculatorDlg::MaxLength(FieldId::Description));
    description_->setMinimumWidth(260);
    form->addRow(QtUi::ToQt(labels.description), description_);
    edits_[FieldId::Description] = description_->lineEdit();

    auto addEdit = [&](FieldId field, const std::string& label, const char* name) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(name);
        edit->setMaxLength(tolvar::CCalculatorDlg::MaxLength(field));
        edit->setValidator(new FieldValidator(field, edit));
        if (field != FieldId::Date) edit->setAlignment(Qt::AlignRight);
        else edit->setPlaceholderText("mm/dd/yyyy");
        form->addRow(QtUi::ToQt(label), edit);
        edits_[field] = edit;
        return edit;
    };
    if (savings) addEdit(FieldId::Balance, labels.balance, "Balance");
    addEdit(FieldId::Amount, labels.amount, "Amount");
    addEdit(FieldId::Rate, labels.rate, "Rate");
    period_ = new QComboBox(this);
    period_->setObjectName("Period");
    for (const std::string& text : tolvar::CalcPeriodLabels(core.Mode())) period_->addItem(QtUi::ToQt(text));
    form->addRow(QtUi::ToQt(labels.period), period_);
    frequency_ = new QComboBox(this);
    frequency_->setObjectName("Frequency");
    frequency_->addItems({"Monthly", "Annually"});
    form->addRow(QtUi::ToQt(labels.frequency), frequency_);
    addEdit(FieldId::Date, labels.date, "FirstDate");
    result_ = new QLineEdit(this);
    result_->setObjectName("Result");
    result_->setReadOnly(true);
    result_->setAlignment(Qt::AlignRight);
    result_->setFocusPolicy(Qt::ClickFocus);
    QFont bold = result_->font();
    bold.setBold(true);
    result_->setFont(bold);
    form->addRow(QtUi::ToQt(labels.result), result_);

    auto* buttons = new QHBoxLayout;
    schedule_ = new QPushButton("Display &Schedule", this);
    save_ = new QPushButton("Sa&ve", this);
    clear_ = new QPushButton("C&lear", this);
    close_ = new QPushButton("Close", this);
    for (QPushButton* button : {schedule_, save_, clear_, close_}) {
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);

    for (auto& [field, edit] : edits_) {
        edit->installEventFilter(this);
        const FieldId id = field;
        connect(edit, &QLineEdit::textEdited, this, [this, id](const QString& text) {
            core_.SetText(id, QtUi::FromQt(text));
            result_->setText(QtUi::ToQt(core_.ResultText()));
        });
    }
    connect(description_, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        core_.ChooseEntry(index);
        ShowCore();
    });
    connect(period_, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int index) {
        if (showing_) return;
        core_.SetPeriod(index);
        result_->setText(QtUi::ToQt(core_.ResultText()));
    });
    connect(frequency_, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int index) {
        if (showing_) return;
        core_.SetFrequency(index);
        result_->setText(QtUi::ToQt(core_.ResultText()));
    });
    connect(schedule_, &QPushButton::clicked, this, [this] {
        if (!CheckAll()) return;
        if (scheduleFn_) scheduleFn_(core_.CurrentEntry());
    });
    connect(save_, &QPushButton::clicked, this, [this] {
        if (!CheckAll()) return;
        if (core_.Save()) {
            FillDescriptions();
            ShowCore();
        } else {
            description_->setFocus(Qt::OtherFocusReason);
        }
    });
    connect(clear_, &QPushButton::clicked, this, [this] {
        core_.Clear();
        ShowCore();
        description_->setFocus(Qt::OtherFocusReason);
    });
    connect(close_, &QPushButton::clicked, this, &QDialog::accept);

    FillDescriptions();
    core_.Clear();
    ShowCore();
}

QLineEdit* CalculatorDialog::Edit(FieldId field) const {
    auto it = edits_.find(field);
    return it == edits_.end() ? nullptr : it->second;
}

void CalculatorDialog::FillDescriptions() {
    showing_ = true;
    description_->clear();
    for (const tolvar::CalcEntry& entry : core_.Entries()) description_->addItem(QtUi::ToQt(entry.description));
    showing_ = false;
}

void CalculatorDialog::ShowCore() {
    showing_ = true;
    description_->setCurrentIndex(core_.SelectedEntry());
    for (auto& [field, edit] : edits_) {
        edit->setText(QtUi::ToQt(core_.Text(field)));
        edit->setModified(false);
    }
    period_->setCurrentIndex(core_.Period());
    frequency_->setCurrentIndex(core_.Frequency());
    result_->setText(QtUi::ToQt(core_.ResultText()));
    showing_ = false;
}

bool CalculatorDialog::CheckField(FieldId field) {
    QLineEdit* edit = Edit(field);
    if (!edit || !edit->isModified() || checking_) return true;
    checking_ = true;
    core_.SetText(field, QtUi::FromQt(edit->text()));
    const bool accepted = core_.LeaveField(field);
    checking_ = false;
    if (!accepted) {
        QTimer::singleShot(0, edit, [edit] {
            edit->setFocus(Qt::OtherFocusReason);
            edit->selectAll();
        });
        return false;
    }
    edit->setText(QtUi::ToQt(core_.Text(field)));
    edit->setModified(false);
    result_->setText(QtUi::ToQt(core_.ResultText()));
    return true;
}

bool CalculatorDialog::CheckAll() {
    for (auto& [field, edit] : edits_)
        if (!CheckField(field)) return false;
    return true;
}

bool CalculatorDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut && !checking_) {
        for (auto& [field, edit] : edits_)
            if (edit == watched) {
                CheckField(field);
                break;
            }
    }
    return QDialog::eventFilter(watched, event);
}
