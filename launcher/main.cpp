// The launcher: starts the station in the configured language, then waits hidden for a
// language switch or its close.
#include "AppUtil.h"
#include "CloseSignals.h"
#include "DiagnosticLog.h"
#include "Diagnostics.h"
#include "LauncherDlg.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    // Started from a desktop or a service manager, standard error often leads nowhere.
    OpenDiagnosticLog();
    if (!InstallCloseSignals())
        Report("cannot handle SIGTERM and SIGINT\n");
    QApplication application(argc, argv);
    application.setApplicationName("Dorvik");
    application.setQuitOnLastWindowClosed(false);

    // Without its own folder the launcher would look for the builds in the current one.
    const std::string folder = CAppUtil::GetAppFolder();
    if (folder.empty()) {
        Report("the launcher's folder is unknown: nothing started\n");
        return 1;
    }
    CLauncherDlg dialog(folder);
    OnCloseSignal([&dialog] { dialog.EndLauncher(); });
    // A launcher nobody can reach could neither switch nor be closed by the station.
    if (!dialog.Listen()) {
        Report("cannot listen as window \"Dorvik\": nothing started\n");
        return 1;
    }
    dialog.StartConfiguredBuild();
    return application.exec();
}
