/*
 * Holds the command table and the menu and toolbar layouts built from it. MakeCommands fills one
 * CommandInfo per menu command, AllCommands builds that list once and keeps it for the life of the
 * program, and FindCommand and PlainCommandText read it by number. The menus and toolbars store
 * only command numbers, with separators and the recent-files slot as markers, so a command's text,
 * shortcut and picture are found in the table by its number. FeatureName gives the subject of the
 * message for a command whose feature is not built yet.
 */
#include "app/Commands.h"

#include <algorithm>

namespace tolvar {

// Each enumerator has its own case and returns a capitalized name that can start a sentence, as
// "Printing" or "The forms view"; CommandRouter::NotYetMessage passes it to the "comes later"
// message.
const char* FeatureName(Feature feature) {
    switch (feature) {
        case Feature::Frame: return "The main window";
        case Feature::ReturnFile: return "The return file";
        case Feature::Interview: return "The interview";
        case Feature::InterviewHistory: return "The interview history";
        case Feature::Alerts: return "The review of alerts";
        case Feature::FormsView: return "The forms view";
        case Feature::FormsExplorer: return "The forms explorer";
        case Feature::LineItemDetails: return "Line item details";
        case Feature::Printing: return "Printing";
        case Feature::EFile: return "Electronic filing";
        case Feature::Reports: return "Reports";
        case Feature::Calculators: return "The calculators";
        case Feature::BrokerageImport: return "The brokerage import";
        case Feature::TaxSummary: return "The tax summary";
        case Feature::Help: return "Help";
        case Feature::StateSelection: return "State module selection";
        case Feature::StateInstaller: return "The state module installer";
        case Feature::WebPages: return "Online pages";
    }
    // Reached only for a value outside the enumerators, such as one cast from an unlisted integer,
    // and it still gives the message a usable subject.
    return "This feature";
}

namespace {

using F = Feature;

// Each entry is aggregate-initialized in field order: number, menu text, shortcut, status tip,
// feature, then the optional checkable flag, picture and online page. Entries that stop after the
// feature keep the defaults false, "" and "". To give a picture, the checkable flag must be
// written out, as false in the kFileNew entry before "std:new". To give an online page, the
// picture must be written, as "" in the web page entries.
std::vector<CommandInfo> MakeCommands() {
    using namespace cmd;
    // Numbers must be unique: FindCommand returns the first match, so a second entry with the same
    // number would never be found. Pictures and online pages may repeat, as "IDB_FORM" for
    // kOpenSupportingForm and kFedForms, or "EFStatus" for both e-file status commands. Only the
    // entries with true after the feature are checkable: the two bar toggles and the first four
    // preferences.
    return {
        // File
        {kFileNew, "&New Return", "Ctrl+N", "Start a new return", F::ReturnFile, false, "std:new"},
        {kFileOpen, "&Open Return...", "Ctrl+O", "Open a saved return", F::ReturnFile, false, "std:open"},
        {kFileSave, "&Save Return", "Ctrl+S", "Save the open return", F::ReturnFile, false, "std:save"},
        {kFileSaveAs, "Save Return &As...", "", "Save the open return under a new name", F::ReturnFile},
        {kFileDelete, "&Delete Return...", "", "Delete a return file", F::ReturnFile},
        {kFilePrintForm, "Print &Form...", "Ctrl+P", "Print the form you are working on", F::Printing, false,
         "std:print"},
        {kFileCustomPrint, "&Custom Print...", "", "Choose the forms to print", F::Printing},
        {kFilePrintReturn, "Print &Return...", "", "Print the whole return", F::Printing, false, "std:print"},
        {kFilePrintSetup, "Print Set&up...", "", "Choose a printer and its options", F::Printing},
        {kFileImportPriorYear, "&Import Prior-Year Return...", "", "Bring in last year's return", F::ReturnFile},
        {kFileImportBrokerage, "Import Bro&kerage Data...", "", "Import sales of securities from your broker",
         F::BrokerageImport},
        {kFileBackup, "&Backup...", "", "Copy the open return to a backup file", F::ReturnFile},
        {kFileRestore, "R&estore Backup...", "", "Restore a return from a backup file", F::ReturnFile},
        {kPasswordAdd, "&Add Password...", "", "Protect the open return with a password", F::ReturnFile},
        {kPasswordChange, "&Change Password...", "", "Change the password of the open return", F::ReturnFile},
        {kPasswordDelete, "&Delete Password", "", "Remove the password of the open return", F::ReturnFile},
        {kAppExit, "E&xit", "Ctrl+Q", "Quit Tolvar 2003", F::Frame},
        // Edit
        {kEditCut, "Cu&t", "Ctrl+X", "Cut the selection to the clipboard", F::Interview, false, "std:cut"},
        {kEditCopy, "&Copy", "Ctrl+C", "Copy the selection to the clipboard", F::Interview, false, "std:copy"},
        {kEditPaste, "&Paste", "Ctrl+V", "Paste from the clipboard", F::Interview, false, "std:paste"},
        {kOpenSupportingForm, "&Open Supporting Form", "", "Open the form that supports this field", F::FormsView,
         false, "IDB_FORM"},
        {kOverrideField, "O&verride field", "", "Enter your own amount in a calculated field", F::FormsView, false,
         "IDB_OVERRIDE"},
        {kClearOverride, "C&lear Override", "", "Let the program calculate this field again", F::FormsView},
        {kMarkEstimate, "&Mark as Estimate", "", "Mark this amount as an estimate", F::FormsView},
        {kShowCalendar, "&Show Calendar", "", "Show the calendar beside this date field", F::FormsView},
        {kLineItemDetails, "&Add Line Item Details", "", "Add line item details to this field", F::LineItemDetails,
         false, "IDB_DETAILS"},
        // Federal
        {kFedQnA, "&QnA", "", "Answer the federal questions", F::Interview, false, "IDB_QNA_S"},
        {kFedAlerts, "&Alerts", "", "Review the federal return for errors", F::Alerts, false, "IDB_REDALERT"},
        {kFedForms, "&Forms", "", "Work directly in the federal forms", F::FormsExplorer, false, "IDB_FORM"},
        {kFedLifeEvents, "&Life Events", "", "Tell what changed in your life this year", F::Interview, false,
         "IDB_LIFEEVENTS_S"},
        {kFedFileElectronically, "File &Electronically", "", "File the federal return electronically", F::EFile,
         false, "IDB_FILING_S"},
        {kFedFilePaper, "File &Paper", "", "Print the federal return to mail it", F::Printing},
        {kFedEFileStatus, "E-file Return &Status", "", "See whether your e-file was accepted", F::WebPages, false,
         "", "EFStatus"},
        {kFedRefundStatus, "Check IRS &Refund Status", "", "Ask the IRS where your refund is", F::WebPages, false, "",
         "IRSRefundStatus"},
        {kFedUpdateW4, "Update &W4", "", "Work out your withholding for next year", F::Interview},
        {kFedAmendedQnA, "Amen&ded QnA", "", "Amend a return you have filed", F::Interview},
        {kFedAmendedForm, "Amended F&orm", "", "Work directly in the amended return form", F::FormsView},
        // State
        {kStateInstall, "&Install State Program...", "", "Install a state module", F::StateInstaller},
        {kStateSelect, "&Select State...", "", "Choose the states of this return", F::StateSelection, false,
         "IDB_STATE_S"},
        {kStateQnA, "&QnA", "", "Answer the state questions", F::Interview},
        {kStateReviewForms, "Review &Forms", "", "Work directly in the state forms", F::FormsExplorer},
        {kStateAlerts, "Run &Alerts", "", "Review the state return for errors", F::Alerts},
        {kStateFileElectronically, "File &Electronically", "", "File the state return electronically", F::EFile},
        {kStateFilePaper, "File &Paper", "", "Print the state return to mail it", F::Printing},
        {kStateEFileStatus, "E-file Return S&tatus", "", "See whether your state e-file was accepted", F::WebPages,
         false, "", "EFStatus"},
        {kStateReset, "&Reset State Data...", "", "Start a state return over", F::StateSelection},
        // Reports
        {kRepPaperInstructions, "&Paper Filing Instructions", "", "How to mail your return", F::Reports},
        {kRepEFileInstructions, "&Electronic Filing Instructions", "", "How to file electronically", F::Reports},
        {kRepJointVsSeparate, "&Joint vs. Separate Comparison", "", "Compare filing jointly and separately",
         F::Reports},
        {kRepPriorYear, "Prior &Year Comparison", "", "Compare this return with last year's", F::Reports},
        {kRepNationalAverages, "&National Averages", "", "Compare your deductions with national averages",
         F::Reports},
        {kRepTaxCalculator, "Tax &Calculator 2004", "", "Estimate next year's tax", F::Reports},
        {kRepRozArivu, "&RozArivu 2004", "", "Plan next year's return", F::Reports},
        {kRepDepreciation, "&Depreciation Summary", "", "All depreciable assets in one table", F::Reports},
        {kRepNextYearDepreciation, "&2004 Depreciation Summary", "", "Next year's depreciation of every asset",
         F::Reports},
        {kRepStateDepreciation, "S&tate Depreciation Summary", "", "Depreciation for the states that differ",
         F::Reports},
        {kRepDisposal, "Di&sposal Summary", "", "All disposed assets in one table", F::Reports},
        {kRepShortTermGains, "S&hort-Term Capital Gains Summary", "", "All short-term sales in one table",
         F::Reports},
        {kRepLongTermGains, "&Long-Term Capital Gains Summary", "", "All long-term sales in one table", F::Reports},
        {kRepPartnerList, "P&artner List", "", "The partnerships of your Schedules K-1", F::Reports},
        {kRepPartnerShare, "Partner D&istributive Share", "", "Your share of each partnership's income",
         F::Reports},
        {kRepLoanCalculator, "Loan Calc&ulator", "", "Work out a loan's payments", F::Calculators},
        {kRepSavingsCalculator, "Sa&vings Calculator", "", "Work out what savings grow to", F::Calculators},
        // View
        {kViewCalculator, "&Calculator", "", "Open a calculator", F::Calculators},
        {kViewSummary, "&Summary", "", "See the tax summary of each return", F::TaxSummary},
        {kViewHistory, "&History", "", "Show the pages you have been through", F::InterviewHistory, false,
         "IDB_HISTORY"},
        {kViewHomePage, "Home &Page", "", "Go to the interview's home page", F::Interview, false, "IDB_INTRO_S"},
        {kViewFormsExplorer, "Forms &Explorer", "", "List every form and copy of this return", F::FormsExplorer, false,
         "IDB_FORMHELP"},
        {kViewToolbar, "&Toolbar", "", "Show or hide the toolbars", F::Frame, true},
        {kViewStatusBar, "Status &Bar", "", "Show or hide the status bar", F::Frame, true},
        // Online
        {kOnlineUpdates, "Program &Updates", "", "Check for program updates", F::WebPages},
        {kOnlineSupport, "&Technical Support", "", "Get technical support", F::WebPages, false, "", "Support"},
        {kOnlineSuggestion, "Submit Product &Suggestion", "", "Tell us how to make the program better", F::WebPages,
         false, "", "Suggestion"},
        {kOnlineReleaseDates, "Check &Release Dates", "", "When forms and state modules are released", F::WebPages,
         false, "", "ReleaseDates"},
        {kOnlineTaxTips, "Tax T&ips", "", "Tips for this year's return", F::WebPages, false, "", "TaxTips"},
        {kOnlineLawUpdates, "Tax &Law Updates", "", "Changes in the tax law", F::WebPages, false, "",
         "TaxLawUpdates"},
        {kOnlineCalendar, "Tax &Calendar", "", "Dates to remember", F::WebPages, false, "", "TaxCalendar"},
        {kOnlineLinks, "Tax Lin&ks", "", "Useful tax sites", F::WebPages, false, "", "TaxLinks"},
        {kOnlineFormsPubs, "IRS &Forms and Publications", "", "IRS forms and publications online", F::WebPages,
         false, "", "FormsAndPubs"},
        {kOnlineIrsFaq, "IRS F&AQ", "", "Questions people ask the IRS", F::WebPages, false, "", "IRSFAQ"},
        {kOnlineEFileFaq, "&E-file FAQ", "", "Questions about filing electronically", F::WebPages, false, "",
         "EFFAQ"},
        // Preferences
        {kPrefAutoSave, "&AutoSave", "", "Save the return every three minutes", F::Frame, true},
        {kPrefAutoBackup, "Auto-&Backup", "", "Keep a backup copy each time the return is saved", F::ReturnFile,
         true},
        {kPrefCalendar, "Display &Calendar", "", "Show a calendar beside date fields", F::Frame, true},
        {kPrefBackgroundImages, "Display Background &Images", "", "Draw the pictures behind pages", F::Frame, true},
        {kPrefSelectBrowser, "&Select Browser...", "", "Click to select your default browser", F::WebPages},
        {kPrefBackgroundColor, "Select Background C&olor...", "", "Choose the colour behind the forms", F::Frame},
        // Help
        {kHelpProgram, "&Program Help", "F1", "Help on what you are doing", F::Help, false, "IDB_HELP"},
        {kHelpFormInstructions, "&Form Instructions", "F2", "The instructions of this form", F::Help, false,
         "IDB_FORM_INSTRUCTIONS"},
        {kHelpExpert, "&Expert Help", "F3", "Expert tax help on this question", F::Help, false, "IDB_EXPERTHELP"},
        {kHelpTaxGuide, "&Tax Guide", "", "The tax guide on this question", F::Help},
        {kHelpSupport, "&Contact Us", "", "How to reach technical support", F::Help},
        {kHelpFaq, "Frequently Asked &Questions", "", "Answers to common questions", F::Help},
        {kHelpIrsPubs, "&IRS Publications", "", "Read the IRS publications", F::Help},
        {kHelpSearch, "&Search", "", "Search the help", F::Help},
        {kHelpVersion, "&Version Information", "", "Versions of the program and its tax modules", F::Frame},
        {kAppAbout, "&About Tolvar 2003...", "", "About this program", F::Frame},
    };
}

// A plain command entry sets only its kind and number; its title and child list stay empty because
// its texts come from the command table.
MenuItem Item(int id) { return MenuItem{MenuItem::Kind::Command, id, {}, {}}; }
// A separator carries number 0, the value the toolbar lists also use for a separator, so it never
// matches a command when items are searched by number, as in the IRS publications filter below.
MenuItem Separator() { return MenuItem{MenuItem::Kind::Separator, 0, {}, {}}; }

}  // namespace

// The function-local static is built on the first call and kept until the program ends, so
// pointers handed out by FindCommand stay valid for the whole run. The language makes that first
// build happen once even if two threads call at the same time.
const std::vector<CommandInfo>& AllCommands() {
    static const std::vector<CommandInfo> commands = MakeCommands();
    return commands;
}

// A linear search of the table. Numbers outside it give nullptr: the recent-file numbers from
// kFileRecent1 and the per-state menu numbers have no entries, and CommandRouter::Execute returns
// false for a number without a handler when this gives nullptr.
const CommandInfo* FindCommand(int id) {
    const auto& commands = AllCommands();
    auto it = std::find_if(commands.begin(), commands.end(), [id](const CommandInfo& c) { return c.id == id; });
    return it == commands.end() ? nullptr : &*it;
}

// Drops every "&" first and then one trailing "...", so "Save Return &As..." becomes "Save Return
// As" and "&Open Return..." becomes "Open Return". The size test keeps compare inside the string
// for texts shorter than three characters. A text without the dots comes back with only its
// mnemonics removed.
std::string PlainCommandText(const CommandInfo& info) {
    std::string text;
    for (const char* p = info.text; *p; ++p)
        if (*p != '&') text += *p;
    if (text.size() >= 3 && text.compare(text.size() - 3, 3, "...") == 0) text.resize(text.size() - 3);
    return text;
}

// Builds a new menu list on each call. The push order is the order of the menu bar, File first and
// Help last. Every command number used here has an entry in AllCommands, so a caller can look up
// its text, shortcut and picture.
std::vector<Menu> BuildMainMenu(bool irsPublicationsInstalled) {
    using namespace cmd;
    std::vector<Menu> menus;

    // The Password submenu is built first so that it can sit inside the File list. A Submenu entry
    // has number 0 and holds its own title and items, here the add, change and delete password
    // commands.
    MenuItem password{MenuItem::Kind::Submenu, 0, "Pass&word", {Item(kPasswordAdd), Item(kPasswordChange),
                                                                Item(kPasswordDelete)}};
    // The RecentFiles entry is only a marker, with number 0, for where the recent returns go.
    // Their numbers start at kFileRecent1 and have no table entries because their texts are file
    // names.
    menus.push_back({"&File",
                     {Item(kFileNew), Item(kFileOpen), Item(kFileSave), Item(kFileSaveAs), Item(kFileDelete),
                      Separator(), Item(kFilePrintForm), Item(kFileCustomPrint), Item(kFilePrintReturn),
                      Item(kFilePrintSetup), Separator(), Item(kFileImportPriorYear), Item(kFileImportBrokerage),
                      Separator(), Item(kFileBackup), Item(kFileRestore), Separator(), password, Separator(),
                      MenuItem{MenuItem::Kind::RecentFiles, 0, {}, {}}, Separator(), Item(kAppExit)}});
    menus.push_back({"&Edit",
                     {Item(kEditCut), Item(kEditCopy), Item(kEditPaste), Separator(), Item(kOpenSupportingForm),
                      Item(kOverrideField), Item(kClearOverride), Item(kMarkEstimate), Item(kShowCalendar),
                      Item(kLineItemDetails)}});
    menus.push_back({"Fe&deral",
                     {Item(kFedQnA), Item(kFedAlerts), Item(kFedForms), Item(kFedLifeEvents), Separator(),
                      Item(kFedFileElectronically), Item(kFedFilePaper), Item(kFedEFileStatus),
                      Item(kFedRefundStatus), Separator(), Item(kFedUpdateW4), Item(kFedAmendedQnA),
                      Item(kFedAmendedForm)}});
    menus.push_back({"&State",
                     {Item(kStateInstall), Item(kStateSelect), Separator(), Item(kStateQnA), Item(kStateReviewForms),
                      Item(kStateAlerts), Separator(), Item(kStateFileElectronically), Item(kStateFilePaper),
                      Item(kStateEFileStatus), Separator(), Item(kStateReset)}});
    menus.push_back({"&Reports",
                     {Item(kRepPaperInstructions), Item(kRepEFileInstructions), Item(kRepJointVsSeparate),
                      Item(kRepPriorYear), Item(kRepNationalAverages), Item(kRepTaxCalculator), Item(kRepRozArivu),
                      Separator(), Item(kRepDepreciation), Item(kRepNextYearDepreciation),
                      Item(kRepStateDepreciation), Item(kRepDisposal), Item(kRepShortTermGains),
                      Item(kRepLongTermGains), Item(kRepPartnerList), Item(kRepPartnerShare), Separator(),
                      Item(kRepLoanCalculator),
                      Item(kRepSavingsCalculator)}});
    // Forms Explorer comes before Home Page here, while the table lists them the other way round:
    // the menus take their order from these lists, not from the table.
    menus.push_back({"&View",
                     {Item(kViewCalculator), Item(kViewSummary), Item(kViewHistory), Item(kViewFormsExplorer), Item(kViewHomePage),
                      Separator(), Item(kViewToolbar), Item(kViewStatusBar)}});
    menus.push_back({"&Online",
                     {Item(kOnlineUpdates), Item(kOnlineSupport), Item(kOnlineSuggestion), Item(kOnlineReleaseDates),
                      Separator(), Item(kOnlineTaxTips), Item(kOnlineLawUpdates), Item(kOnlineCalendar),
                      Item(kOnlineLinks), Separator(), Item(kOnlineFormsPubs), Item(kOnlineIrsFaq),
                      Item(kOnlineEFileFaq)}});
    menus.push_back({"&Preferences",
                     {Item(kPrefAutoSave), Item(kPrefAutoBackup), Item(kPrefCalendar), Item(kPrefBackgroundImages),
                      Separator(), Item(kPrefSelectBrowser), Item(kPrefBackgroundColor)}});
    // Help is kept in a local variable rather than pushed at once, so that the IRS publications
    // entry can be removed before the menu is moved into the list.
    Menu help{"&Help",
              {Item(kHelpProgram), Item(kHelpFormInstructions), Item(kHelpExpert), Item(kHelpTaxGuide),
               Separator(), Item(kHelpFaq),
               Item(kHelpIrsPubs), Item(kHelpSearch), Item(kHelpSupport), Separator(), Item(kHelpVersion),
               Item(kAppAbout)}};
    // std::erase_if removes each item whose number is kHelpIrsPubs, and separators and the other
    // entries keep their places. The entry lies between kHelpFaq and kHelpSearch, so removing it
    // never leaves two separators side by side.
    if (!irsPublicationsInstalled)
        std::erase_if(help.items, [](const MenuItem& item) { return item.id == kHelpIrsPubs; });
    menus.push_back(std::move(help));
    return menus;
}

// Built once and returned by reference, with 0 marking a separator. Each non-zero number here has
// a picture in the table, either a "std:" picture or an IDB_ bitmap, so every button can be drawn.
const std::vector<int>& MainToolbarCommands() {
    using namespace cmd;
    static const std::vector<int> commands{kFileNew,  kFileOpen,   kFileSave,   0,           kFilePrintReturn, 0,
                                           kFedQnA,   kFedForms,   kFedAlerts,  kFedFileElectronically,
                                           0,         kViewHistory, kHelpProgram};
    return commands;
}

// The three lists are function-local statics built on the first call, and each of their non-zero
// numbers has a picture in the table. A command may sit on more than one bar, as kLineItemDetails
// on the interview and forms bars, or kFedQnA on the main and explorer bars.
const std::vector<int>& SecondaryToolbarCommands(SecondaryToolbar toolbar) {
    using namespace cmd;
    static const std::vector<int> interview{kViewHomePage, kFedLifeEvents,      0,          kHelpFormInstructions,
                                            kHelpExpert,   kLineItemDetails};
    static const std::vector<int> forms{kEditCut,       kEditCopy,        kEditPaste, 0, kOpenSupportingForm,
                                        kOverrideField, kLineItemDetails, 0,          kFilePrintForm, 0,
                                        kViewFormsExplorer};
    static const std::vector<int> explorer{kFedForms, kStateSelect, 0, kFedQnA, kHelpFormInstructions};
    switch (toolbar) {
        case SecondaryToolbar::Interview: return interview;
        case SecondaryToolbar::Forms: return forms;
        case SecondaryToolbar::Explorer: return explorer;
    }
    // Reached only for a value outside the three enumerators. It falls back to the interview bar,
    // so the caller always gets a list.
    return interview;
}

// The titles follow the same three cases as the lists above, and they are names for display
// without mnemonics.
const char* SecondaryToolbarTitle(SecondaryToolbar toolbar) {
    switch (toolbar) {
        case SecondaryToolbar::Interview: return "Interview";
        case SecondaryToolbar::Forms: return "Forms";
        case SecondaryToolbar::Explorer: return "Forms Explorer";
    }
    // A value outside the three enumerators gets an empty title.
    return "";
}

}  // namespace tolvar
