// Inspection with the real programs under Xvfb: simulated parts, a share of them defective,
// judged every 250 ms on the demo product; the station's verdicts, the NG pulses on the
// simulated output card and the results view's counts agree with the simulator's truth file.
#include "EndToEndFixture.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace {

using namespace e2e;

struct SLoggedPart {
    long long part1 = 0, part2 = 0;
    std::string verdict; // OK, NG, TIME-OUT, NO PART
    bool ng[3] = {false, false, false};
};

// The camera whose items catch a defect kind: the head's from the top (CCD1), the head's side
// (CCD2) and the shank (CCD3); a wrong head size shows in both views of the head.
bool CameraCatches(int camera, const std::string& defect) {
    static const std::set<std::string> head = {"plugged-recess", "broken-pin", "off-centre-recess",
                                               "blemish", "wrong-head-size"};
    static const std::set<std::string> shank = {"damaged-thread", "short", "long",
                                                "missing-tail-point"};
    if (camera == 0)
        return head.count(defect) > 0;
    if (camera == 1)
        return defect == "wrong-head-size";
    return shank.count(defect) > 0;
}

std::vector<SLoggedPart> LoggedParts(const std::string& log) {
    static const std::regex line(
        "inspected part: frames \\d+ \\d+ parts (\\d+) (\\d+) (OK|NG|TIME-OUT|NO PART) \\(([^)]*)\\)");
    std::vector<SLoggedPart> parts;
    for (auto it = std::sregex_iterator(log.begin(), log.end(), line); it != std::sregex_iterator();
         ++it) {
        SLoggedPart part;
        part.part1 = std::stoll((*it)[1]);
        part.part2 = std::stoll((*it)[2]);
        part.verdict = (*it)[3];
        for (int c = 0; c < 3; ++c)
            part.ng[c] = (*it)[4].str().find("CCD" + std::to_string(c + 1) + " NG") !=
                         std::string::npos;
        parts.push_back(part);
    }
    return parts;
}

// Part number -> defect name, from the truth file's JSON lines.
std::map<long long, std::string> TruthDefects(const std::string& text) {
    static const std::regex fields("\"part\":\\s*(\\d+).*?\"defect\":\\s*\"([^\"]+)\"");
    std::map<long long, std::string> defects;
    std::istringstream lines(text);
    std::string lineText;
    std::smatch match;
    while (std::getline(lines, lineText))
        if (std::regex_search(lineText, match, fields))
            defects[std::stoll(match[1])] = match[2];
    return defects;
}

long long Statistic(const std::string& log, const std::string& camera, const std::string& name) {
    const std::regex re("inspection statistics " + camera + ":.*? " + name + " (\\d+)");
    std::smatch match;
    return std::regex_search(log, match, re) ? std::stoll(match[1]) : -1;
}

