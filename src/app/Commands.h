#pragma once
// The main frame's commands: their numbers, menu texts, shortcuts and status texts, which
// feature of the program does their work, and the menus and toolbars that show them. The
// frame's widgets are built from these tables; what a command does is decided by the handler
// registered for it (CommandRouter), never by a widget.

#include <string>
#include <vector>

namespace tolvar {

namespace cmd {

// File
inline constexpr int kFileNew = 57600;
inline constexpr int kFileOpen = 57601;
inline constexpr int kFileSave = 57603;
inline constexpr int kFileSaveAs = 57604;
inline constexpr int kFileDelete = 34001;
inline constexpr int kFilePrintForm = 57607;
inline constexpr int kFileCustomPrint = 34002;
inline constexpr int kFilePrintReturn = 34003;
inline constexpr int kFilePrintSetup = 57606;
inline constexpr int kFileImportPriorYear = 34004;
inline constexpr int kFileImportBrokerage = 34005;
inline constexpr int kFileBackup = 32774;
inline constexpr int kFileRestore = 34006;
inline constexpr int kPasswordAdd = 34007;
inline constexpr int kPasswordChange = 34008;
inline constexpr int kPasswordDelete = 34009;
inline constexpr int kFileRecent1 = 57616;  // to kFileRecent1 + 3
inline constexpr int kAppExit = 57665;

// Edit
inline constexpr int kEditCut = 57635;
inline constexpr int kEditCopy = 57634;
inline constexpr int kEditPaste = 57637;
inline constexpr int kOpenSupportingForm = 32776;
inline constexpr int kOverrideField = 32777;
inline constexpr int kClearOverride = 32778;
inline constexpr int kMarkEstimate = 32779;
inline constexpr int kShowCalendar = 3409;
inline constexpr int kLineItemDetails = 32780;

// Federal
inline constexpr int kFedQnA = 34020;
inline constexpr int kFedAlerts = 34021;
inline constexpr int kFedForms = 34022;
inline constexpr int kFedLifeEvents = 34023;
inline constexpr int kFedFileElectronically = 34024;
inline constexpr int kFedFilePaper = 34025;
inline constexpr int kFedEFileStatus = 34026;
inline constexpr int kFedRefundStatus = 34027;
inline constexpr int kFedUpdateW4 = 34028;
inline constexpr int kFedAmendedQnA = 34029;
inline constexpr int kFedAmendedForm = 34030;

// State
inline constexpr int kStateInstall = 34040;
inline constexpr int kStateSelect = 34041;
inline constexpr int kStateQnA = 34042;
inline constexpr int kStateReviewForms = 34043;
inline constexpr int kStateAlerts = 34044;
inline constexpr int kStateFileElectronically = 34045;
inline constexpr int kStateFilePaper = 34046;
inline constexpr int kStateEFileStatus = 34047;
inline constexpr int kStateReset = 34048;

// Reports
inline constexpr int kRepPaperInstructions = 34060;
inline constexpr int kRepEFileInstructions = 34061;
inline constexpr int kRepJointVsSeparate = 34062;
inline constexpr int kRepPriorYear = 34063;
inline constexpr int kRepNationalAverages = 34064;
inline constexpr int kRepTaxCalculator = 34065;
inline constexpr int kRepRozArivu = 34066;
inline constexpr int kRepDepreciation = 34067;
inline constexpr int kRepDisposal = 34068;
inline constexpr int kRepShortTermGains = 34069;
inline constexpr int kRepLongTermGains = 34070;
inline constexpr int kRepLoanCalculator = 34071;
inline constexpr int kRepSavingsCalculator = 34072;
inline constexpr int kRepNextYearDepreciation = 34073;
inline constexpr int kRepStateDepreciation = 34074;
inline constexpr int kRepPartnerList = 34075;
inline constexpr int kRepPartnerShare = 34076;

// View
inline constexpr int kViewCalculator = 34080;
inline constexpr int kViewSummary = 34081;
inline constexpr int kViewHistory = 34082;
inline constexpr int kViewHomePage = 34083;
inline constexpr int kViewFormsExplorer = 34084;
inline constexpr int kViewToolbar = 59392;
inline constexpr int kViewStatusBar = 59393;

// Online
inline constexpr int kOnlineUpdates = 34100;
inline constexpr int kOnlineSupport = 34101;
inline constexpr int kOnlineSuggestion = 34102;
inline constexpr int kOnlineReleaseDates = 34103;
inline constexpr int kOnlineTaxTips = 34104;
inline constexpr int kOnlineLawUpdates = 34105;
inline constexpr int kOnlineCalendar = 34106;
inline constexpr int kOnlineLinks = 34107;
inline constexpr int kOnlineFormsPubs = 34108;
inline constexpr int kOnlineIrsFaq = 34109;
inline constexpr int kOnlineEFileFaq = 34110;

// Preferences
inline constexpr int kPrefAutoSave = 34120;
inline constexpr int kPrefAutoBackup = 34121;
inline constexpr int kPrefCalendar = 34122;
inline constexpr int kPrefBackgroundImages = 34123;
inline constexpr int kPrefSelectBrowser = 33033;
inline constexpr int kPrefBackgroundColor = 34124;

// Help
inline constexpr int kHelpProgram = 34140;
inline constexpr int kHelpFormInstructions = 148;
inline constexpr int kHelpExpert = 3404;
inline constexpr int kHelpFaq = 34141;
inline constexpr int kHelpIrsPubs = 34142;
inline constexpr int kHelpSearch = 34143;
inline constexpr int kHelpVersion = 34144;
inline constexpr int kHelpTaxGuide = 34145;
inline constexpr int kHelpSupport = 34146;
inline constexpr int kAppAbout = 57664;

// Per-state menu entries built at run time: 43 numbers for each state.
inline constexpr int kStateBlockFirst = 33042;
inline constexpr int kStateBlockLast = 33213;
inline constexpr int kStateItemFirst = 181;
inline constexpr int kStateItemLast = 223;

}  // namespace cmd

// Which feature of the program does a command's work. Commands of a feature that is not in this
// build yet are shown disabled and, when invoked anyway, say so.
enum class Feature {
    Frame,            // the main frame itself: preferences, bars, about, exit
    ReturnFile,       // the return document: new, open, save, backup, password, import
    Interview,        // the interview view and its page commands
    InterviewHistory, // the history pane
    Alerts,           // the review of alerts
    FormsView,        // direct entry into forms
    FormsExplorer,    // the list of forms and copies
    LineItemDetails,
    Printing,
    EFile,
    Reports,
    Calculators,
    BrokerageImport,
    TaxSummary,
    Help,
    StateSelection,
    StateInstaller,
    WebPages,         // online pages and the browser choice
};

// What the "not yet" message calls a feature: "Printing", "The forms view", ...
const char* FeatureName(Feature feature);

struct CommandInfo {
    int id;
    const char* text;       // menu text with its mnemonic, "&New Return"
    const char* shortcut;   // "Ctrl+N", "F1", or ""
    const char* statusTip;
    Feature feature;
    bool checkable = false;
    const char* image = "";  // toolbar picture: an IDB_ bitmap, or "std:" and a standard picture
    const char* onlinePage = "";  // the "Online" setting of a web page command
};

// Every menu command, in menu order. Recent files are not in it (their texts are the files).
const std::vector<CommandInfo>& AllCommands();
const CommandInfo* FindCommand(int id);
// The menu text without "&" and without a trailing "...": "Save Return As".
std::string PlainCommandText(const CommandInfo& info);

struct MenuItem {
    enum class Kind { Command, Separator, Submenu, RecentFiles };
    Kind kind = Kind::Command;
    int id = 0;
    std::string title;             // of a submenu
    std::vector<MenuItem> items;   // of a submenu
};

struct Menu {
    std::string title;  // "&File"
    std::vector<MenuItem> items;
};

// The main menu. The IRS publications entry is left out when they are not installed.
std::vector<Menu> BuildMainMenu(bool irsPublicationsInstalled);

// Toolbars: command numbers, 0 for a separator.
enum class SecondaryToolbar { Interview, Forms, Explorer };
inline constexpr SecondaryToolbar kSecondaryToolbars[] = {SecondaryToolbar::Interview, SecondaryToolbar::Forms,
                                                          SecondaryToolbar::Explorer};
const std::vector<int>& MainToolbarCommands();
const std::vector<int>& SecondaryToolbarCommands(SecondaryToolbar toolbar);
const char* SecondaryToolbarTitle(SecondaryToolbar toolbar);

}  // namespace tolvar
