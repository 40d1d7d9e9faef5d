/*
 * Turns a link target from a page into an action. HandleLink tests prefixes in a fixed order,
 * without regard to case, and hands the rest of the target to a helper or to the host, shell or
 * window held in Services. Book links go through ShowPage, which uppercases the target and splits
 * it into a book and a page. "file:" targets go through PathFromFileUrl and ResolvePathNoCase.
 * Publications are searched for on each mount point until one is found or the user gives up. Every
 * branch answers a LinkKind whether or not it acted, and any std::exception thrown on the way
 * turns into kLinkNone.
 */
#include "html/LinkHandler.h"

#include <exception>

#include "engine/FormMgr.h"
#include "help/HelpBook.h"
#include "html/HTMLAttributes.h"
#include "html/HTMLWnd.h"
#include "platform/Settings.h"
#include "platform/Shell.h"
#include "platform/Text.h"
#include "platform/Ui.h"

namespace tolvar {

namespace fs = std::filesystem;

namespace {

// The test ignores case, so "HTTP:" and "http:" take the same branch in HandleLink.
bool HasPrefix(const std::string& text, std::string_view prefix) { return StartsWithNoCase1252(text, prefix); }

// Gives the value of one hex digit, or -1 when c is not one; PathFromFileUrl decodes a %XX only
// when both digits give 0 or more.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Keeps the wait cursor up while a page loads, when there is a Ui to show it.
class MaybeWait {
public:
    // The cursor is begun here once and ended once in the destructor, so it comes down on every
    // return and on an exception; copying is deleted so it can never end twice.
    explicit MaybeWait(Ui* ui) : ui_(ui) {
        if (ui_) ui_->BeginWaitCursor();
    }
    ~MaybeWait() {
        if (ui_) ui_->EndWaitCursor();
    }
    MaybeWait(const MaybeWait&) = delete;
    MaybeWait& operator=(const MaybeWait&) = delete;

private:
    Ui* ui_;
};

}  // namespace

CLinkHandler::CLinkHandler(Services services) : services_(std::move(services)) {
    // With this default in place, OpenPublication can always call mountPoints without testing it
    // first.
    if (!services_.mountPoints) services_.mountPoints = [] { return ListMountPoints(); };
}

std::string CLinkHandler::PathFromFileUrl(const std::string& text) {
    std::string path = text;
    if (HasPrefix(path, "file://")) {
        path = path.substr(7);
        // "file://host/path": the host part goes; "file:///path" keeps its root.
        if (!path.empty() && path[0] != '/') {
            size_t slash = path.find('/');
            bool drive = path.size() >= 2 && (path[1] == '|' || path[1] == ':');
            if (!drive) path = slash == std::string::npos ? std::string() : path.substr(slash);
        }
    } else if (HasPrefix(path, "file:")) {
        path = path.substr(5);
    }
    std::string out;
    // A %XX is decoded only when two hex digits follow it: "a%20b" gives "a b", while "100%" stays
    // as it is. Decoded bytes are not looked at again, so "%7C" gives "|" and not ":".
    for (size_t i = 0; i < path.size(); ++i) {
        if (path[i] == '%' && i + 2 < path.size() && HexValue(path[i + 1]) >= 0 && HexValue(path[i + 2]) >= 0) {
            out += static_cast<char>(HexValue(path[i + 1]) * 16 + HexValue(path[i + 2]));
            i += 2;
        } else if (path[i] == '|') {
            out += ':';
        } else {
            out += path[i];
        }
    }
    return out;
}

bool CLinkHandler::SplitBookPath(const std::string& text, std::string& book, std::string& rest) {
    // The first '/' wins even when a '\' comes before it: "A\B/C" splits into "A\B" and "C".
    size_t at = text.find('/');
    if (at == std::string::npos) at = text.find('\\');
    if (at == std::string::npos) return false;
    book = text.substr(0, at);
    rest = text.substr(at + 1);
    return true;
}

// A window passed in wins; otherwise the host's help viewer is used, and the result is null when
// there is no host.
CHTMLWnd* CLinkHandler::Window(CHTMLWnd* window) {
    if (window) return window;
    return services_.host ? services_.host->HelpViewerWindow() : nullptr;
}

int CLinkHandler::HandleLink(const std::string& target, CHTMLWnd* window) {
    try {
        // When both a host and a shell are set, only the host opens the address.
        if (HasPrefix(target, "http:") || HasPrefix(target, "https:")) {
            if (services_.host) services_.host->OpenWebAddress(target);
            else if (services_.shell) services_.shell->OpenUrl(target);
            return kLinkWeb;
        }
        if (HasPrefix(target, "mailto:")) {
            if (services_.shell) services_.shell->OpenUrl(target);
            return kLinkMail;
        }
        if (HasPrefix(target, "irspub:")) {
            OpenPublication(target.substr(7));
            return kLinkPublication;
        }
        if (HasPrefix(target, "taxform:")) {
            OpenTaxForm(target.substr(8));
            return kLinkTaxForm;
        }
        if (HasPrefix(target, "topic:")) {
            std::string book;
            std::string topic;
            // A malformed topic link, a book that will not open and an unknown topic all answer
            // kLinkPage without showing anything.
            if (!SplitBookPath(target.substr(6), book, topic)) return kLinkPage;
            CHelpBook file;
            if (!file.Open(CHelpBook::BookPath(services_.programDir, book).string())) return kLinkPage;
            std::optional<std::string> page = file.FindTopic(topic);
            if (!page) return kLinkPage;
            // The page found goes back through ShowPage as "BOOK/PAGE", so it is uppercased and
            // shown like any plain book link.
            ShowPage(book + "/" + *page, window);
            return kLinkPage;
        }
        if (HasPrefix(target, "update:")) {
            if (services_.host) services_.host->StartUpdate(target);
            return kLinkWeb;
        }
        if (HasPrefix(target, "file:")) {
            CHTMLWnd* w = Window(window);
            if (!w) return kLinkPage;
            fs::path path = PathFromFileUrl(target);
            if (path.is_relative()) {
                // Beside the page on show, else in the program folder.
                fs::path base = w->PageFile().empty() ? services_.programDir : fs::path(w->PageFile()).parent_path();
                path = base / path;
            }
            MaybeWait wait(services_.ui);
            w->ShowFile(ResolvePathNoCase(path).string());
            return kLinkPage;
        }
        if (HasPrefix(target, "string:")) {
            if (CHTMLWnd* w = Window(window)) {
                MaybeWait wait(services_.ui);
                w->ShowText(std::string_view(target).substr(7));
            }
            return kLinkPage;
        }
        // This test comes after every scheme test. An empty target falls through to ShowPage,
        // where its empty page means nothing is shown.
        if (!target.empty() && target[0] == '#') {
            if (CHTMLWnd* w = Window(window)) w->GoToAnchor(std::string_view(target).substr(1));
            return kLinkPage;
        }
        ShowPage(target, window);
        return kLinkPage;
    } catch (const std::exception&) {
        // Out of memory or a file system error half-way: the link simply does nothing.
        return kLinkNone;
    }
}

// For example, "tax/Intro.htm" becomes "TAX/INTRO.HTM", which is page "INTRO.HTM" of book "TAX"
// under programDir. "Intro.htm" has no separator, so it is a page of the window's current book.
// "/x" has an empty book and does nothing.
int CLinkHandler::ShowPage(const std::string& target, CHTMLWnd* window) {
    std::string upper = ToUpper1252(target);
    std::string book;
    std::string page;
    std::string bookFile;
    if (SplitBookPath(upper, book, page)) {
        if (book.empty()) return kLinkPage;
        bookFile = CHelpBook::BookPath(services_.programDir, book).string();
    } else {
        CHTMLWnd* w = Window(window);
        if (!w) return kLinkPage;
        bookFile = w->BookFile();
        page = upper;
    }
    if (bookFile.empty() || page.empty()) return kLinkPage;
    CHTMLWnd* w = Window(window);
    if (!w) return kLinkPage;
    MaybeWait wait(services_.ui);
    w->ShowBookPage(bookFile, page);
    return kLinkPage;
}

// For example, "us1040,2" becomes "US1040" with copy 2, and the module is looked up by the code
// "US". There is no result when the comma is missing (copy 0), when the name is shorter than two
// characters, or when FindForm answers 0.
void CLinkHandler::OpenTaxForm(const std::string& spec) {
    if (!services_.host) return;
    std::string upper = ToUpper1252(spec);
    size_t comma = upper.find(',');
    std::string form = Trim(upper.substr(0, comma));
    int copy = comma == std::string::npos ? 0 : HtmlAtol(upper.substr(comma + 1));
    if (form.size() < 2 || copy <= 0) return;
    FormMgr* module = services_.host->ModuleForCode(form.substr(0, 2));
    if (!module) return;
    int number = module->FindForm(form);
    if (number == 0) return;
    services_.host->ShowFormCopy(*module, number, copy);
}

void CLinkHandler::OpenPublication(const std::string& fileName) {
    if (!services_.settings || !services_.shell) return;
    std::string location = services_.settings->GetString("IRS Pubs", "Location", "");
    if (location.empty()) return;
    // A publication is a file of the publications folder and nothing outside it.
    std::string name = Trim(fileName);
    if (name.empty() || name.find_first_of("/\\") != std::string::npos || name == "." || name == "..") return;
    // The location as written for a drive: its drive part goes, its separators turn.
    std::string folder = location;
    // For example, "D:\Pubs" becomes "/Pubs". With the root "/media/cd" and the name "p17.pdf",
    // the loop below builds "/media/cd/Pubs/p17.pdf".
    if (folder.size() >= 2 && folder[1] == ':') folder = folder.substr(2);
    for (char& c : folder)
        if (c == '\\') c = '/';
    std::string title = services_.host ? services_.host->ApplicationTitle() : std::string("Tolvar 2003");
    // Each pass fetches the roots again and opens the first regular file found. Without a Ui there
    // is only one pass; otherwise Retry searches again and any other answer stops.
    for (;;) {
        for (const std::string& root : services_.mountPoints()) {
            std::string full = root;
            if (!folder.empty()) {
                if (full.empty() || full.back() != '/') full += '/';
                full += folder[0] == '/' ? folder.substr(1) : folder;
            }
            if (full.empty() || full.back() != '/') full += '/';
            full += name;
            fs::path found = ResolvePathNoCase(full);
            std::error_code ec;
            // The error_code overload is used so that a path that cannot be checked counts as not
            // found and does not throw.
            if (fs::is_regular_file(found, ec)) {
                services_.shell->OpenFile(found.string());
                return;
            }
        }
        if (!services_.ui) return;
        MsgAnswer answer = services_.ui->MessageBox("Please insert CD-ROM for " + title + ".", title,
                                                    MsgButtons::RetryCancel, MsgIcon::Warning);
        if (answer != MsgAnswer::Retry) return;
    }
}

}  // namespace tolvar
