// The dashboard's board and window: tiles from messages (repeats dropped, problems first,
// NO SIGNAL), and against a real broker with 20 simulated stations, one of which dies.
#include "BrokerFixture.h"
#include "PlantBoard.h"
#include "PlantLines.h"
#include "PlantMessages.h"
#include "PlantSubscriber.h"
#include "PlantWindow.h"

#include <QApplication>
#include <QCoreApplication>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {
QByteArray Status(const std::string& station, const char* ccd1State, const char* op = "a") {
    SPlantStatus s{"2.00", "en", "616405_001", op, true, {{"CCD1", ccd1State, 10}}};
    return QByteArray::fromStdString(StatusMessage(station, 1, s));
}
QByteArray Part(const std::string& station, std::int64_t seq, bool ok) {
    SInspectedPart p;
    p.bPartOk = ok;
    return QByteArray::fromStdString(PartMessage({station, 100, seq, 1}, p));
}

// Made once and never destroyed: a static one would go after the windows' fonts and styles.
QApplication& App() {
    static int argc = 1;
    static char name[] = "plant_dashboard_test";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

bool Pump(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}
} // namespace

QJsonObject Json(const std::string& message) {
    return QJsonDocument::fromJson(QByteArray::fromStdString(message)).object();
}

// The station window's lines from messages as stations send them: words instead of the JSON,
// the time first, a kind this dashboard does not know shown as it came.
TEST(PlantLines, EventsAndPartsReadAsWords) {
    const SPlantStamp stamp{"s1", 100, 1, 0};
    STeachSave save;
    save.strOperator = "alice";
    save.strWhat = "teach page";
    save.changes.push_back({"Data/Check.ini", "Head", "Min", "5.9", "5.95"});
    const struct {
        std::string message;
        const char* line;
    } kCases[] = {
        {EventMessage(stamp, "target_lock"), "Targets locked"},
        {EventMessage(stamp, "camera_lost", {{"camera", "CCD2"}, {"state", "no_signal"}}),
         "Camera lost · CCD2 NO SIGNAL"},
        {EventMessage(stamp, "login", {{"operator", "alice"}}), "Login · operator alice"},
        {TeachSavedMessage(stamp, save),
         "Teach saved · operator alice · teach page · Data/Check.ini [Head] Min: 5.9 → 5.95"},
        {EventMessage(stamp, "door_opened"), "door_opened"},
    };
    for (const auto& c : kCases) {
        const QString line = CPlantLines::Event(Json(c.message));
        EXPECT_TRUE(line.endsWith("  " + QString::fromUtf8(c.line))) << line.toStdString();
        EXPECT_EQ(line.indexOf(':'), 2) << "time first: " << line.toStdString();
    }
    SInspectedPart part;
    part.bPartOk = false;
    part.items.push_back({});
    part.items.back().strName = "头径尺寸";
    part.items.back().dValue = 6.25;
    part.items.back().eVerdict = EItemVerdict::kTooLarge;
    part.items.push_back({});
    part.items.back().strName = "槽深";
    part.items.back().eVerdict = EItemVerdict::kError;
    part.items.push_back({});
    part.items.back().strName = "全长";
    const QString line = CPlantLines::Part(Json(PartMessage(stamp, part)));
    EXPECT_TRUE(line.endsWith(QString::fromUtf8("  NG  头径尺寸 6.25, 槽深 error")))
        << line.toStdString();
}

