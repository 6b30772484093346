// The launcher: starts the station in the configured language, then waits hidden for a
// language switch or its close.
#include "AppUtil.h"
#include "CloseSignals.h"
#include "DiagnosticLog.h"
#include "Diagnostics.h"
#include "LanguageBuilds.h"
#include "LauncherDlg.h"

#include <QApplication>
#include <QTranslator>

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
    // Its messages speak the language of the build it starts.
    QTranslator texts;
    QTranslator qtTexts;
    if (ReadStartLanguage() == 0) {
        if (texts.load(QStringLiteral(":/i18n/torvane_zh.qm")))
            QCoreApplication::installTranslator(&texts);
        if (qtTexts.load(QString::fromStdString(folder + "qtbase_zh_CN.qm")))
            QCoreApplication::installTranslator(&qtTexts);
    }
    CLauncherDlg dialog(folder);
    OnCloseSignal([&dialog] { dialog.EndLauncher(); });
    // A launcher nobody can reach could neither switch nor be closed by the station.
    if (!dialog.Listen()) {
        CLauncherDlg::Tell(QCoreApplication::translate(
            "CLauncherDlg",
            "Dorvik cannot listen under its window title: there is no private runtime folder "
            "(XDG_RUNTIME_DIR or ~/.cache/torvane-runtime, mode 0700).\nNothing is started."));
        return 1;
    }
    dialog.StartConfiguredBuild();
    return application.exec();
}
