// The main of test_qt: one application for every widget test, on the offscreen platform unless
// the environment names another.

#include <gtest/gtest.h>

#include <QApplication>

#include <cstdio>
#include <cstdlib>

#include "QtUi.h"

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    // The tests answer boxes at once; a person's keys wait for the box to settle.
    QtUi::SetKeySettleMilliseconds(0);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // Widgets some tests keep in static storage must not outlive the application in teardown.
    std::fflush(nullptr);
    std::_Exit(result);
}
