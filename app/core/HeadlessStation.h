#pragma once
// The station without a screen: the station core under a QCoreApplication with the settings of
// the application folder (capture, triggers, inspection, outputs, part log, plant link), until
// SIGTERM or SIGINT end it as the close box ends the windowed station.

// Runs it; the program's exit code (0 after a close request, 1 when it cannot start). Call it
// from main after InstallCloseSignals, before any application object exists.
int RunHeadlessStation(int& argc, char** argv);
