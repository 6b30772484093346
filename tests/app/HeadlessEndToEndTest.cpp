// The headless station: "Torvane_E.exe --headless" with no display at all runs the station core
// with the application folder's settings (simulated cameras, a period trigger, the simulated
// output card, the part log) and logs to Log/; SIGTERM ends it cleanly, its capture service
// with it.
#include "EndToEndFixture.h"

#include "ResultsDb.h"

namespace {

using namespace e2e;

TEST_F(StationEndToEnd, HeadlessStationJudgesPartsWithoutADisplayAndEndsOnSigterm) {
    const std::string outputs = m_app / "outputs";
    WriteFileText(m_app / "Data/setup.ini",
                  "[Capture]\nSource=simulated\nSimulatedSpread=0\n[RS232COM]\nPortNo=NONE\n"
                  "[PortAddress]\nDevice=sim\n[OutputCard]\nDevice=sim:" +
                      outputs + "\n[Inspect]\nEnabled=1\nTrigger=every:200\nLogParts=1\n");
    std::filesystem::create_directories(m_app / "Prod/616405_001");
    for (const char* file : {"HdMs.ini", "WlyHd.ini", "WlyRr.ini", "ROI.ini"})
        std::filesystem::copy_file(std::string(TORVANE_SOURCE_DIR) + "/resources/demo-product/" +
                                       file,
                                   m_app / ("Prod/616405_001/" + std::string(file)));
    // No display and no platform: nothing may need one.
    const std::vector<std::string> env = {"XDG_RUNTIME_DIR=" + m_runtime.Path(),
                                          "TORVANE_FRAME_SECTION=" +
                                              std::string(getenv("TORVANE_FRAME_SECTION"))};
    m_station = Spawn({m_app / "Torvane_E.exe", "--headless"}, env, m_app / "station.log");

    // Parts judged on frames: a verdict line of a camera on the card, and in the log.
    const std::string log = m_app / "Log/Torvane_E.log";
    ASSERT_TRUE(WaitFor(
        [&] {
            const std::string text = ReadFileText(log);
            return text.find("inspected part:") != std::string::npos &&
                   text.find(" OK (CCD1") != std::string::npos;
        },
        30000))
        << ReadFileText(log) << ReadFileText(m_app / "station.log");
    EXPECT_TRUE(WaitFor(
        [&] {
            const std::string text = ReadFileText(outputs);
            return !text.empty() && (std::stoul(text, nullptr, 16) & 0x3F) != 0;
        },
        5000))
        << ReadFileText(outputs);
    EXPECT_FALSE(OurCaptureServices().empty());

    kill(m_station, SIGTERM);
    EXPECT_EQ(WaitExit(m_station, 10000), 0) << ReadFileText(log);
    m_station = -1;
    EXPECT_TRUE(WaitFor([&] { return OurCaptureServices().empty(); }, 3000));
    EXPECT_EQ(ReadFileText(outputs), "0x0000\n"); // switched off at the end
    EXPECT_NE(ReadFileText(log).find("headless station ended"), std::string::npos);
    CResultsDb db;
    ASSERT_TRUE(db.Open(m_app / "Database/Results.db"));
    EXPECT_FALSE(db.LatestParts("616405_001", 5).empty());
}

} // namespace
