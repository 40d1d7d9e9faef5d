#pragma once
// Which help page a request opens: the program help topic of the window or view the user is
// in, the instructions book of a module, the book selector's entry of the help viewer, the page
// a search result opens, and the generated expert help page of a question.

#include <string>
#include <string_view>
#include <vector>

namespace tolvar {

// Book names.
inline constexpr const char* kProgramHelpBook = "PROGRAM HELP";
inline constexpr const char* kFederalInstructionsBook = "FEDERAL INSTRUCTIONS";
inline constexpr const char* kTaxGuideBook = "TAX GUIDE";
inline constexpr const char* kExpertHelpBook = "EXPERT HELP";
inline constexpr const char* kContactUsTopic = "Contact Us";

// The windows program help knows, each with its own topic.
enum class HelpWindow {
    None,
    Password,
    ImportLastYear,
    CreateSupportingForm,
    DeleteForm,
    InstallState,
    CustomPrint,
    SupportingForms,
    LineItemDetails,
    OverrideConfirm,
    Preferences,
    ResetStateData,
    TaxSummary,
    StateSelection,
    SavingsCalculator,
    LoanCalculator,
    BrokerageImport,
};

// The view of the main frame when the frame itself is active.
enum class HelpView { None, Interview, FormsExplorer, Forms, Report };

struct HelpWhere {
    HelpWindow window = HelpWindow::None;  // a window in front of the main frame
    HelpView view = HelpView::None;
    std::string form;          // the forms view: the form on show ("USWTAXCALC")
    int topicPosition = -1;    // the interview: its entry's position in the topic list
    std::string topic;         // a window that names its own topic (it comes first)
};

// The program help topic for where the user is; "default" when nothing more fitting is known.
std::string ProgramHelpTopic(const HelpWhere& where);
// The interview's topic by its position in the interview topic list.
std::string InterviewHelpTopic(int position);
// Every topic program help is opened at, for checking the book.
const std::vector<std::string>& ProgramHelpTopics();

// A module or book name as the instructions book: " INSTRUCTIONS" is added unless the name is
// "TAX GUIDE" or "PROGRAM HELP" or has it already.
std::string InstructionsBookName(std::string_view book);

// The help viewer's book selector: 0 "PROGRAM HELP", 1 "FEDERAL INSTRUCTIONS", 2 "EXPERT
// HELP", then one entry per state book in the order given. -1: the book selects nothing (the
// tax guide, or a book that is not there).
std::vector<std::string> BookSelectorEntries(const std::vector<std::string>& stateBooks);
int BookSelectorIndex(std::string_view book, const std::vector<std::string>& stateBooks);
// The Index and Search Topics buttons work on every book but the tax guide.
bool BookHasIndex(std::string_view book);

// The address a search result opens: the book name and "/" before the page path, unless the
// path names its book already ("/" or "\" in it).
std::string SearchResultAddress(std::string_view book, std::string_view page);

// The expert help of a question: with no topics "topic:EXPERT HELP/default", with exactly one
// (and no tax tip) that topic's address, else a "string:" page of links, a heading row, the
// tax tip's row when there is one, then the topics in two columns ((n + 1) / 2 on the left).
// smallImages: the small pictures of a screen of at most 640 by 480. captions: the link texts
// of the topics (their pages' titles), tipCaption the tax tip's; a missing or empty one shows
// the topic itself.
std::string ExpertHelpAddress(const std::vector<std::string>& topics, std::string_view taxTip, bool smallImages,
                              const std::vector<std::string>& captions = {}, std::string_view tipCaption = {});

}  // namespace tolvar
