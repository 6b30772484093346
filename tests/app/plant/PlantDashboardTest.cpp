// The dashboard's board and window: tiles from messages (repeats dropped, problems first,
// NO SIGNAL, hostile messages refused, bounds on stations and memory, the hour's sparkline),
// and against a real broker: 20 simulated stations, one of which dies; the broker going away;
// a broker that wants a password.
#include "BrokerFixture.h"
#include "PlantBoard.h"
#include "PlantLines.h"
#include "PlantLink.h"
#include "PlantMessages.h"
#include "PlantPublisher.h"
#include "PlantSubscriber.h"
#include "PlantWindow.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {
// An online status with a single camera, CCD1, so its state string is what makes one station a
// problem and another not.
QByteArray Status(const std::string& station, const char* ccd1State, const char* op = "a") {
    SPlantStatus s{"2.00", "en", "616405_001", op, true, {{"CCD1", ccd1State, 10}}};
    return QByteArray::fromStdString(StatusMessage(station, 1, s));
}
// Calls differ only in station, sequence number and verdict, since the rest of the stamp is fixed.
// Repeating the same sequence number for a station therefore gives the repeat that the board has
// to drop.
QByteArray Part(const std::string& station, std::int64_t seq, bool ok) {
    SInspectedPart p;
    p.bPartOk = ok;
    return QByteArray::fromStdString(PartMessage({station, 100, seq, 1}, p));
}

// Made once and never destroyed: a static one would go after the windows' fonts and styles.
QApplication& App() {
    // QApplication keeps a reference to argc and the argv pointer for its whole life, so both are
    // static rather than locals.
    static int argc = 1;
    static char name[] = "plant_dashboard_test";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// Runs this thread's Qt events until the condition holds or the time is up, where a plain sleep
// would leave those events undelivered. The condition is tested before the clock, so one that
// already holds passes whatever the limit.
bool Pump(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        // The 20 ms cap brings a steady stream of events back to the condition and the deadline.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}
} // namespace

// Text that does not parse gives an empty object, so a broken message shows up as a failed
// comparison and not as a crash.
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
    // File, section, key, old value and new value, in the order in which the expected line shows
    // them.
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
        // Only the end is compared, with the two spaces that part the time from the words, so the
        // time itself need not be known.
        EXPECT_TRUE(line.endsWith("  " + QString::fromUtf8(c.line))) << line.toStdString();
        // A colon at index 2 means two characters of hour come first. The hour is not checked, so
        // the machine's time zone does not matter.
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
    // The third item keeps its default verdict and must stay off the line, which names just the
    // two that went wrong: one with its value, the other with the word error.
    part.items.push_back({});
    part.items.back().strName = "全长";
    const QString line = CPlantLines::Part(Json(PartMessage(stamp, part)));
    EXPECT_TRUE(line.endsWith(QString::fromUtf8("  NG  头径尺寸 6.25, 槽深 error")))
        << line.toStdString();
}

TEST(PlantBoard, TilesFollowMessagesRepeatsAreDroppedProblemsComeFirst) {
    CPlantBoard board;
    // A fixed time handed to each call keeps the hour window independent of the real clock.
    const std::int64_t now = 1797000000000;
    // The stations arrive as b, c, a, d, which is not the order expected from Sorted, so arrival
    // order cannot pass for sorting.
    EXPECT_TRUE(board.Take("torvane/b/status", Status("b", "live"), now));
    EXPECT_TRUE(board.Take("torvane/c/status", Status("c", "no_signal"), now));
    EXPECT_TRUE(board.Take("torvane/a/status", Status("a", "live"), now));
    EXPECT_TRUE(board.Take("torvane/a/part", Part("a", 1, true), now));
    EXPECT_TRUE(board.Take("torvane/a/part", Part("a", 2, false), now));
    EXPECT_FALSE(board.Take("torvane/a/part", Part("a", 2, false), now)); // repeat
    EXPECT_TRUE(board.Take("torvane/a/part", Part("a", 3, true), now));
    // An offline message from a station not heard of before still makes a tile.
    EXPECT_TRUE(
        board.Take("torvane/d/status", QByteArray::fromStdString(OfflineMessage("d")), now));
    // Not ours: ignored and counted, nothing made of it.
    EXPECT_FALSE(board.Take("torvane/e/part", "not json", now));
    EXPECT_FALSE(board.Take("torvane/e/part", R"({"v":9})", now));
    EXPECT_FALSE(board.Take("other/e/part", Part("e", 1, true), now));
    // The repeat above was refused as well but is not counted here: the three are the bad text,
    // the unknown version and the foreign topic.
    EXPECT_EQ(board.Ignored(), 3);
    EXPECT_EQ(board.Count(), 4u);

    const SPlantTile* a = board.Tile("a");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->HourParts(), 3);
    // Two good parts of three give 66.7 %, under the 95 % mark, which puts a ahead of b in the
    // order below.
    EXPECT_NEAR(a->HourYield(), 200.0 / 3, 1e-9);
    EXPECT_TRUE(a->bLastPartOk);
    std::vector<QString> order;
    for (const SPlantTile* t : board.Sorted())
        order.push_back(t->strStation);
    // offline, no signal, yield under 95 %, fine
    EXPECT_EQ(order, (std::vector<QString>{"d", "c", "a", "b"}));
    // One millisecond beyond the hour the window is empty, while the tile remains: the pointer
    // taken before is read again after ageing.
    board.Age(now + CPlantBoard::kHourMs + 1);
    EXPECT_EQ(a->HourParts(), 0);
}

