// An empty main window, built as the program builds its own (same libraries, same application
// set-up, same size), that prints the monotonic clock once its first frame is drawn and quits:
// the floor against which bench_startup sets the program's start-up.

#include <QApplication>
#include <QMainWindow>

#include "FirstFrame.h"

int main(int argc, char** argv) {
    QApplication qapp(argc, argv);
    QApplication::setApplicationName("Tolvar 2003");
    QApplication::setOrganizationName("Harrow Brook Software");
    QMainWindow window;
    QuitAtFirstFrame(&window);
    // The program's default frame at 96 dots per inch: six inches and 120 pixels wide.
    window.setGeometry(0, 0, 6 * 96 + 120, 700);
    window.show();
    return qapp.exec();
}
