#include "QtPrintDevice.h"

#include <QPageLayout>
#include <QPageSize>

#include <algorithm>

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
    const QPageLayout layout = printer_.pageLayout();
    return (wholeSheet_ ? layout.fullRectPixels(dotsPerInch_) : layout.paintRectPixels(dotsPerInch_)).width();
}

int QtPrintDevice::PageHeight() const {
    const QPageLayout layout = printer_.pageLayout();
    return (wholeSheet_ ? layout.fullRectPixels(dotsPerInch_) : layout.paintRectPixels(dotsPerInch_)).height();
}

void QtPrintDevice::SetPageUnits(int dotsPerInch, bool wholeSheet) {
    dotsPerInch_ = std::clamp(dotsPerInch, 24, 2400);
    wholeSheet_ = wholeSheet;
}

tolvar::Canvas* QtPrintDevice::BeginPage() {
    if (failed_) return nullptr;
    if (!started_) {
        if (!painter_.begin(&printer_)) {
            failed_ = true;
            return nullptr;
        }
        started_ = true;
        canvas_ = std::make_unique<QtCanvas>(&painter_);
    } else if (!printer_.newPage()) {
        failed_ = true;
        return nullptr;
    }
    // The painter's origin is the printable area's corner, in the printer's own dots.
    painter_.resetTransform();
    const int resolution = printer_.resolution();
    if (wholeSheet_) {
        const QPoint corner = printer_.pageLayout().paintRectPixels(resolution).topLeft();
        painter_.translate(-corner.x(), -corner.y());
    }
    const double scale = static_cast<double>(resolution) / dotsPerInch_;
    painter_.scale(scale, scale);
    return canvas_.get();
}

bool QtPrintDevice::EndPage() { return !failed_; }

bool QtPrintDevice::Finish() {
    if (started_) painter_.end();
    started_ = false;
    return !failed_ && printer_.printerState() != QPrinter::Error;
}