TEST(PlantBoard, StationsOfEqualRankComeInTheOrderTheyAreNumbered) {
    CPlantBoard board;
    const std::int64_t now = 1797000000000;
    for (const char* id : {"sim10", "sim2", "line-b", "sim1", "sim02", "line-a", "sim100", "s"})
        ASSERT_TRUE(board.Take(QString("torvane/%1/status").arg(id), Status(id, "live"), now));
    std::vector<QString> order;
    for (const SPlantTile* t : board.Sorted())
        order.push_back(t->strStation);
    EXPECT_EQ(order, (std::vector<QString>{"line-a", "line-b", "s", "sim1", "sim02", "sim2",
                                           "sim10", "sim100"}));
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

// What a hostile or broken publisher sends is refused and counted, and none of it keeps a
// genuine message of the same station out afterwards (a spoofed run or seq once hid them all).
TEST(PlantBoard, HostileMessagesAreRefusedCountedAndShadowNothing) {
    const std::int64_t now = 1797000000000;
    const std::string big(CPlantBoard::kMaxMessageBytes, 'x');
    const struct {
        const char* what;
        QString topic;
        QByteArray payload;
        bool taken; // a plausible message is taken, but must hide nothing
    } kCases[] = {
        {"run far in the future", "torvane/a/part", R"({"v":1,"station":"a","run":9e18,"seq":1})",
         false},
        {"seq beyond exact numbers", "torvane/a/part",
         R"({"v":1,"station":"a","run":100,"seq":1e300})", false},
        {"seq not whole", "torvane/a/event", R"({"v":1,"station":"a","run":100,"seq":1.5})", false},
        {"seq not a number", "torvane/a/part", R"({"v":1,"station":"a","run":100,"seq":"9"})",
         false},
        {"a huge seq of the genuine run", "torvane/a/part",
         R"({"v":1,"station":"a","run":100,"seq":1e15,"ok":true})", true},
        {"a later run", "torvane/a/part",
         R"({"v":1,"station":"a","run":1796999999999,"seq":1,"ok":true})", true},
        {"station id with spaces", "torvane/a b/part", Part("a b", 1, true), false},
        {"station id with SQL", "torvane/x';DROP TABLE parts;--/status", Status("x", "live"),
         false},
        {"station id too long", "torvane/" + QString(65, 'a') + "/status",
         Status(std::string(65, 'a'), "live"), false},
        {"station field not the topic's", "torvane/b/status", Status("a", "live"), false},
        {"retained junk status", "torvane/junk1/status", R"({"v":1,"station":"junk1"})", false},
        {"status with cameras of the wrong type", "torvane/junk2/status",
         R"({"v":1,"station":"junk2","online":true,"product":"p","operator":"","cameras":[1]})",
         false},
        {"above the size limit", "torvane/a/event",
         QByteArray(R"({"v":1,"station":"a","run":100,"seq":7,"x":")") + big.c_str() + "\"}",
         false},
    };
    CPlantBoard board;
    std::int64_t refused = 0;
    for (const auto& c : kCases) {
        EXPECT_EQ(board.Take(c.topic, c.payload, now), c.taken) << c.what;
        refused += c.taken ? 0 : 1;
        EXPECT_EQ(board.Ignored(), refused) << c.what;
    }
    EXPECT_EQ(board.TooLarge(), 1);
    EXPECT_EQ(board.Implausible(), 4);
    EXPECT_EQ(board.Count(), 1u) << "no tile made of a refused message";
    // The genuine parts of station a all count.
    for (int seq = 1; seq <= 20; ++seq)
        EXPECT_TRUE(board.Take("torvane/a/part", Part("a", seq, true), now)) << seq;
    EXPECT_FALSE(board.Take("torvane/a/part", Part("a", 20, true), now)) << "a repeat";
    EXPECT_EQ(board.Tile("a")->HourParts(), 22);
}

// Thousands of station ids: the board keeps a bounded number (the rest refused and counted),
// the window shows the most pressing few, each station keeps a bounded amount of its recent
// messages, and stations silent for the set time go.
TEST(PlantDashboard, ManyStationIdsAreBoundedShownInPartAndForgottenWhenSilent) {
    App();
    CPlantWindow window;
    window.OnConnectionChanged(true);
    window.SetMaxShown(100);
    const std::int64_t now = QDateTime::currentMSecsSinceEpoch();
    CPlantBoard& board = window.Board();
    const std::size_t ids = CPlantBoard::kMaxStations + 500;
    for (std::size_t i = 0; i < ids; ++i) {
        const std::string id = "s" + std::to_string(i);
        board.Take(QString::fromStdString("torvane/" + id + "/status"),
                   Status(id, i % 7 ? "live" : "no_signal"), now);
    }
    EXPECT_EQ(board.Count(), CPlantBoard::kMaxStations);
    EXPECT_EQ(board.StationsRefused(), 500);
    window.Refresh();
    ASSERT_EQ(window.TileCount(), 100);
    EXPECT_TRUE(window.TileText(0).contains("NO SIGNAL")) << "the most pressing first";
    EXPECT_TRUE(window.SummaryText().contains(
        QStringLiteral("Stations: %1").arg(CPlantBoard::kMaxStations)))
        << window.SummaryText().toStdString();
    EXPECT_TRUE(window.SummaryText().contains("100 shown")) << window.SummaryText().toStdString();

    // Parts of 40 kB each: what s0 keeps stays within its byte bound.
    const std::string pad(40000, 'p');
    for (int seq = 1; seq <= 60; ++seq) {
        SInspectedPart p;
        p.strOperator = pad;
        board.Take("torvane/s0/part",
                   QByteArray::fromStdString(PartMessage({"s0", 100, seq, 1}, p)), now);
    }
    const SPlantTile* s0 = board.Tile("s0");
    ASSERT_TRUE(s0);
    EXPECT_EQ(s0->HourParts(), 60);
    EXPECT_LE(s0->parts.size() * 40000, static_cast<std::size_t>(CPlantBoard::kKeepBytes));

    board.Take("torvane/s1/status", Status("s1", "live"), now + board.ForgetAfter());
    board.Age(now + board.ForgetAfter() + 1);
    window.Refresh();
    EXPECT_EQ(board.Count(), 1u) << "only the station heard from lately";
    EXPECT_EQ(window.TileCount(), 1);
    EXPECT_EQ(window.TileStation(0), "s1");
}

// A tile reads at a glance: the yield of each five minutes of the last hour (parts are counted
// in the minute they were made, also when they come late) and the item failing most.
TEST(PlantBoard, TheSparklineFollowsTheHourAndTheMostFailedItemIsNamed) {
    const std::int64_t now = 1797000000000 - 1797000000000 % 300000 + 299000;
    CPlantBoard board;
    int seq = 0;
    const auto part = [&](std::int64_t madeMs, const char* failed) {
        SInspectedPart p;
        p.nTimeMs = madeMs;
        p.bPartOk = failed == nullptr;
        if (failed) {
            p.items.push_back({});
            p.items.back().strName = failed;
            p.items.back().eVerdict = EItemVerdict::kTooLarge;
        }
        board.Take("torvane/a/part",
                   QByteArray::fromStdString(PartMessage({"a", 100, ++seq, madeMs}, p)), now);
    };
    for (int i = 0; i < 4; ++i)
        part(now - 50 * 60000, i == 0 ? "槽深" : nullptr); // 75 % eleven bins ago
    part(now - 1000, "头径尺寸");
    part(now - 2000, "头径尺寸");
    const SPlantTile* a = board.Tile("a");
    ASSERT_TRUE(a);
    const std::vector<double> bins = a->YieldBins(now, 12);
    ASSERT_EQ(bins.size(), 12u);
    EXPECT_DOUBLE_EQ(bins[1], 75.0);
    EXPECT_DOUBLE_EQ(bins[11], 0.0);
    EXPECT_EQ(bins[5], -1.0) << "no parts then";
    EXPECT_EQ(a->TopFailing(), (std::pair<QString, int>{QString::fromUtf8("头径尺寸"), 2}));
    board.Age(now + 15 * 60000); // the first parts are past the hour now
    EXPECT_EQ(a->HourParts(), 2);
}

// The broker goes away: the dashboard keeps each station's last known state marked unknown
// instead of calling it OFFLINE, and the station's link says it has no broker; both come back.
TEST(PlantDashboard, WithoutABrokerStationsAreUnknownNotOfflineAndTheLinkSaysSo) {
    App();
    CTestBroker broker;
    ASSERT_TRUE(broker.Start());
    SPlantSettings settings;
    settings.strHost = "127.0.0.1";
    settings.nPort = broker.Port();
    settings.strStationId = "line-20";
    settings.strQueuePath = broker.Folder() / "line-20-queue.db";
    SPlantStatus status{"2.00", "en", "616405_001", "alice", true, {{"CCD1", "live", 10}}};
    CPlantLink link(settings, status);
    CPlantWindow window;
    CPlantSubscriber subscriber("127.0.0.1", broker.Port());
    QObject::connect(&subscriber, &CPlantSubscriber::MessageArrived, &window,
                     &CPlantWindow::OnMessage);
    QObject::connect(&subscriber, &CPlantSubscriber::ConnectionChanged, &window,
                     &CPlantWindow::OnConnectionChanged);
    ASSERT_TRUE(subscriber.Start());
    const auto tileSays = [&](const char* text) {
        return Pump(
            [&] {
                window.Refresh();
                return window.TileCount() == 1 && window.TileText(0).contains(text);
            },
            10s);
    };
    ASSERT_TRUE(tileSays("line-20  online"));
    EXPECT_TRUE(Pump([&] { return link.LinkText() == "Plant: connected"; }, 5s))
        << link.LinkText().toStdString();

    broker.Stop();
    EXPECT_TRUE(tileSays("unknown — no broker")) << window.TileText(0).toStdString();
    EXPECT_FALSE(window.TileText(0).contains("OFFLINE"));
    EXPECT_TRUE(window.TileText(0).contains("616405_001")) << "the last known state stays";
    link.OnPartInspected(SInspectedPart{});
    EXPECT_TRUE(Pump([&] { return link.LinkText() == "Plant: no broker, 1 waiting"; }, 5s))
        << link.LinkText().toStdString();

    ASSERT_TRUE(broker.Start());
    EXPECT_TRUE(tileSays("line-20  online")) << window.TileText(0).toStdString();
    EXPECT_TRUE(Pump([&] { return link.LinkText() == "Plant: connected"; }, 15s))
        << link.LinkText().toStdString();
}

// The dashboard logs in as a station does: against a broker that wants a password it is
// refused without one (and says so) and gets the stations' messages with it.
TEST(PlantDashboard, LogsInWithTheStationsUserAndPasswordFile) {
    App();
    CTempFolder secrets;
    const std::string passwords = secrets / "passwords";
    ASSERT_EQ(std::system(("mosquitto_passwd -b -c " + passwords + " plant right").c_str()), 0);
    CTestBroker broker("allow_anonymous false\npassword_file " + passwords + "\n");
    ASSERT_TRUE(broker.Start());
    const std::string right = secrets / "right";
    std::ofstream(right) << "right\n";
    chmod(right.c_str(), 0600);
    const std::string ini = secrets / "setup.ini";
    std::ofstream(ini) << "[Plant]\nBroker=127.0.0.1:" << broker.Port()
                       << "\nUser=plant\nPasswordFile=" << right << "\n";

    CPlantSubscriber anonymous("127.0.0.1", broker.Port());
    QStringList said;
    QObject::connect(&anonymous, &CPlantSubscriber::Problem,
                     [&](const QString& text) { said << text; });
    ASSERT_TRUE(anonymous.Start());
    EXPECT_TRUE(Pump([&] { return !said.isEmpty(); }, 5s));
    EXPECT_TRUE(said.value(0).contains("not authorised")) << said.join('\n').toStdString();
    EXPECT_FALSE(anonymous.IsConnected());

    CPlantSubscriber subscriber(ReadPlantSettingsFrom(ini));
    CPlantWindow window;
    QObject::connect(&subscriber, &CPlantSubscriber::MessageArrived, &window,
                     &CPlantWindow::OnMessage);
    ASSERT_TRUE(subscriber.Start());
    ASSERT_TRUE(Pump([&] { return subscriber.IsConnected(); }, 5s));
    SPlantSettings station = ReadPlantSettingsFrom(ini);
    station.strStationId = "line-21";
    station.strQueuePath = broker.Folder() / "line-21-queue.db";
    CPlantPublisher publisher(station, {});
    publisher.SetStatus(StatusMessage("line-21", 1, SPlantStatus{}));
    EXPECT_TRUE(Pump([&] { return window.Board().Tile("line-21") != nullptr; }, 5s));
}

// The broker configuration the README gives: each station's user writes only its own topics
// (and takes its user name as client id, so no one can push it off), the dashboard's user reads
// them all; a station posing as another reaches no dashboard.
TEST(PlantDashboard, TheReadmesAclLetsAStationPublishOnlyAsItself) {
    App();
    CTempFolder secrets;
    const std::string passwords = secrets / "passwords";
    ASSERT_EQ(std::system(("mosquitto_passwd -b -c " + passwords + " plant right && " +
                           "mosquitto_passwd -b " + passwords + " line-30 right && " +
                           "mosquitto_passwd -b " + passwords + " line-31 right")
                              .c_str()),
              0);
    const std::string acl = secrets / "torvane.acl";
    std::ofstream(acl) << "user plant\ntopic read torvane/#\npattern write torvane/%u/#\n";
    CTestBroker broker("allow_anonymous false\npassword_file " + passwords + "\nacl_file " + acl +
                       "\nuse_username_as_clientid true\n");
    ASSERT_TRUE(broker.Start());
    const std::string right = secrets / "right";
    std::ofstream(right) << "right\n";
    chmod(right.c_str(), 0600);
    const auto login = [&](const std::string& user, const std::string& station) {
        SPlantSettings s;
        s.strHost = "127.0.0.1";
        s.nPort = broker.Port();
        s.strUser = user;
        s.strPasswordFile = right;
        s.strStationId = station;
        s.strQueuePath = broker.Folder() / (user + "-queue.db");
        return s;
    };
    CPlantWindow window;
    CPlantSubscriber subscriber(login("plant", ""));
    QObject::connect(&subscriber, &CPlantSubscriber::MessageArrived, &window,
                     &CPlantWindow::OnMessage);
    ASSERT_TRUE(subscriber.Start());
    ASSERT_TRUE(Pump([&] { return subscriber.IsConnected(); }, 5s));

    SPlantStatus genuine{"2.00", "en", "616405_001", "alice", true, {}};
    CPlantPublisher station(login("line-30", "line-30"), {});
    station.SetStatus(StatusMessage("line-30", 1, genuine));
    SPlantStatus spoof = genuine;
    spoof.strProduct = "SPOOF";
    CPlantPublisher poser(login("line-31", "line-30"), {}); // user line-31 posing as line-30
    CPlantPublisher honest(login("line-31", "line-31"), {});
    ASSERT_TRUE(WaitUntil([&] { return station.IsConnected() && poser.IsConnected(); }, 5s));
    poser.SetStatus(StatusMessage("line-30", 2, spoof));
    honest.SetStatus(StatusMessage("line-31", 1, spoof));
    ASSERT_TRUE(Pump([&] { return window.Board().Tile("line-31") != nullptr; }, 5s));
    Pump([] { return false; }, 500ms); // the poser's status, had it passed, would be here now
    const SPlantTile* tile = window.Board().Tile("line-30");
    ASSERT_TRUE(tile);
    EXPECT_EQ(tile->strProduct, "616405_001");
    EXPECT_TRUE(station.IsConnected()) << "the poser did not take the station's client id";
}
