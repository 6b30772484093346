#pragma once
// SIGTERM and SIGINT become a close request of a program with a window, delivered on the GUI
// thread through a self-pipe (the handler only writes a byte).
#include <functional>

// Installs the handlers; call it first in main, before anything worth ending cleanly starts.
// Signals that arrive before OnCloseSignal are kept and delivered then.
bool InstallCloseSignals();
// `onSignal` runs from the event loop for each signal that arrived (needs the application).
void OnCloseSignal(std::function<void()> onSignal);
