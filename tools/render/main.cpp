// tolvar-render [--program-dir DIR] [--width N] SOURCE OUT.png
// tolvar-render [--program-dir DIR] [--width N] [--return R] [--state XX]... --form FORM[,COPY] OUT.png
//
// SOURCE is an HTML file, "string:" followed by HTML, or a help page "BOOK/PAGE" (or
// "topic:BOOK/TOPIC") of the program folder's help books. The PNG is N pixels wide (640 when
// not given) and as tall as the page; when OUT ends in ".pdf", the page printed on letter paper
// as the program prints it. With --form, a form copy of the return (a new return
// without --return) drawn as the forms view draws it, the page scaled to N pixels (850).

#include <QGuiApplication>

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include <QPainter>

#include "FormSession.h"
#include "PageRenderer.h"
#include "PrintReturn.h"
#include "PrintRunner.h"
#include "QtImageSource.h"
#include "QtCanvas.h"
#include "file/TaxModule.h"
#include "platform/Settings.h"
#include "forms/FormWnd.h"
#include "platform/AppPaths.h"
#include "platform/Clock.h"

namespace tvtool {
// The tools' return document reads the run's settings: the renderer has none of its own.
tolvar::MemSettings& ToolSettings() {
    static tolvar::MemSettings settings;
    return settings;
}
}  // namespace tvtool

namespace {

QImage RenderFormCopy(const std::string& form, const std::string& returnPath, const std::vector<std::string>& states,
                      int width, const std::filesystem::path& programDir, std::string& error) {
    tolvar::AppPaths paths = tolvar::AppPaths::Defaults();
    paths.SetProgramDir(programDir);
    tvtool::FormSession session(paths);
    int module = 0;
    tolvar::FormCopy* copy = nullptr;
    if (!session.Start(states, returnPath, error) || !session.FindCopy(form, module, copy, error)) return {};
    tolvar::CFormWnd wnd;
    if (!wnd.ShowCopy(session.Modules().GetModule(module)->GetDataFile(), copy) && wnd.Page().Items().empty()) {
        error = wnd.LayoutError();
        return {};
    }
    wnd.SetScale(static_cast<double>(width) / std::max(1, wnd.Page().Settings().width));
    QImage image(wnd.PixelWidth(), wnd.PixelHeight(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QtCanvas canvas(&painter);
    wnd.Draw(canvas, {0, 0, image.width(), image.height()});
    painter.end();
    if (!wnd.LayoutError().empty()) std::cerr << "tolvar-render: " << wnd.LayoutError() << "\n";
    return image;
}

}  // namespace

int main(int argc, char** argv) {
    // A picture needs no screen.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    std::filesystem::path programDir = tolvar::AppPaths::ExecutableDir();
    // --print and the arguments of "tvtool print": the return's pages into a PDF.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--print") != 0) continue;
        std::vector<std::string> printArgs;
        for (int j = 1; j < argc; ++j) {
            if (j == i) continue;
            if (std::strcmp(argv[j], "--program-dir") == 0 && j + 1 < argc) {
                programDir = argv[++j];
                continue;
            }
            printArgs.emplace_back(argv[j]);
        }
        QGuiApplication app(argc, argv);
        return PrintReturnToPdf(printArgs, programDir);
    }
    int width = 0;
    std::string form, returnPath;
    std::vector<std::string> states;
    std::vector<std::string> rest;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto value = [&](const char* name) -> const char* {
            if (i + 1 >= argc) {
                std::cerr << "tolvar-render: " << name << " needs a value\n";
                std::exit(2);
            }
            return argv[++i];
        };
        if (arg == "--program-dir") programDir = value("--program-dir");
        else if (arg.rfind("--program-dir=", 0) == 0) programDir = arg.substr(14);
        else if (arg == "--width") width = std::atoi(value("--width"));
        else if (arg.rfind("--width=", 0) == 0) width = std::atoi(arg.c_str() + 8);
        else if (arg == "--form") form = value("--form");
        else if (arg == "--return") returnPath = value("--return");
        else if (arg == "--state") states.push_back(value("--state"));
        else rest.push_back(arg);
    }
    if (width == 0) width = form.empty() ? 640 : 850;
    if (rest.size() != (form.empty() ? 2u : 1u) || width <= 0) {
        std::cerr << "usage: tolvar-render [--program-dir DIR] [--width N] SOURCE OUT.png\n"
                     "       tolvar-render [--program-dir DIR] [--width N] [--return R] [--state XX]... --form "
                     "FORM[,COPY] OUT.png\n";
        return 2;
    }
    QGuiApplication app(argc, argv);
    std::string error;
    const std::string& out = rest.back();
    if (form.empty() && out.size() > 4 && out.compare(out.size() - 4, 4, ".pdf") == 0) {
        QtImageSource images;
        tolvar::SystemClock clock;
        tolvar::HtmlTextPrintSource source(&images, tolvar::CHTMLPrintHeader::From({}, nullptr, clock));
        if (!source.SetPageSource(rest[0], programDir, error)) {
            std::cerr << "tolvar-render: " << error << "\n";
            return 1;
        }
        if (PrintSourceToPdf(QString::fromLocal8Bit(out.c_str()), source) <= 0) {
            std::cerr << "tolvar-render: cannot write " << out << "\n";
            return 1;
        }
        return 0;
    }
    QImage image = form.empty() ? RenderHtmlPage(rest[0], width, programDir, error)
                                : RenderFormCopy(form, returnPath, states, width, programDir, error);
    if (image.isNull()) {
        std::cerr << "tolvar-render: " << error << "\n";
        return 1;
    }
    if (!image.save(QString::fromLocal8Bit(out.c_str()), "PNG")) {
        std::cerr << "tolvar-render: cannot write " << out << "\n";
        return 1;
    }
    return 0;
}
