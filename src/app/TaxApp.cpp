/*
 * Builds the application's parts, wires them together through callbacks, and takes them down
 * again. The constructor only links the frame, the command router and the module set, which is
 * owned here unless the options supply one. InitInstance then creates, in order, the interview
 * view and its host (unless a history is passed in), the document, forms, reports, printing, help
 * and state selection. After that it makes the backup folder, loads the modules and opens the
 * first return. Most commands registered here run their action and then ReturnMayHaveChanged, so
 * reports and forms react when the return was replaced. The destructor unhooks the frame's
 * callbacks, then releases each part before anything it refers to.
 */
#include "app/TaxApp.h"

#include <exception>
#include <filesystem>
#include <system_error>

#include "app/AppHelp.h"
#include "app/FormsSide.h"
#include "app/InterviewHost.h"
#include "app/StateSelection.h"
#include "app/TaxPrint.h"
#include "app/ReportSide.h"
#include "app/WebBrowser.h"
#include "file/HistoryRecords.h"
#include "file/TaxDoc.h"
#include "interview/TaxView.h"
#include "platform/DebugTrace.h"
#include "platform/Settings.h"
#include "platform/Text.h"
#include "platform/Ui.h"

namespace tolvar {

namespace fs = std::filesystem;

// modules_ binds to *ownModules_ when the options give no module set, which relies on ownModules_
// being declared before modules_, because members initialise in declaration order.
CTaxApp::CTaxApp(Settings& settings, Settings& productProfile, Ui& ui, AppOptions options)
    : ui_(ui),
      productProfile_(productProfile),
      settings_(settings),
      options_(std::move(options)),
      commands_(ui),
      frame_(settings_, ui, commands_),
      ownModules_(options_.modules ? nullptr : std::make_unique<ModuleSet>()),
      modules_(options_.modules ? *options_.modules : *ownModules_) {
    // The frame reads the same flag the document later gets as autoSaveAllowed.
    frame_.SetSaveGuard(&autoSaveAllowed_);
}

CTaxApp::~CTaxApp() {
    // The frame's callbacks capture this and read reports_ and forms_, so they are cleared before
    // any part goes.
    frame_.SetView(nullptr);
    frame_.SetDocument(nullptr);
    frame_.SetViewStatus({});
    frame_.SetViewTitle({});
    if (viewHost_) viewHost_->SetPrint(nullptr);
    // The host's pointer to the printer is cleared before the printer is destroyed.
    print_.reset();
    // Reports hold pointers to the document and the forms side, so they go before both.
    reports_.reset();
    if (forms_) forms_->SetDocument(nullptr);
    doc_.reset();
    // The view's pages and history refer to the modules' forms.
    view_.reset();
    // Help's pointers to the view and forms are cleared once the view is gone.
    if (help_) help_->SetViews(nullptr, nullptr);
    // After the interview view, which says "Interview" as it goes.
    if (forms_) forms_->OnDestroy();
    states_.reset();
    forms_.reset();
    // Unloaded last, even when the module set is borrowed from the options.
    modules_.UnloadModules();
}

void CTaxApp::WriteProductProfile() {
    // The program folder without a trailing separator, as the other programs expect it.
    std::string mainDir = options_.paths.ProgramDir().lexically_normal().string();
    while (mainDir.size() > 1 && mainDir.back() == '/') mainDir.pop_back();
    // All three keys are rewritten at every start.
    productProfile_.WriteString(keys::kProductProfileSection, keys::kPrepKey, "0");
    productProfile_.WriteString(keys::kProductProfileSection, keys::kMainDirKey, mainDir);
    productProfile_.WriteString(keys::kProductProfileSection, keys::kFinalKey, "1");
}

bool CTaxApp::MakeAutoBackupDir() const {
    std::error_code ec;
    // The data folder itself may be new; an Auto-Backup that is there already is fine, but
    // only when it is a folder.
    fs::create_directories(options_.paths.DataDir(), ec);
    // Errors from creating the folders are ignored. Only the final check decides, so a plain file
    // named like the backup folder fails.
    fs::create_directory(options_.paths.AutoBackupDir(), ec);
    return fs::is_directory(options_.paths.AutoBackupDir(), ec);
}

bool CTaxApp::OpenFirstReturn(const std::string& commandLinePath) {
    // The command-line path wins over the last opened file.
    const std::string name = !commandLinePath.empty() ? commandLinePath : settings_.LastFileOpened();
    // No name, or a failed open, falls back to a new return. A new return arms the Form 1040
    // suggestion, and if even that fails, start-up fails.
    if (!name.empty() && doc_->OpenDocumentFile(name)) return true;
    if (!doc_->OnNewDocument()) return false;
    forms_->Explorer().ArmFederalSuggestion(true);
    return true;
}

void CTaxApp::ReturnMayHaveChanged() {
    // With a host, the reports and forms react only when the host reports a change. Without one,
    // they are always told.
    const bool changed = viewHost_ && viewHost_->ReturnChanged();
    if (reports_ && (changed || !viewHost_)) reports_->ReturnChanged();
    if (forms_ && (changed || !viewHost_)) forms_->ReturnChanged();
}

bool CTaxApp::InitInstance(const CommandLine& commandLine, const ScreenInfo& screen) {
    try {
        // Both folders are overridden before anything reads them. Relative paths are resolved
        // against the current folder.
        if (!commandLine.dataDir.empty()) options_.paths.SetDataDir(fs::absolute(commandLine.dataDir));
        if (!commandLine.programDir.empty()) options_.paths.SetProgramDir(fs::absolute(commandLine.programDir));

        // 1. The screen decides whether the frame starts maximised.
        screen_ = screen;
        startsMaximized_ = CMainFrame::StartsMaximized(screen);

        // 2, 3. The recent files live in the settings, read where they are shown; the product
        // profile is written at every start.
        WriteProductProfile();

        // 4. Settings are read where they are used; a history capacity of 0 means 200.
        settings_.NormaliseMaxHistory();

        // 5. The interview view, whose navigator keeps the history, and the document.
        if (options_.desktop.shell)
            browser_ = std::make_unique<CWebBrowser>(settings_.Raw(), *options_.desktop.shell,
                                                     options_.desktop.browserDialog);
        // The host is built only when the options bring no history. It then becomes the history,
        // so the document records into it.
        if (!options_.history) {
            viewHost_ = std::make_unique<InterviewHost>(commands_, modules_, ui_, settings_.Raw(), options_.paths);
            viewHost_->SetShell(options_.desktop.shell);
            viewHost_->SetBrowser(browser_.get());
            viewHost_->SetDesktop(options_.desktop);
            view_ = std::make_unique<CTaxView>(modules_, options_.paths, ui_, settings_.Raw(), *viewHost_);
            view_->SetScreen(screen.fullWidth, screen.fullHeight);
            // View and host refer to each other, so the view is built with the host and handed
            // back to it.
            viewHost_->SetView(view_.get());
            frame_.SetView(viewHost_.get());
            options_.history = viewHost_.get();
        }
        TaxDocOptions docOptions;
        docOptions.paths = options_.paths;
        docOptions.productProfile = options_.productProfilePath;
        docOptions.history = options_.history;
        docOptions.autoSaveAllowed = &autoSaveAllowed_;
        docOptions.programVersion = options_.programVersion;
        doc_ = std::make_unique<CTaxDoc>(modules_, ui_, settings_.Raw(), std::move(docOptions));
        frame_.SetDocument(doc_.get());
        if (viewHost_) viewHost_->SetDocument(doc_.get());
        forms_ = std::make_unique<FormsSide>(modules_, settings_, ui_, frame_);
        forms_->SetDocument(doc_.get());
        if (viewHost_) viewHost_->SetForms(forms_.get());
        reports_ = std::make_unique<ReportSide>(modules_, settings_.Raw(), ui_, options_.paths.ProgramDir());
        reports_->SetDocument(doc_.get());
        reports_->SetForms(forms_.get());
        // A view asked for takes the place of a report shown over it (and the title its name).
        forms_->SetBeforeShowing([reports = reports_.get()] { reports->CloseReport(); });
        if (viewHost_) {
            viewHost_->SetReports(reports_.get());
            InterviewHost* host = viewHost_.get();
            // Without a host no error callback is set, so the e-file error reports show no rows.
            reports_->SetEFileErrors([host](int module) { return host->EFileErrors(module); }, [host] { host->RestartEFile(); });
        }
        print_ = std::make_unique<CTaxPrint>(modules_, settings_.Raw(), ui_, options_.paths.ProgramDir());
        print_->SetDocument(doc_.get());
        // The print side's update check runs the ordinary online-updates command.
        print_->SetUpdateCheck([this] { commands_.Execute(cmd::kOnlineUpdates); });
        if (viewHost_) viewHost_->SetPrint(print_.get());
        frame_.SetViewStatus([this] {
            // While a report shows, the status is just "Report" with no message.
            if (reports_->ReportShown()) return CMainFrame::ViewStatus{"Report", {}};
            return CMainFrame::ViewStatus{forms_->ViewName(), forms_->StatusMessage()};
        });
        frame_.SetViewTitle([this] { return reports_->ViewTitle(); });
        help_ = std::make_unique<AppHelp>(modules_, options_.paths, ui_, settings_.Raw());
        help_->SetViews(view_.get(), forms_.get());
        if (view_) view_->SetExpertHelpSource([help = help_.get()] { return help->ExpertAddressOfQuestion(); });
        help_->SetReportShown([this] { return reports_->ReportShown(); });
        // Small only when both sizes fit 640 by 480. For example, 800 by 480 is not small.
        help_->SetSmallScreen(screen.fullWidth <= 640 && screen.fullHeight <= 480);
        if (viewHost_) {
            help_->Desk().SetLinks(options_.desktop.shell, &viewHost_->Links());
            viewHost_->SetHelp(&help_->Desk());
        }
        // Both are set up before the modules load, because their commands and guards read the
        // modules only when they run.
        SetUpStateSelection();
        RegisterCommands();

        // 6.
        if (!MakeAutoBackupDir()) {
            ui_.MessageBox(kAutoBackupFailed, kCaption, MsgButtons::Ok, MsgIcon::Warning);
            return false;
        }

        // 7.
        std::string reason;
        // The reason goes only to the debug trace; the user sees the general message.
        if (!modules_.LoadModules(options_.paths.ProgramDir(), &reason)) {
            DebugTrace("tax modules: " + reason);
            ui_.MessageBox(kModulesFailed, kCaption, MsgButtons::Ok, MsgIcon::Stop);
            return false;
        }

        // States installed since the last start are offered once the window shows.
        newStates_ = states_->NewlyInstalledStates(settings_.Raw());

        // 8, 9. The return named on the command line, else the last one, else a new one.
        openedFromCommandLine_ = !commandLine.returnPath.empty();
        if (!OpenFirstReturn(commandLine.returnPath)) return false;
        // The interview shows the return's page (the start page of a new one).
        ReturnMayHaveChanged();

        // 10. The menus; the bars start as the frame's rules say.
        frame_.BuildMenus(!settings_.IrsPubsLocation().empty());
        return true;
    } catch (const std::exception& e) {
        DebugTrace(std::string("start-up failed: ") + e.what());
    } catch (...) {
        DebugTrace("start-up failed");
    }
    return false;
}

void CTaxApp::SetUpStateSelection() {
    states_ = std::make_unique<CStateSelection>(modules_, ui_);
    StateSwitchGuards guards;
    guards.interviewOnStateQuestion = [this](const std::string& name) {
        // Only an interview that is currently shown can be on a state question.
        if (!view_ || forms_->Active() != FrameViewKind::Interview) return false;
        // "IV_NYInterview_...": the module code is the fourth and fifth letter of the script.
        const std::string& page = view_->LastPage();
        // For example, the page "IV_NYInterview_1" gives "NY", which matches the name "ny". Pages
        // of five characters or fewer never match.
        return page.size() > 5 && ToUpper1252(page.substr(3, 2)) == ToUpper1252(name);
    };
    guards.alertsRunning = [this] {
        // The alerts count as running while the shown interview is in review mode.
        return view_ && forms_->Active() == FrameViewKind::Interview && view_->Mode() == CTaxView::kReviewMode;
    };
    guards.formsViewModule = [this] {
        // Parsed as (forms active && a copy shown) ? module number : 0, so 0 means no state form
        // blocks a switch.
        return forms_->Active() == FrameViewKind::Forms && forms_->View().Copy() ? forms_->View().ModuleNumber() : 0;
    };
    states_->SetGuards(std::move(guards));
    // Every switch marks the return modified and refreshes the forms and interview views.
    states_->SetChanged([this] {
        if (doc_) doc_->SetModified(true);
        forms_->ModulesChanged();
        if (view_) view_->ModulesChanged();
    });
    commands_.Register(cmd::kStateSelect, {[this] { states_->SelectStates(); }, {}, {}});
    // "Reset State Data" is enabled only while at least one state is active.
    commands_.Register(cmd::kStateReset, {[this] { states_->ResetStates(); }, [this] { return !states_->ResetRows().empty(); }, {}});
}

void CTaxApp::OnFrameShown() {
    // Each new state is offered once, and the list is cleared so a later show asks nothing.
    for (int module : newStates_) states_->OfferInstalledState(module);
    newStates_.clear();
    // 12. Asked once, and never over a return the user named on the command line.
    if (openedFromCommandLine_ || !settings_.UpdateQuestionPending()) return;
    if (ui_.MessageBox(kUpdateQuestion, kCaption, MsgButtons::YesNo, MsgIcon::Question) == MsgAnswer::Yes)
        commands_.Execute(cmd::kOnlineUpdates);
    // Cleared whichever answer was given.
    settings_.ClearUpdateQuestion();
}

std::string CTaxApp::AboutText() const {
    return "Tolvar 2003 for Linux\nVersion " + options_.programVersion +
           "\n\nPrepares 2003 United States individual income tax returns, with optional state returns.\n\n" +
           settings_.Company();
}

std::string CTaxApp::VersionText() const {
    std::string text = "Tolvar 2003 for Linux, version " + options_.programVersion + "\n\nTax modules:";
    // Module numbers run from 1 to the count. Missing modules are skipped, and inactive states are
    // marked as outside the return.
    for (int i = 1; i <= modules_.GetModuleCount(); ++i) {
        const TaxModule* module = modules_.GetModule(i);
        if (!module) continue;
        text += "\n" + module->GetName() + "  " + module->GetTitle();
        if (!module->IsFederal() && !module->IsActive()) text += " (not in this return)";
    }
    return text;
}

void CTaxApp::RegisterCommands() {
    frame_.RegisterCommands();
    // The lambdas below capture this reference, so doc_ must exist before RegisterCommands runs.
    CTaxDoc& doc = *doc_;
    // The wrapper runs the action and then ReturnMayHaveChanged. The enabled test is optional.
    auto simple = [this](int id, std::function<void()> run, std::function<bool()> enabled = {}) {
        commands_.Register(id, {[this, run = std::move(run)] {
                                    run();
                                    ReturnMayHaveChanged();
                                },
                                std::move(enabled), {}});
    };
    // A new return arms the explorer's one-time suggestion of Form 1040; another return disarms it.
    simple(cmd::kFileNew, [this, &doc] {
        if (doc.FileNew()) forms_->Explorer().ArmFederalSuggestion(true);
    });
    simple(cmd::kFileOpen, [this, &doc] {
        if (doc.FileOpen()) forms_->Explorer().ArmFederalSuggestion(false);
    });
    simple(cmd::kFileSave, [&doc] { doc.FileSave(); });
    simple(cmd::kFileSaveAs, [&doc] { doc.FileSaveAs(); });
    simple(cmd::kFileDelete, [&doc] { doc.DeleteReturn(); });
    simple(cmd::kFileImportPriorYear, [&doc] { doc.ImportPriorYearCommand(); });
    simple(cmd::kFileImportBrokerage, [this] {
        if (viewHost_) viewHost_->ImportBrokerage();
    });
    simple(cmd::kFileBackup, [&doc] { doc.Backup(); });
    simple(cmd::kFileRestore, [&doc] { doc.Restore(); });
    simple(cmd::kPasswordAdd, [&doc] { doc.PasswordAddOrChange(); }, [&doc] { return !doc.HasPassword(); });
    simple(cmd::kPasswordChange, [&doc] { doc.PasswordAddOrChange(); }, [&doc] { return doc.HasPassword(); });
    simple(cmd::kPasswordDelete, [&doc] { doc.PasswordDelete(); }, [&doc] { return doc.HasPassword(); });
    // One command per recent-file slot, with ids counting up from kFileRecent1.
    for (int i = 0; i < defaults::kRecentFiles; ++i) {
        const size_t index = static_cast<size_t>(i);
        simple(
            cmd::kFileRecent1 + i,
            [this, &doc, index] {
                auto files = settings_.RecentFiles();
                // The list is read again when the command runs, so a slot past the current list
                // does nothing.
                if (index < files.size() && doc.OpenDocumentFile(files[index]))
                    forms_->Explorer().ArmFederalSuggestion(false);
            },
            [this, index] { return index < settings_.RecentFiles().size(); });
    }
    // Registered directly rather than through simple: the third part gives the check mark, and no
    // return change follows.
    commands_.Register(cmd::kPrefAutoBackup,
                       {[&doc] { doc.ToggleAutoBackup(); }, {}, [this] { return settings_.AutoBackup(); }});
    simple(cmd::kHelpVersion,
           [this] { ui_.MessageBox(VersionText(), "Version Information", MsgButtons::Ok, MsgIcon::Information); });
    simple(cmd::kAppAbout,
           [this] { ui_.MessageBox(AboutText(), "About Tolvar 2003", MsgButtons::Ok, MsgIcon::Information); });
    RegisterViewCommands();
    RegisterWebCommands();
    RegisterPrintCommands();
    reports_->RegisterCommands(commands_);
    if (help_) help_->RegisterCommands(commands_);
}

void CTaxApp::RegisterPrintCommands() {
    print_->RegisterCommands(commands_, [this] {
        CTaxPrint::Where where;
        // The forms view counts as shown only when no report covers it.
        const bool formsShown = forms_->Active() == FrameViewKind::Forms && !reports_->ReportShown();
        if (formsShown) where.form = forms_->View().Copy();
        if (!formsShown && view_ && forms_->Active() == FrameViewKind::Interview && !reports_->ReportShown())
            where.page = &view_->Page();
        // The state the State menu means: the one in the forms view, else the return's first.
        if (formsShown && where.form && forms_->View().ModuleNumber() > 1) where.stateModule = forms_->View().ModuleNumber();
        for (int i = 2; i <= modules_.GetModuleCount() && where.stateModule == 0; ++i) {
            TaxModule* module = modules_.GetModule(i);
            if (module && module->IsActive() && module->GetPrintManager()) where.stateModule = i;
        }
        return where;
    });
}

void CTaxApp::RegisterWebCommands() {
    // Without a browser no web command is registered.
    if (!browser_) return;
    CWebBrowser& browser = *browser_;
    for (const CommandInfo& info : AllCommands()) {
        // Commands without an online page are skipped. The page is copied into a string the lambda
        // owns.
        if (info.onlinePage[0] == '\0') continue;
        const std::string page = info.onlinePage;
        commands_.Register(info.id, {[this, &browser, page] { browser.OpenWebPage(settings_.OnlinePage(page)); }, {}, {}});
    }
    commands_.Register(cmd::kPrefSelectBrowser, {[&browser] { browser.SelectBrowser(); }, {}, {}});
}

void CTaxApp::RegisterViewCommands() {
    // Without an interview view, the forms commands are registered with an empty line-item-details
    // action.
    if (!view_) {
        if (forms_) forms_->RegisterCommands(commands_, {});
        return;
    }
    CTaxView& view = *view_;
    // The interview's commands leave the forms view first, committing its field.
    auto add = [this](int id, std::function<void()> run) {
        commands_.Register(id, {forms_->LeavingForms(std::move(run)), {}, {}});
    };
    add(cmd::kFedQnA, [&view] { view.RunStep(3); });
    add(cmd::kFedLifeEvents, [&view] { view.RunStep(2); });
    add(cmd::kFedAlerts, [&view] { view.RunStep(5); });
    add(cmd::kStateQnA, [&view] { view.RunStep(4); });
    add(cmd::kViewHomePage, [&view] { view.StartScript(CTaxView::kStartScript); });
    add(cmd::kViewHistory, [&view] { view.ShowHistoryPane(); });
    // The forms side's line-item-details command opens the interview view's details.
    forms_->RegisterCommands(commands_, [&view] { view.LineItemDetails(); });
    // The explorer's Open QnA: the federal or the state interview step.
    forms_->SetExplorerActions([&view](int module, int) { view.RunStep(module == 1 ? 3 : 4); }, {});
    // Filing electronically is the interview's filing step.
    add(cmd::kFedFileElectronically, [&view] { view.RunStep(6); });
    // Both e-file commands run the same filing step, whichever return they name.
    add(cmd::kStateFileElectronically, [&view] { view.RunStep(6); });
}

}  // namespace tolvar
