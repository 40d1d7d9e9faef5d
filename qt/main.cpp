// The desktop program: Qt around the toolkit-free core. Start-up runs in the core (CTaxApp);
// this file gives it the real settings files, dialogs and screen, and shows the main window.
//
//   tolvar [--data-dir DIR] [--program-dir DIR] [RETURN.ta3]
//   tolvar --screenshot FILE     saves a picture of the main window after start-up and quits
//   tolvar --first-frame         prints the monotonic clock once the first frame is drawn, quits

#include <QApplication>
#include <QFontDatabase>
#include <QFile>
#include <QScreen>
#include <QStackedWidget>
#include <QStyle>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include <dlfcn.h>

#include "FirstFrame.h"
#include "FormsExplorer.h"
#include "FormsView.h"
#include "HelpViewer.h"
#include "InterviewView.h"
#include "SideArea.h"
#include "LineItemDetailsDialog.h"
#include "TaxSummaryDialog.h"
#include "Bitmaps.h"
#include "BrokerageDialogs.h"
#include "MainWindow.h"
#include "PrintDialogs.h"
#include "ProgramStyle.h"
#include "QtImageSource.h"
#include "QtSettings.h"
#include "QtUi.h"
#include "ReportView.h"
#include "SelectBrowserDialog.h"
#include "StateDialogs.h"
#include "TransferDialog.h"
#include "app/AppSettings.h"
#include "app/CommandLine.h"
#include "app/FormsSide.h"
#include "app/StateSelection.h"
#include "app/TaxApp.h"
#include "app/TaxPrint.h"
#include "file/ModuleSet.h"
#include "file/ReturnRecords.h"
#include "file/TaxDoc.h"
#include "platform/AppPaths.h"
#include "platform/Shell.h"
#include "platform/Transfer.h"

namespace {

// Qt's own "-platform NAME" picks a platform plugin as QT_QPA_PLATFORM does.
bool PlatformOnCommandLine(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0) return true;
    return false;
}

// Whether the program folder's modules can be loaded while the toolkit starts: not when the
// command line names another folder (the core reads it only after the toolkit has taken its own
// options) nor when it only asks for the usage.
bool LoadModulesAhead(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0) break;
        if (std::strncmp(argv[i], "--program-dir", 13) == 0 || std::strcmp(argv[i], "--help") == 0 ||
            std::strcmp(argv[i], "-h") == 0)
            return false;
    }
    return true;
}

// Work the first frame needs and the toolkit does not, done beside the toolkit's own start:
// fontconfig's first use, which reads its configuration and the font caches, the bitmaps'
// decoding and, once the application object is there, the toolkit's list of the installed
// fonts (the toolkit would do both when the first text is measured). Fontconfig is the
// toolkit's own library, already loaded; without it there is nothing to do for it.
class WarmUp {
public:
    std::function<void()> Work() {
        return [ready = ready_] {
            using InitFn = int (*)();
            if (auto init = reinterpret_cast<InitFn>(dlsym(RTLD_DEFAULT, "FcInit"))) init();
            DecodeBitmapsAhead();
            if (ready.get()) QFontDatabase::families();
        };
    }
    // Says whether the application object was made; the work waits for it.
    void ApplicationMade(bool made) {
        if (!told_) appReady_.set_value(made);
        told_ = true;
    }

private:
    std::promise<bool> appReady_;
    std::shared_future<bool> ready_ = appReady_.get_future().share();
    bool told_ = false;
};

// Before the application object goes, the start-up's threads are done.
struct JoinAtEnd {
    WarmUp& warmUp;
    std::thread& thread;
    tolvar::ModuleSet& modules;
    ~JoinAtEnd() {
        warmUp.ApplicationMade(false);
        if (thread.joinable()) thread.join();
        modules.JoinLoader();
    }
};

}  // namespace

