// An empty main window, built as the program builds its own (same libraries, same application
// set-up, same size and place), that prints the monotonic clock once its first frame is drawn
// and quits: the floor against which bench_startup sets the program's start-up.

#include <QApplication>
#include <QMainWindow>
#include <QScreen>
#include <QStyle>

#include <algorithm>

#include "FirstFrame.h"

int main(int argc, char** argv) {
    QApplication qapp(argc, argv);
    QApplication::setApplicationName("Tolvar 2003");
    QApplication::setOrganizationName("Harrow Brook Software");
    QMainWindow window;
    QuitAtFirstFrame(&window);
    // The program's first frame on a first run: six inches and 120 pixels wide, the whole
    // height of the work area less the title bar, centred.
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect work = screen->availableGeometry();
    const int titleBar = QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight);
    const int width = std::min(6 * qRound(screen->logicalDotsPerInchX()) + 120, work.width());
    window.resize(width, work.height() - titleBar);
    window.move(work.left() + (work.width() - width) / 2, work.top());
    window.show();
    return qapp.exec();
}