TEST_F(StationEndToEnd, InspectedPartsAgreeWithTheSimulatorsTruth) {
    const std::string outputs = m_app / "outputs";
    const std::string truth = m_app / "truth.jsonl";
    WriteFileText(m_app / "Data/setup.ini",
                  "[Capture]\nSource=simulated\nSimulatedDefects=0.3\nSimulatedSpread=0\n"
                  "SimulatedPartSeconds=0.3\nSimulatedTruth=" + truth +
                      "\n[RS232COM]\nPortNo=NONE\n[PortAddress]\nDevice=sim\n"
                      "[OutputCard]\nDevice=sim:" + outputs +
                      "\n[Inspect]\nEnabled=1\nTrigger=every:250\nLogParts=1\n"
                      "[BMPDisplay]\nMode=结果显示\n");
    std::filesystem::create_directories(m_app / "Prod/616405_001");
    for (const char* file : {"HdMs.ini", "WlyHd.ini", "WlyRr.ini", "ROI.ini"})
        std::filesystem::copy_file(std::string(TORVANE_SOURCE_DIR) + "/resources/demo-product/" + file,
                                   m_app / ("Prod/616405_001/" + std::string(file)));
    m_station = StartStation();
    ASSERT_TRUE(WaitForVisibleStation()) << ReadFileText(m_app / "station.log");

    // The output word, watched every 2 ms until the station has ended: each rising edge of
    // "测量NG" (line 7) is one NG part, of any camera line one part.
    std::atomic<int> ngPulses{0}, pulses{0};
    std::atomic<bool> stop{false};
    std::thread watcher([&] {
        unsigned last = 0;
        while (!stop) {
            const std::string text = ReadFileText(outputs);
            const unsigned word = text.empty() ? last : std::stoul(text, nullptr, 16);
            ngPulses += (word & 0x80) && !(last & 0x80);
            pulses += (word & 0x3F) && !(last & 0x3F);
            last = word;
            usleep(2000);
        }
    });
    // Until the simulator has shown 60 parts.
    WaitFor(
        [&] {
            const std::string shown = ReadFileText(truth);
            return std::count(shown.begin(), shown.end(), '\n') >= 60;
        },
        90000);
    SaveShot(GrabScreen(), "inspection-results-view.png");
    kill(m_station, SIGTERM);
    EXPECT_EQ(WaitExit(m_station, 10000), 0);
    m_station = -1;
    stop = true;
    watcher.join();

    const std::string log = ReadFileText(m_app / "station.log");
    const std::vector<SLoggedPart> parts = LoggedParts(log);
    const std::map<long long, std::string> defects = TruthDefects(ReadFileText(truth));
    // Each camera is judged against the part its own frame showed (the two simulated cameras
    // change parts a frame or so apart, so a trigger may find them on neighbouring parts).
    std::set<long long> judged;
    int agree = 0, mixed = 0, ng = 0, ccd1Ng = 0, present = 0, timedOut = 0;
    for (const SLoggedPart& p : parts) {
        if (p.verdict == "NO PART")
            continue;
        ++present;
        ng += p.verdict != "OK";
        ccd1Ng += p.ng[0] || p.verdict == "TIME-OUT";
        if (p.verdict == "TIME-OUT") { // NG without frames: nothing to hold against the truth
            ++timedOut;
            continue;
        }
        mixed += p.part1 != p.part2;
        ASSERT_TRUE(defects.count(p.part1) && defects.count(p.part2))
            << "part " << p.part1 << "/" << p.part2 << " not in the truth file";
        bool allAgree = true;
        for (int c = 0; c < 3; ++c) {
            const std::string& defect = defects.at(c == 0 ? p.part1 : p.part2);
            EXPECT_EQ(p.ng[c], CameraCatches(c, defect))
                << "CCD" << c + 1 << " on part " << (c == 0 ? p.part1 : p.part2) << " ("
                << defect << ") judged " << (p.ng[c] ? "NG" : "OK");
            allAgree = allAgree && p.ng[c] == CameraCatches(c, defect);
        }
        agree += allAgree;
        judged.insert(p.part1);
    }
    std::printf("inspected %d, parts %zu, agreeing %d, on neighbouring parts %d, time-outs %d, "
                "NG %d, NG pulses %d, pulses %d\n",
                present, judged.size(), agree, mixed, timedOut, ng, ngPulses.load(), pulses.load());
    EXPECT_GE(judged.size(), 50u);
    EXPECT_EQ(agree, present - timedOut);
    EXPECT_LE(timedOut * 20, present); // a loaded machine may miss the 500 ms now and then
    // Every part is one pulse on the camera lines, every NG part one on "测量NG".
    EXPECT_EQ(ngPulses, ng);
    EXPECT_EQ(pulses, present);
    // The results view counted the same parts.
    EXPECT_EQ(Statistic(log, "CCD1", "total"), present) << log.substr(log.size() > 3000 ? log.size() - 3000 : 0);
    EXPECT_EQ(Statistic(log, "CCD1", "failed"), ccd1Ng);
    EXPECT_EQ(Statistic(log, "CCD3", "total"), present);
}

} // namespace
