// The station program.
#include "CloseSignals.h"
#include "Globals.h"
#include "MainFrame.h"
#include "TorvaneApp.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    application.setApplicationName("Torvane");
    application.setQuitOnLastWindowClosed(false);

    CTorvaneApp app;
    if (!app.InitInstance())
        return 0;
    InstallCloseSignals([] {
        if (g_pMainFrame)
            g_pMainFrame->close();
    });
    const int result = application.exec();
    app.ExitInstance();
    return result;
}
