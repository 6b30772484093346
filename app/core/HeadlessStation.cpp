/*
 * Starts the station core in a fixed order, runs the event loop and shuts the core down again. The
 * folder and single-instance checks come before the capture service is restarted, so a refused
 * start leaves a running station's service alone. Missing frames or a failed serial line are
 * reported but do not stop the start.
 */
#include "HeadlessStation.h"

#include "AppUtil.h"
#include "CloseSignals.h"
#include "Diagnostics.h"
#include "HeadPattern.h"
#include "ServiceWatchdog.h"
#include "Spawn.h"
#include "StationCore.h"

#include <QCoreApplication>

int RunHeadlessStation(int& argc, char** argv) {
    QCoreApplication application(argc, argv);
    application.setApplicationName("Torvane");
    if (CAppUtil::GetAppFolder().empty()) {
        Report("the program's folder cannot be found; it does not start\n");
        return 1;
    }
    // One station per user, windowed or not: both would drive the same outputs.
    if (CAppUtil::CheckSingleInstance() != CAppUtil::SingleInstance::Alone) {
        Report("another station of this user runs, or there is no private runtime folder; "
               "this start ends\n");
        return 1;
    }
    RestartProcess(kCaptureServiceName, CAppUtil::GetAppFolder() + kCaptureServiceName);
    CStationCore core;
    // The core is shut down before the loop is told to exit.
    OnCloseSignal([&core] {
        core.Shutdown();
        QCoreApplication::exit(0);
    });
    if (!core.MapFrames())
        Report("headless station: no frame section, parts are judged without frames\n");
    core.PollCamerasEvery100Ms();
    // The taught head pattern, as the windowed station reads it after its start.
    LoadHeadPattern(core.Settings().GetProductFolder(), &core.Settings().m_headPattern);
    bool serialFailed = false;
    QString serialProblem;
    core.StartMachine(&serialFailed, &serialProblem);
    if (serialFailed)
        Report("serial line: %s; the carrier line does not trigger\n",
               serialProblem.toUtf8().constData());
    // Connected after StartMachine, so the start's own change is not printed here; the line below
    // gives the initial state.
    QObject::connect(&core, &CStationCore::InspectingChanged, [](bool on) {
        Report("headless station: inspection %s\n", on ? "on" : "off");
    });
    Report("headless station running (%s)\n", core.Inspection() ? "inspecting" : "not inspecting");
    const int result = application.exec();
    // Covers a loop that ended without a close signal; after one, this second call returns at
    // once.
    core.Shutdown();
    Report("headless station ended\n");
    return result;
}
