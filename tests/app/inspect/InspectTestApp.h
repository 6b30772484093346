#pragma once
// One application object for every test of this folder: a QApplication, since the results view
// needs widgets and the runner and pulse tests only an event loop.
#include <QApplication>

inline QApplication& App() {
    static int argc = 1;
    static char name[] = "app_inspect_test";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}
