// The desktop program: a thin Qt shell over the toolkit-free core.

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Tolvar 2003");
    QApplication::setOrganizationName("Harrow Brook Software");

    QMainWindow window;
    window.setWindowTitle("Tolvar 2003");
    auto* file = window.menuBar()->addMenu("&File");
    file->addAction("E&xit", QKeySequence::Quit, &app, &QApplication::quit);
    auto* label = new QLabel("<h2>Tolvar 2003</h2><p>2003 individual income tax returns.</p>");
    label->setAlignment(Qt::AlignCenter);
    window.setCentralWidget(label);
    window.resize(900, 700);
    window.show();
    return app.exec();
}
