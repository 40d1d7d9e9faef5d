#include "app/HelpDesk.h"

#include <exception>

#include "help/HelpBook.h"
#include "html/HTMLWnd.h"
#include "platform/DebugTrace.h"
#include "platform/Text.h"

namespace tolvar {

namespace {

bool HasScheme(const std::string& target) {
    const size_t colon = target.find(':');
    if (colon == std::string::npos || colon < 2) return false;  // "C:" is a drive, not a scheme
    const size_t slash = target.find_first_of("/\\");
    return slash == std::string::npos || colon < slash;
}

}  // namespace

CHelpDesk::CHelpDesk(AppPaths paths, Ui& ui, const Settings& settings)
    : paths_(std::move(paths)), ui_(ui), settings_(settings) {
    SetLinks(nullptr, nullptr);
}

CHelpDesk::~CHelpDesk() = default;

void CHelpDesk::SetLinks(Shell* shell, LinkHost* host) {
    shell_ = shell;
    host_ = host;
    CLinkHandler::Services services;
    services.programDir = paths_.ProgramDir();
    services.settings = &settings_;
    services.ui = &ui_;
    services.shell = shell;
    services.host = host;
    links_ = std::make_unique<CLinkHandler>(std::move(services));
}

void CHelpDesk::SetInstructions(const std::string& book, std::string topic) {
    instructionsBook_ = InstructionsBookName(book);
    instructionsTopic_ = std::move(topic);
}

HelpViewerWindow* CHelpDesk::Viewer() { return makeViewer_ ? makeViewer_() : nullptr; }

void CHelpDesk::Refresh() {
    if (refresh_) refresh_(*this);
}

bool CHelpDesk::ProgramHelp() {
    Refresh();
    return OpenBookAtTopic(kProgramHelpBook, programTopic_);
}

bool CHelpDesk::FormInstructions() {
    Refresh();
    return OpenBookAtTopic(instructionsBook_.empty() ? std::string(kFederalInstructionsBook) : instructionsBook_,
                           instructionsTopic_);
}

bool CHelpDesk::TaxGuide() { return OpenBookAtTopic(kTaxGuideBook, taxGuideTopic_); }

bool CHelpDesk::ExpertHelp() {
    Refresh();
    return Show(expertAddress_.empty() ? std::string("topic:") + kExpertHelpBook + "/default" : expertAddress_,
                kExpertHelpBook, true);
}

bool CHelpDesk::TechnicalSupport() { return OpenBookAtTopic(kProgramHelpBook, kContactUsTopic); }

void CHelpDesk::Search(const std::string& book) {
    std::string which = book;
    if (which.empty()) which = book_.empty() || !BookHasIndex(book_) ? std::string(kProgramHelpBook) : book_;
    if (HelpViewerWindow* viewer = Viewer()) viewer->ShowSearch(which);
}

bool CHelpDesk::OpenBookAtTopic(const std::string& book, const std::string& topic) {
    try {
        CHelpBook file;
        if (!file.Open(CHelpBook::BookPath(paths_.ProgramDir(), book).string())) return false;
        const std::optional<std::string> page = file.FindTopic(topic);
        if (!page) return false;
        return Show(SearchResultAddress(book, *page), book, true);
    } catch (const std::exception& e) {
        DebugTrace(std::string("help: ") + e.what());
        return false;
    }
}

bool CHelpDesk::Open(const std::string& address) { return Show(address, {}, true); }

bool CHelpDesk::OpenSearchResult(const std::string& book, const std::string& page) {
    return Show(SearchResultAddress(book, page), book, true);
}

std::string CHelpDesk::Absolute(const std::string& target) const {
    if (target.empty() || target[0] == '#' || HasScheme(target)) return target;
    if (target.find_first_of("/\\") != std::string::npos || book_.empty()) return target;
    return book_ + "/" + target;
}

bool CHelpDesk::Show(const std::string& address, const std::string& bookHint, bool record) {
    HelpViewerWindow* viewer = Viewer();
    if (!viewer || address.empty()) return false;
    // A book page that is not there would empty the viewer: it stays as it was instead.
    if (std::string bookName, pageName; !HasScheme(address) && CLinkHandler::SplitBookPath(address, bookName, pageName)) {
        CHelpBook file;
        std::string html;
        pageName = pageName.substr(0, pageName.find('#'));
        for (size_t at = pageName.find("%20"); at != std::string::npos; at = pageName.find("%20", at + 1))
            pageName.replace(at, 3, " ");
        if (!file.Open(CHelpBook::BookPath(paths_.ProgramDir(), bookName).string()) || !file.ReadPage(pageName, html))
            return false;
    }
    CHTMLWnd& page = viewer->Page();
    const int before = page.PageGeneration();
    const std::string bookFileBefore = page.BookFile();
    links_->HandleLink(address, &page);
    if (page.PageGeneration() == before) return false;  // nothing was shown: the viewer stays
    // The book on show: the one the page came from, else (a generated page) the one named.
    std::string book = bookHint;
    std::string bookPart;
    std::string rest;
    if (StartsWithNoCase1252(address, "topic:") && CLinkHandler::SplitBookPath(address.substr(6), bookPart, rest))
        book = bookPart;
    else if (!HasScheme(address) && CLinkHandler::SplitBookPath(address, bookPart, rest))
        book = bookPart;
    else if (book.empty() && !page.BookFile().empty() && !StartsWithNoCase1252(address, "string:") &&
             !StartsWithNoCase1252(address, "file:"))
        book = std::filesystem::path(page.BookFile()).stem().string();
    if (!book.empty()) book_ = ToUpper1252(Trim(book));
    if (record) history_.Visit(address);
    viewer->ShowViewer(State());
    return true;
}

void CHelpDesk::FollowLink(const std::string& target) {
    if (!target.empty() && target[0] == '#') {
        if (HelpViewerWindow* viewer = Viewer()) links_->HandleLink(target, &viewer->Page());
        return;
    }
    const std::string address = Absolute(target);
    if (HasScheme(address) && !StartsWithNoCase1252(address, "topic:") && !StartsWithNoCase1252(address, "string:") &&
        !StartsWithNoCase1252(address, "file:")) {
        // Web, mail, publications and forms leave the viewer as it is.
        links_->HandleLink(address, nullptr);
        return;
    }
    Show(address, {}, true);
}

bool CHelpDesk::Back() {
    const std::optional<std::string> address = history_.Back();
    if (!address) return false;
    if (Show(*address, {}, false)) return true;
    history_.Undo(true);
    return false;
}

bool CHelpDesk::Forward() {
    const std::optional<std::string> address = history_.Forward();
    if (!address) return false;
    if (Show(*address, {}, false)) return true;
    history_.Undo(false);
    return false;
}

bool CHelpDesk::ShowIndex() {
    if (!BookHasIndex(book_)) return false;
    return OpenBookAtTopic(book_.empty() ? std::string(kProgramHelpBook) : book_, "default");
}

bool CHelpDesk::SelectBook(int entry) {
    const std::vector<std::string> entries = BookSelectorEntries(stateBooks_);
    if (entry < 0 || static_cast<size_t>(entry) >= entries.size()) return false;
    return OpenBookAtTopic(entries[static_cast<size_t>(entry)], "default");
}

HelpViewerState CHelpDesk::State() const {
    HelpViewerState state;
    state.book = book_;
    state.selector = BookSelectorIndex(book_, stateBooks_);
    state.title = (book_.empty() ? std::string(kProgramHelpBook) : book_) + " - " +
                  (host_ ? host_->ApplicationTitle() : std::string(kApplicationTitle));
    state.indexEnabled = BookHasIndex(book_);
    state.canGoBack = history_.CanGoBack();
    state.canGoForward = history_.CanGoForward();
    return state;
}

const InterviewTopicList& CHelpDesk::Topics(const CDataFile* federalData) {
    if (!topicsLoaded_) {
        std::string error;
        if (!topics_.Load(paths_.ProgramDir(), federalData, &error)) DebugTrace("interview topics: " + error);
        topicsLoaded_ = federalData != nullptr || !topics_.Empty();
    }
    return topics_;
}

}  // namespace tolvar