int main(int argc, char** argv) {
    // Without a display Qt aborts with a long story; one line says it better.
    if (!tolvar::DisplayAvailable(std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"),
                                  std::getenv("QT_QPA_PLATFORM")) &&
        !PlatformOnCommandLine(argc, argv)) {
        std::fputs("tolvar: no display available (set DISPLAY, or QT_QPA_PLATFORM=offscreen)\n", stderr);
        return 1;
    }

    // Work of the start-up that needs no toolkit runs beside the toolkit's own start.
    // The modules load on a thread of their own, which then warms up the rest; one thread, as
    // more would only slow the toolkit's start down on a machine of two cores.
    WarmUp warmUp;
    tolvar::ModuleSet modules;
    std::thread warmUpThread;
    if (LoadModulesAhead(argc, argv)) modules.StartLoading(tolvar::AppPaths::Defaults().ProgramDir(), warmUp.Work());
    else warmUpThread = std::thread(warmUp.Work());

    QApplication qapp(argc, argv);
    JoinAtEnd startedUp{warmUp, warmUpThread, modules};
    warmUp.ApplicationMade(true);
    // The style Qt chose (the desktop's, or -style), made afresh under ours; the application
    // owns it.
    QApplication::setStyle(new ProgramStyle(QApplication::style()->name()));
    QApplication::setApplicationName("Tolvar 2003");
    QApplication::setOrganizationName("Harrow Brook Software");
    QApplication::setApplicationVersion("1.0");
    // The desktop entry's name: the desktop matches the window to its entry and icon by it.
    QGuiApplication::setDesktopFileName(QStringLiteral("example.harrowbrook.Tolvar2003"));

    // Qt has taken its own options out; file names stay the file system's bytes.
    std::vector<std::string> args;
    const QStringList arguments = QApplication::arguments();
    for (qsizetype i = 1; i < arguments.size(); ++i) args.push_back(QFile::encodeName(arguments[i]).toStdString());
    const tolvar::CommandLine commandLine = tolvar::ParseCommandLine(args);
    if (!commandLine.error.empty()) {
        std::fprintf(stderr, "tolvar: %s\n%s", commandLine.error.c_str(), tolvar::CommandLineUsage().c_str());
        return 2;
    }
    if (commandLine.help) {
        std::fputs(tolvar::CommandLineUsage().c_str(), stdout);
        return 0;
    }

    QtSettings settings(tolvar::AppSettings::DefaultUserProfilePath());
    const std::string productProfilePath = tolvar::DefaultProductProfilePath();
    QtSettings productProfile(productProfilePath);
    QtUi ui;

    tolvar::AppOptions options;
    options.paths = tolvar::AppPaths::Defaults();
    options.productProfilePath = productProfilePath;
    options.modules = &modules;
    // Web pages, the network and their dialogs.
    tolvar::DesktopShell shell;
    tolvar::CurlHttp http;
    tolvar::CurlFtp ftp;
    QtTransferMonitor transfers;
    QtBrowserDialog browserDialog;
    QtBrokerageDialogs brokerageDialogs(ui);
    options.desktop = {&shell, &http, &ftp, &transfers, &browserDialog, &brokerageDialogs};
    tolvar::CTaxApp app(settings, productProfile, ui, options);
    // Read before start-up: starting a new return says "Interview" again.
    const bool formsLast = app.GetSettings().LastViewOpened() == "Formview";
    if (!app.InitInstance(commandLine, MainWindow::ScreenInfoOf(QGuiApplication::primaryScreen()))) return 1;

    MainWindow window(app, ui);
    ui.SetParent(&window);
    // The print commands' dialogs, the printer and the preview.
    QtPrintUi printUi(&window, ui);
    QtImageSource printImages;
    if (tolvar::CTaxPrint* printing = app.Print()) {
        printing->SetPrintUi(&printUi);
        printing->SetImages(&printImages);
    }
    // The help viewer, F1 everywhere and the interview topic list.
    InterviewTopicsBox* topics = InstallHelp(window, app, ui);
    brokerageDialogs.SetParent(&window);
    // Settings wait for idle moments; the end of the session writes them after the window's
    // own answer to it.
    settings.FlushAtSessionEnd();
    productProfile.FlushAtSessionEnd();
    // The interview view and the forms view share the central area; every click on either
    // brings the window along.
    auto* views = new QStackedWidget(&window);
    views->setObjectName("CentralViews");
    InterviewView* interview = nullptr;
    if (tolvar::CTaxView* core = app.View()) {
        interview = new InterviewView(*core, ui, views);
        interview->SetAfterAction([&window, topics] {
            window.RefreshFromCore();
            if (topics) topics->Sync();
        });
        // The side area's form pane edits the open return as the forms view does.
        interview->SideArea()->SetDocument(app.Document());
        interview->SideArea()->SetDetailsFile([&app]() -> tolvar::CDataFile* { return app.Modules().GetReturnFile(); });
        interview->SideArea()->SetCommandRunner([&window](int id) { window.RunCommand(id); });
        views->addWidget(interview);
    }
    // The forms view and the explorer are made when first shown: a start in the interview
    // draws its first frame without them.
    FormsView* formsView = nullptr;
    FormsExplorer* explorer = nullptr;
    if (tolvar::FormsSide* forms = app.Forms()) {
        auto makeFormsView = [&app, &ui, &window, views, &formsView]() {
            if (formsView) return formsView;
            formsView = new FormsView(app.Forms()->View(), ui, views);
            formsView->SetAfterAction([&window] { window.RefreshFromCore(); });
            formsView->SetDetailsFile([&app]() -> tolvar::CDataFile* { return app.Modules().GetReturnFile(); });
            formsView->SetCommandRunner([&window](int id) { window.RunCommand(id); });
            views->addWidget(formsView);
            return formsView;
        };
        // View > Calculator: the calculator of the forms view's number field, else one alone.
        app.Commands().Register(tolvar::cmd::kViewCalculator,
                                {[makeFormsView, forms] { makeFormsView()->OpenCalculator(forms->Active() == tolvar::FrameViewKind::Forms); },
                                 {},
                                 {}});
        auto makeExplorer = [&app, &window, views, &explorer]() {
            if (explorer) return explorer;
            explorer = new FormsExplorer(app.Forms()->Explorer(), views);
            explorer->SetAfterAction([&window] { window.RefreshFromCore(); });
            views->addWidget(explorer);
            return explorer;
        };
        forms->SetSwitcher([views, interview, makeFormsView, makeExplorer](tolvar::FrameViewKind kind) {
            if (kind == tolvar::FrameViewKind::Forms) {
                FormsView* shown = makeFormsView();
                views->setCurrentWidget(shown);
                shown->Refresh();
            } else if (kind == tolvar::FrameViewKind::Explorer) {
                FormsExplorer* shown = makeExplorer();
                views->setCurrentWidget(shown);
                shown->Refresh();
            } else if (interview) {
                views->setCurrentWidget(interview);
                interview->Refresh();
            }
        });
        // Nothing is being edited in a forms view that was never made.
        forms->SetCommitEdit([&formsView] { return !formsView || formsView->CommitEdit(); });
        forms->SetDetailsDialog([&app, &ui, &window](tolvar::FormMgr& module, tolvar::FormCopy& copy, tolvar::Field& field) {
            tolvar::CMemDataFile* file = app.Modules().GetReturnFile();
            auto print = [&app, &copy, &field] {
                if (tolvar::CTaxPrint* printing = app.Print())
                    printing->PrintFieldDetails(&copy, field.GetFieldNumber(), field.GetIndex());
            };
            return file && RunLineItemDetailsDialog(*file, module, copy, field, ui, &window, print);
        });
        forms->SetSummaryDialog([&app, &ui, &window](int module) {
            TaxSummaryDialog dialog(app.Modules(), ui, module, &window);
            dialog.SetPrint([&app](tolvar::FormCopy* copy) {
                if (tolvar::CTaxPrint* printing = app.Print()) printing->PrintForm(copy, 0);
            });
            dialog.exec();
        });
        if (formsLast) forms->ShowForms();
    }
    InstallReports(app, ui, window, views);
    if (tolvar::CStateSelection* states = app.States()) {
        states->SetDialogs(
            [&window](const std::vector<tolvar::StateRow>& rows, const std::string& notice) {
                return RunSelectStateDialog(rows, notice, &window);
            },
            [&window](const std::vector<tolvar::StateRow>& rows) { return RunResetStateDialog(rows, &window); });
    }
    window.SetCentralView(views);
    if (commandLine.firstFrame) QuitAtFirstFrame(&window);
    window.ShowAsStartupSays();

    if (commandLine.firstFrame) {
        // The start is timed alone: nothing is asked after it.
    } else if (!commandLine.screenshotPath.empty()) {
        // Once the first paint has settled; the picture is of the window alone.
        const QString target = QFile::decodeName(QByteArray::fromStdString(commandLine.screenshotPath));
        QTimer::singleShot(500, &window, [&window, target] {
            const bool saved = window.grab().save(target, "PNG");
            if (!saved) std::fprintf(stderr, "tolvar: cannot save %s\n", QFile::encodeName(target).constData());
            QCoreApplication::exit(saved ? 0 : 1);
        });
    } else {
        app.OnFrameShown();
    }
    return qapp.exec();
}
