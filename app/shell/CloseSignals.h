#pragma once
// SIGTERM and SIGINT become a close request of the main window, delivered on the GUI thread.
#include <functional>

// Installs the handlers; `onSignal` runs from the event loop after a signal arrived.
bool InstallCloseSignals(std::function<void()> onSignal);
