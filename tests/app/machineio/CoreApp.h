#pragma once
// One QCoreApplication for the tests of this folder, and a bounded wait for a condition.
#include "MessagePump.h"

#include <QCoreApplication>
#include <chrono>

inline QCoreApplication& App() {
    static int argc = 1;
    static char name[] = "app_machineio_test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// Delivers events until done() holds; false after 10 s, so a fault fails the caller's
// assertion instead of hanging the suite.
template <typename F> bool PumpUntil(F done) {
    App();
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > giveUp)
            return false;
        WaitWithPump(2);
    }
    return true;
}
