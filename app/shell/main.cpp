// The station program.
#include "CloseSignals.h"
#include "DiagnosticLog.h"
#include "Diagnostics.h"
#include "Globals.h"
#include "HeadlessStation.h"
#include "MainFrame.h"
#include "StationTranslations.h"
#include "TorvaneApp.h"

#include <QApplication>
#include <QWidget>
#include <cstdio>
#include <cstring>

int main(int argc, char* argv[]) {
    // Started by the launcher, standard error goes nowhere: the log keeps what is said.
    OpenDiagnosticLog();
    // First of all: a close request at any moment of the start must end the station and the
    // capture service it starts, never the station alone.
    if (!InstallCloseSignals())
        Report("cannot handle SIGTERM and SIGINT\n");
    // "--headless": the machine's job with no window, for lines without a screen.
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--headless") == 0)
            return RunHeadlessStation(argc, argv);
    QApplication application(argc, argv);
    application.setApplicationName("Torvane");
    application.setQuitOnLastWindowClosed(false);
    // The Chinese build shows its texts through the translation built into it, and Qt's own
    // dialog texts through Qt's base translation.
    InstallStationTranslations(BuildLanguageCode());

    // A request during the start is carried out once the event loop runs, a box's own loop
    // included: the boxes open then (the start-up's "无法连接到数据库!", a login) are answered
    // with their escape, so that nothing holds the close.
    static bool closeRequested = false;
    OnCloseSignal([] {
        closeRequested = true;
        while (QWidget* modal = QApplication::activeModalWidget()) {
            if (!modal->close())
                break;
        }
        if (g_pMainFrame)
            g_pMainFrame->close();
        else
            QCoreApplication::exit(0);
    });

    CTorvaneApp app;
    switch (app.InitInstance()) {
    case CTorvaneApp::StartResult::AlreadyRunning:
        return 0;
    case CTorvaneApp::StartResult::Failed:
        return closeRequested ? 0 : 1; // a start ended on request ends cleanly
    case CTorvaneApp::StartResult::Started:
        break;
    }
    const int result = application.exec();
    app.ExitInstance();
    return result;
}
