#pragma once
// What goes to paper. A PrintSource draws its pages, one after another, into a PrintDevice
// (platform/Canvas.h): a printer, a PDF file, or the pages of the print preview. The preview
// asks for the pages again whenever it redraws, so Print must give the same pages every time.
//
// To print one HTML page laid out by our own HTML engine (a report, a help topic, an interview
// page), wrap the window's page in an HtmlPagePrintSource and hand it to the Qt side:
//
//     tolvar::HtmlPagePrintSource source(htmlWindow->Page(), header, "Tax Summary");
//     PrintSourceWithDialog(this, source, ui);     // qt/PrintRunner.h: printer dialog, then print
//     PreviewPrintSource(this, source, ui);        // the print preview window
//     PrintSourceToPdf("/tmp/out.pdf", source);    // straight to a PDF file
//
// A page that exists only as text (not shown in any window) prints through HtmlTextPrintSource.
// Several sources print as one document through PrintSourceList.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "html/HTMLWnd.h"
#include "platform/Canvas.h"

namespace tolvar {

class ImageSource;

class PrintSource {
public:
    virtual ~PrintSource() = default;
    // The document's name in the printer queue, and the preview window's title.
    virtual std::string DocumentName() const = 0;
    // Draws every page: each begins with device.BeginPage and ends with device.EndPage. The
    // document is not finished here (PrintToDevice does that), so sources can follow one
    // another on one device. Answers the pages drawn, or -1 when the device failed.
    virtual int PrintPages(PrintDevice& device) = 0;
};

// Prints the source and finishes the document. Answers the pages printed; 0 when nothing was
// printed or the device failed.
int PrintToDevice(PrintSource& source, PrintDevice& device);

// A page shown in an HTML window, laid out again at the paper's width, broken into pages
// between lines and table rows, with the names and date and time at the top and the page number
// at the bottom of every page. The window must outlive the source.
class HtmlPagePrintSource final : public PrintSource {
public:
    HtmlPagePrintSource(const CHTMLWnd& page, CHTMLPrintHeader header, std::string documentName = {});
    std::string DocumentName() const override;
    int PrintPages(PrintDevice& device) override;

private:
    const CHTMLWnd& page_;
    CHTMLPrintHeader header_;
    std::string documentName_;
};

// An HTML page given as text (or a file), laid out by the source's own HTML window.
class HtmlTextPrintSource final : public PrintSource {
public:
    // images: where the page's pictures come from (may be null: pictures are left out).
    HtmlTextPrintSource(ImageSource* images, CHTMLPrintHeader header, std::string documentName = {});
    // False when the page cannot be parsed or read; the source then prints nothing.
    bool SetText(std::string_view html);
    bool SetFile(const std::string& path);
    bool SetBookPage(const std::string& bookFile, std::string_view page);
    // A page as the tools name it: a file, "string:" and HTML, "BOOK/PAGE" or "topic:BOOK/TOPIC"
    // of the program folder's help books; error says why it cannot be had.
    bool SetPageSource(const std::string& source, const std::filesystem::path& programDir, std::string& error);
    CHTMLWnd& Window() { return window_; }

    std::string DocumentName() const override;
    int PrintPages(PrintDevice& device) override;

private:
    CHTMLWnd window_;
    CHTMLPrintHeader header_;
    std::string documentName_;
    bool loaded_ = false;
};

// Sources printed one after another as one document.
class PrintSourceList final : public PrintSource {
public:
    explicit PrintSourceList(std::string documentName) : documentName_(std::move(documentName)) {}
    void Add(std::unique_ptr<PrintSource> source) { sources_.push_back(std::move(source)); }
    bool Empty() const { return sources_.empty(); }
    std::string DocumentName() const override { return documentName_; }
    int PrintPages(PrintDevice& device) override;

private:
    std::string documentName_;
    std::vector<std::unique_ptr<PrintSource>> sources_;
};

}  // namespace tolvar
