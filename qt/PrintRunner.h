#pragma once
// Sends a PrintSource (print/PrintSource.h) to paper: through the printer dialog to any printer
// the system knows (CUPS), to a PDF file, or into the print preview window, whose Print button
// prints the same pages. Every printout of the program goes through here.
//
// Printing one HTML page that an HtmlWindow shows (reports, help topics):
//
//     tolvar::HtmlPagePrintSource source(htmlWindow->Page(), header, "Help");
//     PrintSourceWithDialog(this, source, ui);   // or PreviewPrintSource(this, source, ui)
//
// where header is tolvar::CHTMLPrintHeader::From(names, settings, clock) (the names and the date
// and time at the top of each page). The printer chosen, its paper and orientation are kept for
// the rest of the run (SessionPrinter).

#include <QString>

#include <memory>

#include "print/PrintSource.h"

class QPrinter;
class QPrintPreviewDialog;
class QWidget;

namespace tolvar {
class Ui;
}

enum class PrintOutcome { Printed, Cancelled, Failed };

// The printer of this run: the last one chosen in a printer dialog, letter paper and portrait
// to begin with.
QPrinter& SessionPrinter();

// The printer dialog (titled title, or "Print" when empty), then the pages. A failure is told
// through ui.
PrintOutcome PrintSourceWithDialog(QWidget* parent, tolvar::PrintSource& source, tolvar::Ui& ui,
                                   const QString& title = {});
// The pages on the session printer without asking.
PrintOutcome PrintSourceNow(tolvar::PrintSource& source, tolvar::Ui& ui);
// The print preview window, modal; its Print button prints. Printed when the user printed from it.
PrintOutcome PreviewPrintSource(QWidget* parent, tolvar::PrintSource& source, tolvar::Ui& ui);
// The preview window, not yet shown (for tests and callers that show it themselves). The source
// and the printer must outlive it.
std::unique_ptr<QPrintPreviewDialog> MakePrintPreview(QWidget* parent, tolvar::PrintSource& source, QPrinter& printer);

// Straight into a PDF file on letter paper. Pages printed; 0 when the file could not be written.
int PrintSourceToPdf(const QString& path, tolvar::PrintSource& source);
// Into a printer already set up. Pages printed; 0 on failure.
int PrintSourceTo(QPrinter& printer, tolvar::PrintSource& source);
