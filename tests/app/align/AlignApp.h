#pragma once
// The application object of the alignment tests (offscreen platform).
#include <QApplication>

// Made once and never destroyed, so nothing of Qt's is torn down before the test's own globals.
inline QApplication& App() {
    static int argc = 1;
    static char name[] = "app_align_test";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}
