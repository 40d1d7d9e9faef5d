#include "QtPrintDevice.h"

#include <QPageLayout>
#include <QPageSize>

QtPrintDevice::QtPrintDevice(QPrinter& printer) : printer_(printer) {}

std::unique_ptr<QPrinter> QtPrintDevice::PdfPrinter(const QString& path) {
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(path);
    printer->setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait,
                                       QMarginsF(0.5, 0.5, 0.5, 0.5), QPageLayout::Inch));
    return printer;
}

int QtPrintDevice::PageWidth() const {
    return printer_.pageLayout().paintRectPixels(96).width();
}

int QtPrintDevice::PageHeight() const {
    return printer_.pageLayout().paintRectPixels(96).height();
}

tolvar::Canvas* QtPrintDevice::BeginPage() {
    if (failed_) return nullptr;
    if (!started_) {
        if (!painter_.begin(&printer_)) {
            failed_ = true;
            return nullptr;
        }
        started_ = true;
        const double scale = printer_.resolution() / 96.0;
        painter_.scale(scale, scale);
        canvas_ = std::make_unique<QtCanvas>(&painter_);
        return canvas_.get();
    }
    if (!printer_.newPage()) {
        failed_ = true;
        return nullptr;
    }
    return canvas_.get();
}

bool QtPrintDevice::EndPage() { return !failed_; }

bool QtPrintDevice::Finish() {
    if (started_) painter_.end();
    started_ = false;
    return !failed_ && printer_.printerState() != QPrinter::Error;
}