TEST(PlantBoard, TilesFollowMessagesRepeatsAreDroppedProblemsComeFirst) {
    CPlantBoard board;
    const std::int64_t now = 1797000000000;
    EXPECT_TRUE(board.Take("torvane/b/status", Status("b", "live"), now));
    EXPECT_TRUE(board.Take("torvane/c/status", Status("c", "no_signal"), now));
    EXPECT_TRUE(board.Take("torvane/a/status", Status("a", "live"), now));
    EXPECT_TRUE(board.Take("torvane/a/part", Part("a", 1, true), now));
    EXPECT_TRUE(board.Take("torvane/a/part", Part("a", 2, false), now));
    EXPECT_FALSE(board.Take("torvane/a/part", Part("a", 2, false), now)); // repeat
    EXPECT_TRUE(board.Take("torvane/a/part", Part("a", 3, true), now));
    EXPECT_TRUE(
        board.Take("torvane/d/status", QByteArray::fromStdString(OfflineMessage("d")), now));
    // Not ours: ignored and counted, nothing made of it.
    EXPECT_FALSE(board.Take("torvane/e/part", "not json", now));
    EXPECT_FALSE(board.Take("torvane/e/part", R"({"v":9})", now));
    EXPECT_FALSE(board.Take("other/e/part", Part("e", 1, true), now));
    EXPECT_EQ(board.Ignored(), 3);
    EXPECT_EQ(board.Count(), 4u);

    const SPlantTile* a = board.Tile("a");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->HourParts(), 3);
    EXPECT_NEAR(a->HourYield(), 200.0 / 3, 1e-9);
    EXPECT_TRUE(a->bLastPartOk);
    std::vector<QString> order;
    for (const SPlantTile* t : board.Sorted())
        order.push_back(t->strStation);
    // offline, no signal, yield under 95 %, fine
    EXPECT_EQ(order, (std::vector<QString>{"d", "c", "a", "b"}));
    board.Age(now + CPlantBoard::kHourMs + 1);
    EXPECT_EQ(a->HourParts(), 0);
}

TEST(PlantDashboard, TwentyStationsGiveTwentyTilesAndTheOneThatDiesIsMarkedOffline) {
    App();
    CTestBroker broker;
    ASSERT_TRUE(broker.Start());
    auto start = [&](const char* name, const char* stations, const char* dark) {
        const pid_t pid = fork();
        if (pid == 0) {
            execl(TORVANE_PLANT_SIM, TORVANE_PLANT_SIM, "--broker", broker.Address().c_str(),
                  "--name", name, "--stations", stations, "--rate", "5", "--no-signal-station",
                  dark, static_cast<char*>(nullptr));
            _exit(127);
        }
        return pid;
    };
    const pid_t many = start("st", "19", "4"); // st5's CCD1 has no signal
    const pid_t lone = start("lone", "1", "-1");

    CPlantWindow window;
    CPlantSubscriber subscriber("127.0.0.1", broker.Port());
    QObject::connect(&subscriber, &CPlantSubscriber::MessageArrived, &window,
                     &CPlantWindow::OnMessage);
    QObject::connect(&subscriber, &CPlantSubscriber::ConnectionChanged, &window,
                     &CPlantWindow::OnConnectionChanged);
    ASSERT_TRUE(subscriber.Start());
    window.show();
    const bool twenty = Pump(
        [&] {
            window.Refresh();
            int online = 0;
            for (const SPlantTile* t : window.Board().Sorted())
                online += t->bOnline && t->nLastPartMs > 0 ? 1 : 0;
            return online == 20;
        },
        15s);
    kill(lone, SIGKILL);
    waitpid(lone, nullptr, 0);
    ASSERT_TRUE(twenty);
    ASSERT_TRUE(Pump(
        [&] {
            const SPlantTile* t = window.Board().Tile("lone1");
            return t && !t->bOnline;
        },
        5s));
    window.Refresh();
    ASSERT_EQ(window.TileCount(), 20);
    // Problems first: the dead station, then the one without signal.
    EXPECT_EQ(window.TileStation(0), "lone1");
    EXPECT_TRUE(window.TileText(0).contains("OFFLINE"));
    EXPECT_EQ(window.TileStation(1), "st5");
    EXPECT_TRUE(window.TileText(1).contains("NO SIGNAL"));
    EXPECT_TRUE(window.TileText(2).contains("online"));
    if (const char* shot = std::getenv("TORVANE_PLANT_SCREENSHOT"))
        window.grab().save(QString::fromLocal8Bit(shot));
    kill(many, SIGTERM);
    waitpid(many, nullptr, 0);
}
