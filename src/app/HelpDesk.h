#pragma once
// Help as the application gives it: the four help contexts (program help topic, instructions
// book and topic, tax guide topic, expert help), the help commands of the menu and of F1, F2
// and F3, and the one help viewer that every request reuses. The viewer's window belongs to
// the toolkit (HelpViewerWindow); what it shows, its Back and Forward, its book selector and
// its title are decided here.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "help/HelpContext.h"
#include "help/HelpHistory.h"
#include "help/InterviewTopics.h"
#include "html/LinkHandler.h"
#include "platform/AppPaths.h"

namespace tolvar {

class CDataFile;
class CHTMLWnd;
class Settings;
class Shell;
class Ui;

// What the viewer's window shows around its page.
struct HelpViewerState {
    std::string book;          // the book shown ("PROGRAM HELP"); empty before the first page
    int selector = -1;         // the book selector's entry; -1 selects none (the tax guide)
    std::string title;         // "PROGRAM HELP - Tolvar 2003"
    bool indexEnabled = true;  // Index and Search Topics
    bool canGoBack = false;
    bool canGoForward = false;
};

// The toolkit's help viewer window.
class HelpViewerWindow {
public:
    virtual CHTMLWnd& Page() = 0;
    // Takes the state; restores the window when minimised, shows it, raises it and gives the
    // page the focus.
    virtual void ShowViewer(const HelpViewerState& state) = 0;
    // The search dialog for the book.
    virtual void ShowSearch(const std::string& book) = 0;

protected:
    ~HelpViewerWindow() = default;
};

class CHelpDesk {
public:
    static constexpr const char* kApplicationTitle = "Tolvar 2003";

    CHelpDesk(AppPaths paths, Ui& ui, const Settings& settings);
    ~CHelpDesk();
    CHelpDesk(const CHelpDesk&) = delete;
    CHelpDesk& operator=(const CHelpDesk&) = delete;

    // Web, mail and form links of help pages go to these.
    void SetLinks(Shell* shell, LinkHost* host);
    // Makes the viewer on first use and answers it after; null: there is no viewer (nothing is
    // shown, every request answers false).
    void SetViewerFactory(std::function<HelpViewerWindow*()> make) { makeViewer_ = std::move(make); }
    // The instructions books of the state modules, in the selector's order.
    void SetStateBooks(std::vector<std::string> books) { stateBooks_ = std::move(books); }
    const std::vector<std::string>& StateBooks() const { return stateBooks_; }
    // Fills in the contexts from the window and view the user is in; run before program help,
    // form instructions and expert help.
    void SetContextRefresh(std::function<void(CHelpDesk&)> refresh) { refresh_ = std::move(refresh); }

    // ---- the contexts
    void SetProgramTopic(std::string topic) { programTopic_ = std::move(topic); }
    // The book is a module or book name (" INSTRUCTIONS" is added as the name needs it).
    void SetInstructions(const std::string& book, std::string topic);
    void SetTaxGuideTopic(std::string topic) { taxGuideTopic_ = std::move(topic); }
    // The address expert help opens ("topic:EXPERT HELP/...", or a generated "string:" page).
    void SetExpertHelp(std::string address) { expertAddress_ = std::move(address); }
    const std::string& ProgramTopic() const { return programTopic_; }
    const std::string& InstructionsBook() const { return instructionsBook_; }
    const std::string& InstructionsTopic() const { return instructionsTopic_; }
    const std::string& TaxGuideTopic() const { return taxGuideTopic_; }
    const std::string& ExpertAddress() const { return expertAddress_; }

    // ---- the help commands; true when a page was shown
    bool ProgramHelp();
    bool FormInstructions();
    bool TaxGuide();
    bool ExpertHelp();
    bool TechnicalSupport();
    // The search dialog on the book; empty: the viewer's book, else program help.
    void Search(const std::string& book);

    // Opens the book at the topic ("default" for an empty one). A book that cannot be opened,
    // one without a topic index or a topic not in it show nothing: the viewer stays as it was.
    bool OpenBookAtTopic(const std::string& book, const std::string& topic);
    // An address through the link handler into the viewer.
    bool Open(const std::string& address);
    // A search result of the book.
    bool OpenSearchResult(const std::string& book, const std::string& page);

    // ---- the viewer's own controls
    void FollowLink(const std::string& target);
    bool Back();
    bool Forward();
    // The book's contents (its "default" topic).
    bool ShowIndex();
    // The book selector's entry.
    bool SelectBook(int entry);
    HelpViewerState State() const;
    const std::string& CurrentBook() const { return book_; }
    const AppPaths& Paths() const { return paths_; }

    // ---- the interview topic list, read once from the program folder or the federal data file
    const InterviewTopicList& Topics(const CDataFile* federalData);

private:
    bool Show(const std::string& address, const std::string& bookHint, bool record);
    HelpViewerWindow* Viewer();
    void Refresh();
    // A link of the viewer's page as an address that stands alone.
    std::string Absolute(const std::string& target) const;

    AppPaths paths_;
    Ui& ui_;
    const Settings& settings_;
    Shell* shell_ = nullptr;
    LinkHost* host_ = nullptr;
    std::unique_ptr<CLinkHandler> links_;
    std::function<HelpViewerWindow*()> makeViewer_;
    std::function<void(CHelpDesk&)> refresh_;
    std::vector<std::string> stateBooks_;

    std::string programTopic_ = "default";
    std::string instructionsBook_;
    std::string instructionsTopic_;
    std::string taxGuideTopic_;
    std::string expertAddress_;

    HelpHistory history_;
    std::string book_;  // the book on show
    InterviewTopicList topics_;
    bool topicsLoaded_ = false;
};

}  // namespace tolvar
