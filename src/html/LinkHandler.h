#pragma once
// The link handler: one function that takes a link target from a page, decides by its scheme
// what it means and acts on it. The interview view, the help viewer, reports and calculators
// route every link through it.
//
//   prefix (any case)   kind  action
//   "http:", "https:"   2     the application's web-link opener gets the whole target
//   "mailto:"           3     the desktop opens the whole target
//   "irspub:"           4     a publication file on mounted media, opened by the desktop
//   "taxform:"          5     FORM,COPY opened in the forms view
//   "topic:"            1     BOOK/TOPIC looked up in the book's topic index, then shown
//   "update:"           2     the program update starts
//   "file:"             1     a page from disk, in the window (else the help viewer)
//   "string:"           1     literal HTML, in the window (else the help viewer)
//   "#"                 1     an anchor of the window's page
//   anything else       1     BOOK/PAGE of a help book, or a page of the window's book
//
// Nothing a page says runs a program: web and mail addresses and files go to the desktop's
// handler as one argument each, and the update is started by the application.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace tolvar {

class CHTMLWnd;
class FormMgr;
class Settings;
class Shell;
class Ui;

enum LinkKind : int { kLinkNone = 0, kLinkPage = 1, kLinkWeb = 2, kLinkMail = 3, kLinkPublication = 4, kLinkTaxForm = 5 };

// The application's side of the link handler.
class LinkHost {
public:
    // The web-link opener of the application (the user's browser choice).
    virtual void OpenWebAddress(const std::string& url) = 0;
    // Starts the program update; target is the whole "update:" link.
    virtual void StartUpdate(const std::string& target) = 0;
    // The help viewer's page window, created and shown when needed; null when there is none.
    virtual CHTMLWnd* HelpViewerWindow() = 0;
    // The module of a two-letter code ("US" the federal module, else a loaded state); null
    // when that module is not loaded.
    virtual FormMgr* ModuleForCode(const std::string& code) = 0;
    // The forms view shows that copy (1 for the first) of that form of that module.
    virtual void ShowFormCopy(FormMgr& module, int form, int copy) = 0;
    virtual std::string ApplicationTitle() { return "Tolvar 2003"; }

protected:
    ~LinkHost() = default;
};

class CLinkHandler {
public:
    struct Services {
        std::filesystem::path programDir;  // where the help books are
        const Settings* settings = nullptr;
        Ui* ui = nullptr;
        Shell* shell = nullptr;
        LinkHost* host = nullptr;
        // The roots to search for publications; by default the machine's mount points.
        std::function<std::vector<std::string>()> mountPoints;
    };

    explicit CLinkHandler(Services services);

    // Acts on the target in the window (none: the help viewer where a page is wanted) and
    // answers the kind of link it was, whether or not anything could be done.
    int HandleLink(const std::string& target, CHTMLWnd* window);

    // A "file:" address in URL form as a path: "file://" (and a host part) removed, %XX
    // decoded, "|" read as ":"; other text as it is.
    static std::string PathFromFileUrl(const std::string& text);
    // Splits "BOOK/REST" at the first "/", else the first "\"; false without either.
    static bool SplitBookPath(const std::string& text, std::string& book, std::string& rest);

private:
    int ShowPage(const std::string& target, CHTMLWnd* window);
    void OpenPublication(const std::string& fileName);
    void OpenTaxForm(const std::string& spec);
    CHTMLWnd* Window(CHTMLWnd* window);

    Services services_;
};

}  // namespace tolvar
