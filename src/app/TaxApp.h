#pragma once
// The application object: it starts the program in a fixed order, owns the loaded tax modules,
// the one return document and the main frame's rules, and wires the menu commands to the code
// that does their work.
//
//   InitInstance   the folders of the command line; the screen (maximised or not); the product
//                  profile "Tolvar03.ini"; settings; the document; "Auto-Backup" in the data
//                  folder; the tax modules; the return of the command line, else the last one,
//                  else a new untitled return; the menus and bars
//   (the window shows)
//   OnFrameShown   the one-time program-update question
//
// Every message goes through the Ui seam and every setting through the Settings seam, so that
// a test can start the program without a window.

#include <memory>
#include <string>
#include <vector>

#include "app/AppSettings.h"
#include "app/CommandLine.h"
#include "app/CommandRouter.h"
#include "app/DesktopServices.h"
#include "app/MainFrame.h"
#include "file/ModuleSet.h"
#include "platform/AppPaths.h"

namespace tolvar {

class AppHelp;
class CTaxDoc;
class CTaxView;
class FormsSide;
class CStateSelection;
class CTaxPrint;
class ReportSide;
class CWebBrowser;
class HistoryStore;
class InterviewHost;
class Settings;
class Ui;

struct AppOptions {
    AppPaths paths;                    // the command line's folders take their place
    std::string productProfilePath;    // "Tolvar03.ini", read by the document for module versions
    HistoryStore* history = nullptr;   // the interview history; null: the interview view's
    std::string programVersion = "1.0";
    DesktopServices desktop;           // the shell, the network and their dialogs; none in tests
    // A module set made before the application, which may already be loading the program
    // folder's modules (ModuleSet::StartLoading); null: the application makes its own. It must
    // outlive the application.
    ModuleSet* modules = nullptr;
};

class CTaxApp {
public:
    static constexpr const char* kCaption = "Tolvar 2003";
    static constexpr const char* kAutoBackupFailed =
        "Unable to create Auto-Backup directory.\nPlease verify you have room on your drive.";
    static constexpr const char* kModulesFailed =
        "Unable to open tax module files.\n\nPlease reinstall the program and all state modules.";
    static constexpr const char* kUpdateQuestion =
        "A newer version of Tolvar 2003 may be available.\n\n"
        "Would you like to check for program updates now?";

    CTaxApp(Settings& settings, Settings& productProfile, Ui& ui, AppOptions options);
    ~CTaxApp();
    CTaxApp(const CTaxApp&) = delete;
    CTaxApp& operator=(const CTaxApp&) = delete;

    // Start-up up to showing the window. False ends the program; the user has been told why
    // when there was anything to tell.
    bool InitInstance(const CommandLine& commandLine, const ScreenInfo& screen);
    // The window is on screen.
    void OnFrameShown();

    bool StartsMaximized() const { return startsMaximized_; }
    FrameRect InitialFrameRect() const { return frame_.InitialRect(screen_); }
    FrameSize MinTrackSize() const { return CMainFrame::MinTrackSize(screen_); }

    CMainFrame& Frame() { return frame_; }
    CTaxDoc* Document() { return doc_.get(); }
    // The interview view of the frame; null before start-up, or when another history was given.
    CTaxView* View() { return view_.get(); }
    // The forms view and which view the frame shows; null before start-up.
    FormsSide* Forms() { return forms_.get(); }
    // The state modules of the return: Select State, Reset State Data, new installations.
    CStateSelection* States() { return states_.get(); }
    // The report view, the "Report" dialog and the calculators; null before start-up.
    ReportSide* Reports() { return reports_.get(); }
    // The print commands; null before start-up.
    CTaxPrint* Print() { return print_.get(); }
    ModuleSet& Modules() { return modules_; }
    CommandRouter& Commands() { return commands_; }
    // Opens web addresses in the chosen browser; null without a shell.
    CWebBrowser* Browser() { return browser_.get(); }
    AppSettings& GetSettings() { return settings_; }
    // Help: the help desk, its commands and the interview topic list; null before start-up.
    AppHelp* Help() { return help_.get(); }
    const AppPaths& Paths() const { return options_.paths; }
    bool OpenedFromCommandLine() const { return openedFromCommandLine_; }

    std::string AboutText() const;
    std::string VersionText() const;

private:
    void WriteProductProfile();
    bool MakeAutoBackupDir() const;
    bool OpenFirstReturn(const std::string& commandLinePath);
    void RegisterCommands();
    void RegisterViewCommands();
    void RegisterWebCommands();
    void RegisterPrintCommands();
    // After a command of the return file: the view follows a return that was started or opened.
    void ReturnMayHaveChanged();
    void SetUpStateSelection();

    Ui& ui_;
    Settings& productProfile_;
    AppSettings settings_;
    AppOptions options_;
    CommandRouter commands_;
    CMainFrame frame_;
    // The document refers to the modules and the history: they are declared first, so they
    // outlive it.
    std::unique_ptr<ModuleSet> ownModules_;
    ModuleSet& modules_;
    std::unique_ptr<CWebBrowser> browser_;
    std::unique_ptr<InterviewHost> viewHost_;
    std::unique_ptr<CTaxView> view_;
    std::unique_ptr<FormsSide> forms_;
    std::unique_ptr<CStateSelection> states_;
    std::vector<int> newStates_;  // installed since the last start, offered once the window shows
    std::unique_ptr<ReportSide> reports_;
    std::unique_ptr<CTaxPrint> print_;
    std::unique_ptr<CTaxDoc> doc_;
    std::unique_ptr<AppHelp> help_;
    bool autoSaveAllowed_ = true;
    ScreenInfo screen_;
    bool startsMaximized_ = false;
    bool openedFromCommandLine_ = false;
};

}  // namespace tolvar
