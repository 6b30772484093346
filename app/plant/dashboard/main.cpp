// torvane-plant: the plant dashboard. Watches every station publishing under torvane/ on one
// broker.   torvane-plant [--broker host:port] [--settings FILE] [--database CONNINFO]
//                         [--lang zh|en] [--stats]
// The broker and the login (User, PasswordFile, CaFile, CertFile, KeyFile) come from [Plant]
// of the settings file, Data/setup.ini beside the program unless --settings names another, as
// for the station; --broker overrides the broker (default 127.0.0.1:1883).
// --database (or [Plant] Database= of the settings file): a libpq connection string of the
// plant database; the plant view opens beside the tiles.
// --stats: on SIGTERM or SIGINT, prints the parts received and their delay from sending to
// arrival (median, p99) before ending.
#include "PlantHistoryView.h"
#include "PlantSettings.h"
#include "PlantSubscriber.h"
#include "PlantWindow.h"
#include "ProfileFile.h"
#include "RecorderSettings.h"
#include "SetupFile.h"

#include <QApplication>
#include <QDockWidget>
#include <QSocketNotifier>
#include <QTranslator>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {
// Read end, then write end. Global because a signal handler gets no context of its own.
int g_stopPipe[2] = {-1, -1};

void PrintStats(const CPlantWindow& window) {
    std::vector<double> d = window.Delays();
    std::sort(d.begin(), d.end());
    // Picks from the sorted delays by index: with 200 of them the median is d[100] and p99 is
    // d[198]. The min() keeps a `q` of 1 inside the list, and an empty list gives 0.
    const auto at = [&](double q) {
        return d.empty() ? 0.0 : d[std::min(d.size() - 1, static_cast<std::size_t>(q * d.size()))];
    };
    std::printf("torvane-plant: %zu parts from %zu stations; delay median %.1f ms, p99 %.1f ms, "
                "max %.1f ms\n",
                d.size(), window.Board().Count(), at(0.5), at(0.99), d.empty() ? 0.0 : d.back());
    std::fflush(stdout);
}
} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    std::string broker;
    std::string settingsFile;
    bool chinese = false;
    bool stats = false;
    std::string database;
    bool databaseGiven = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--broker") && i + 1 < argc)
            broker = argv[++i];
        else if (!std::strcmp(argv[i], "--settings") && i + 1 < argc)
            settingsFile = argv[++i];
        else if (!std::strcmp(argv[i], "--database") && i + 1 < argc)
            database = argv[++i], databaseGiven = true;
        else if (!std::strcmp(argv[i], "--stats"))
            stats = true;
        else if (!std::strcmp(argv[i], "--lang") && i + 1 < argc)
            chinese = !std::strcmp(argv[++i], "zh");
        else {
            std::fprintf(
                stderr,
                "usage: torvane-plant [--broker host:port] [--settings FILE] "
                "[--database CONNINFO] [--lang zh|en] "
                "[--stats]\n");
            return 2;
        }
    }
    std::string problem;
    SPlantSettings settings = settingsFile.empty() ? ReadPlantSettings(&problem)
                                                   : ReadPlantSettingsFrom(settingsFile, &problem);
    if (!problem.empty())
        std::fprintf(stderr, "torvane-plant: %s\n", problem.c_str());
    if (!databaseGiven)
        database = settingsFile.empty()
                       ? ReadSetting({"Plant", "Database", "", 1024})
                       : ReadProfileString(settingsFile, "Plant", "Database", "");
    if (!broker.empty() || settings.strHost.empty()) {
        if (broker.empty())
            broker = "127.0.0.1:1883";
        if (!ParseBrokerAddress(broker, settings.strHost, settings.nPort)) {
            std::fprintf(stderr, "torvane-plant: %s is not host:port\n", broker.c_str());
            return 2;
        }
    }
    QTranslator translator;
    if (chinese && translator.load(":/i18n/torvane_zh.qm"))
        app.installTranslator(&translator);

    if (ConninfoHoldsPassword(database)) {
        std::fprintf(stderr, "torvane-plant: the database connection string holds a password; "
                             "put it in a password file (passfile= or PGPASSFILE)\n");
        return 2;
    }
    CPlantWindow window;
    if (!database.empty()) {
        auto* dock = new QDockWidget(QObject::tr("Plant history"), &window);
        dock->setObjectName(QStringLiteral("plantHistory"));
        dock->setWidget(new CPlantHistoryView(database, dock));
        window.addDockWidget(Qt::BottomDockWidgetArea, dock);
        window.resizeDocks({dock}, {320}, Qt::Vertical); // the tiles keep most of the window
    }
    CPlantSubscriber subscriber(settings);
    QObject::connect(&subscriber, &CPlantSubscriber::MessageArrived, &window,
                     &CPlantWindow::OnMessage);
    QObject::connect(&subscriber, &CPlantSubscriber::ConnectionChanged, &window,
                     &CPlantWindow::OnConnectionChanged);
    if (!subscriber.Start()) {
        std::fprintf(stderr, "torvane-plant: cannot start the MQTT client\n");
        return 1;
    }
    window.KeepDelays(stats);
    // SIGTERM and SIGINT end the event loop through a pipe, so the figures can be printed.
    if (pipe(g_stopPipe) == 0) {
        std::signal(SIGTERM, [](int) { (void)!write(g_stopPipe[1], "x", 1); });
        std::signal(SIGINT, [](int) { (void)!write(g_stopPipe[1], "x", 1); });
        auto* notifier = new QSocketNotifier(g_stopPipe[0], QSocketNotifier::Read, &app);
        QObject::connect(notifier, &QSocketNotifier::activated, &app, &QApplication::quit);
    }
    window.show();
    const int rc = app.exec();
    if (stats)
        PrintStats(window);
    return rc;
}
