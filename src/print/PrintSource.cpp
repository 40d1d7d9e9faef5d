#include "print/PrintSource.h"

#include <exception>

#include "platform/ImageSource.h"

namespace tolvar {

namespace {

// Passes pages through to the real device but keeps the document open, so that a source that
// finishes its own document can share the device with others; it also remembers a failure.
class OpenDocumentDevice final : public PrintDevice {
public:
    explicit OpenDocumentDevice(PrintDevice& device) : device_(device) {}
    int PageWidth() const override { return device_.PageWidth(); }
    int PageHeight() const override { return device_.PageHeight(); }
    Canvas* BeginPage() override {
        Canvas* canvas = device_.BeginPage();
        if (!canvas) failed_ = true;
        return canvas;
    }
    bool EndPage() override {
        if (!device_.EndPage()) failed_ = true;
        return !failed_;
    }
    bool Finish() override { return !failed_; }
    bool Failed() const { return failed_; }

private:
    PrintDevice& device_;
    bool failed_ = false;
};

int PrintWindowPages(const CHTMLWnd& window, const CHTMLPrintHeader& header, PrintDevice& device) {
    OpenDocumentDevice open(device);
    int pages = window.PrintPage(open, header);
    if (open.Failed()) return -1;
    return pages;
}

}  // namespace

int PrintToDevice(PrintSource& source, PrintDevice& device) {
    int pages = 0;
    try {
        pages = source.PrintPages(device);
    } catch (const std::exception&) {
        pages = -1;
    }
    bool finished = device.Finish();
    if (pages <= 0 || !finished) return 0;
    return pages;
}

// ---- an HTML window's page

HtmlPagePrintSource::HtmlPagePrintSource(const CHTMLWnd& page, CHTMLPrintHeader header, std::string documentName)
    : page_(page), header_(std::move(header)), documentName_(std::move(documentName)) {}

std::string HtmlPagePrintSource::DocumentName() const {
    if (!documentName_.empty()) return documentName_;
    if (!page_.PageTitle().empty()) return page_.PageTitle();
    return "Tolvar 2003";
}

int HtmlPagePrintSource::PrintPages(PrintDevice& device) { return PrintWindowPages(page_, header_, device); }

// ---- an HTML text

HtmlTextPrintSource::HtmlTextPrintSource(ImageSource* images, CHTMLPrintHeader header, std::string documentName)
    : header_(std::move(header)), documentName_(std::move(documentName)) {
    window_.SetImageSource(images);
}

bool HtmlTextPrintSource::SetText(std::string_view html) { return loaded_ = window_.ShowText(html); }

bool HtmlTextPrintSource::SetFile(const std::string& path) { return loaded_ = window_.ShowFile(path); }

bool HtmlTextPrintSource::SetBookPage(const std::string& bookFile, std::string_view page) {
    return loaded_ = window_.ShowBookPage(bookFile, page);
}

bool HtmlTextPrintSource::SetPageSource(const std::string& source, const std::filesystem::path& programDir,
                                        std::string& error) {
    return loaded_ = ShowPageSource(window_, source, programDir, error);
}

std::string HtmlTextPrintSource::DocumentName() const {
    if (!documentName_.empty()) return documentName_;
    if (!window_.PageTitle().empty()) return window_.PageTitle();
    return "Tolvar 2003";
}

int HtmlTextPrintSource::PrintPages(PrintDevice& device) {
    if (!loaded_) return 0;
    return PrintWindowPages(window_, header_, device);
}

// ---- several sources

int PrintSourceList::PrintPages(PrintDevice& device) {
    int pages = 0;
    for (const auto& source : sources_) {
        int printed = source->PrintPages(device);
        if (printed < 0) return -1;
        pages += printed;
    }
    return pages;
}

}  // namespace tolvar
