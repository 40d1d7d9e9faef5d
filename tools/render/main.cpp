// tolvar-render [--program-dir DIR] [--width N] SOURCE OUT.png
//
// SOURCE is an HTML file, "string:" followed by HTML, or a help page "BOOK/PAGE" (or
// "topic:BOOK/TOPIC") of the program folder's help books. The PNG is N pixels wide (640 when
// not given) and as tall as the page.

#include <QGuiApplication>

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "PageRenderer.h"
#include "platform/AppPaths.h"

int main(int argc, char** argv) {
    // A picture needs no screen.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    std::filesystem::path programDir = tolvar::AppPaths::ExecutableDir();
    int width = 640;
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
        else rest.push_back(arg);
    }
    if (rest.size() != 2 || width <= 0) {
        std::cerr << "usage: tolvar-render [--program-dir DIR] [--width N] SOURCE OUT.png\n";
        return 2;
    }
    QGuiApplication app(argc, argv);
    std::string error;
    QImage image = RenderHtmlPage(rest[0], width, programDir, error);
    if (image.isNull()) {
        std::cerr << "tolvar-render: " << error << "\n";
        return 1;
    }
    if (!image.save(QString::fromLocal8Bit(rest[1].c_str()), "PNG")) {
        std::cerr << "tolvar-render: cannot write " << rest[1] << "\n";
        return 1;
    }
    return 0;
}
