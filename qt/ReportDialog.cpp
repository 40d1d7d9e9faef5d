#include "ReportDialog.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "HtmlWindow.h"
#include "QtUi.h"

ReportDialog::ReportDialog(const tolvar::ReportPage& page, std::function<void(const tolvar::ReportPage&)> print,
                           QWidget* parent)
    : QDialog(parent), page_(page) {
    setObjectName("ReportDialog");
    setWindowTitle(QtUi::ToQt(page.title));
    auto* layout = new QVBoxLayout(this);
    window_ = new HtmlWindow(this);
    window_->setObjectName("ReportDialogPage");
    layout->addWidget(window_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    print_ = new QPushButton("&Print", this);
    close_ = new QPushButton("&Close", this);
    close_->setDefault(true);
    buttons->addWidget(print_);
    buttons->addWidget(close_);
    layout->addLayout(buttons);
    connect(print_, &QPushButton::clicked, this, [this, print] {
        if (print) print(page_);
    });
    connect(close_, &QPushButton::clicked, this, &QDialog::accept);
    // Most of the screen, as a page to read.
    const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    const QSize area = screen ? screen->availableGeometry().size() : QSize(1024, 768);
    resize(std::min(760, area.width() - 40), std::min(620, area.height() - 60));
    window_->Page().ShowText(page.html);
}
