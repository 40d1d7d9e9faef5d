#include "SelectBrowserDialog.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "QtUi.h"

SelectBrowserDialog::SelectBrowserDialog(tolvar::CSelectBrowserDlg& model, QWidget* parent)
    : QDialog(parent), model_(model) {
    setWindowTitle(QStringLiteral("Select Browser"));
    auto* layout = new QVBoxLayout(this);
    group_ = new QButtonGroup(this);
    const auto& options = model_.Options();
    for (size_t i = 0; i < options.size(); ++i) {
        auto* button = new QRadioButton(QtUi::ToQt(options[i].text), this);
        button->setEnabled(options[i].enabled);
        group_->addButton(button, static_cast<int>(i));
        options_.push_back(button);
        layout->addWidget(button);
    }
    auto* otherRow = new QHBoxLayout;
    other_ = new QLineEdit(QtUi::ToQt(model_.OtherText()), this);
    other_->setPlaceholderText(QStringLiteral("program %URL"));
    other_->setMinimumWidth(320);
    browse_ = new QPushButton(QStringLiteral("&Browse..."), this);
    otherRow->addSpacing(20);
    otherRow->addWidget(other_);
    otherRow->addWidget(browse_);
    layout->addLayout(otherRow);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("&OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("&Cancel"));
    buttons->button(QDialogButtonBox::Help)->setText(QStringLiteral("&Help"));
    layout->addWidget(buttons);

    connect(group_, &QButtonGroup::idClicked, this, [this](int id) {
        model_.Check(id);
        Refresh();
    });
    connect(other_, &QLineEdit::textEdited, this, [this](const QString& text) { model_.SetOtherText(QtUi::FromQt(text)); });
    connect(browse_, &QPushButton::clicked, this, &SelectBrowserDialog::Browse);
    connect(buttons, &QDialogButtonBox::accepted, this, &SelectBrowserDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &SelectBrowserDialog::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this, [this] {
        QMessageBox::information(this, windowTitle(),
                                 QStringLiteral("Choose the web browser in which Tolvar 2003 opens web pages.\n\n"
                                                "System Default uses the browser your desktop opens links with. "
                                                "For Other, type the browser's command line; %URL stands for the "
                                                "address of the page."));
    });
    Refresh();
}

void SelectBrowserDialog::Refresh() {
    options_[static_cast<size_t>(model_.Checked())]->setChecked(true);
    other_->setEnabled(model_.OtherEnabled());
    browse_->setEnabled(model_.OtherEnabled());
}

void SelectBrowserDialog::Browse() {
    const QString start = QtUi::PathToQt(model_.BrowseStartDir());
    const QString chosen = QFileDialog::getOpenFileName(this, QStringLiteral("Browse"), start,
                                                        QStringLiteral("Programs (*)"));
    if (chosen.isEmpty()) return;
    model_.Browsed(QtUi::PathFromQt(chosen));
    other_->setText(QtUi::ToQt(model_.OtherText()));
}

void SelectBrowserDialog::accept() {
    model_.SetOtherText(QtUi::FromQt(other_->text()));
    model_.OnOK();
    QDialog::accept();
}

bool QtBrowserDialog::Run(tolvar::CSelectBrowserDlg& dialog) {
    SelectBrowserDialog window(dialog, QApplication::activeWindow());
    return window.exec() == QDialog::Accepted;
}
