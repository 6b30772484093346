/*
 * Runs a real PLC server and a real inspection against made-up frames and measurements, so a test
 * can act as the PLC and know each verdict beforehand. A PLC trigger starts an inspection, which
 * takes frames from CReadyFrames and calls Engine; Engine takes the next scripted pair and judges
 * it against the limits handed in with the part. SPlcScript is the state shared between the test
 * and the engine, with a mutex around its lists and a hold to keep an inspection unfinished. Set
 * the script or the hold before triggering the part it is meant for.
 */
#pragma once
// A station's inspection and its PLC server in one process, on a temporary application folder
// with two products, and a scripted engine: item 1 (头径尺寸, CCD1) and item 11 (头下长, CCD3)
// take the values of the script, judged against the limits of the product loaded.
#include "AppUtil.h"
#include "InspectSettings.h"
#include "InspectionRunner.h"
#include "PartFrames.h"
#include "PlcStation.h"
#include "PlcTestClient.h"
#include "ProductSettings.h"
#include "StationInspection.h"
#include "TriggerSource.h"

#include "TempFolder.h"

#include <QCoreApplication>

#include <atomic>
#include <future>
#include <memory>
#include <mutex>
#include <vector>

// QCoreApplication keeps references to argc and argv, so these are static. The application is made
// on the first call and never deleted, and every fixture in the process shares it.
inline QCoreApplication& PlcApp() {
    static int argc = 1;
    static char name[] = "app_plc_test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = new QCoreApplication(argc, argv);
    return *app;
}

// Frames that are always there: the engine decides.
class CReadyFrames : public CPartFrameSource {
public:
    SFrameMark Mark() override { return {}; }
    // Ignores the mark and the time allowed and always succeeds, so no part fails for want of a
    // picture. Numbers run on across both slots: the first part gets frames 1 and 2, the next 3
    // and 4.
    bool Take(const SFrameMark&, std::int64_t, SPartFrames& frames) override {
        for (int slot = 0; slot < 2; ++slot) {
            frames.frame[slot] = cv::Mat(8, 8, CV_8UC3, cv::Scalar(0));
            frames.nFrame[slot] = ++m_nFrames;
        }
        return true;
    }
    std::atomic<std::int64_t> m_nFrames{0};
};

struct SPlcScript {
    std::mutex mutex;
    std::vector<std::pair<double, double>> values; // head diameter, length under head; per part
    std::size_t nNext = 0;
    std::vector<double> headMinSeen; // the limit each part was judged against
    // A promise can be fulfilled only once, so a hold is released for good; the shared future lets
    // more than one engine call wait on it.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> bHold{false};
};

// Both limits belong to the good range: with 5.98 to 6.18, a value of 5.98 passes and 6.19 is too
// large.
inline EVerdict Judge(double value, const SItemSetting& limits) {
    return value < limits.dMin   ? EVerdict::kTooSmall
           : value > limits.dMax ? EVerdict::kTooLarge
                                 : EVerdict::kPass;
}

class CPlcStationFixture {
public:
    static constexpr int kHead = static_cast<int>(EInspectItem::kHeadDiameter);
    static constexpr int kLength = static_cast<int>(EInspectItem::kLengthUnderHead);

    // The order matters: the folder is redirected and the product files written before LoadAll,
    // and the PLC station exists before the inspection is handed to it.
    explicit CPlcStationFixture(SPlcSettings plc = {}, int timeoutMs = 5000) {
        PlcApp();
        CAppUtil::OverrideAppFolder(m_app.Path());
        WriteFileText(m_app / "Data/setup.ini", "[CurrentProduct]\nName=616405_001\n");
        Product("616405_001", "5.980", "6.180", "9.000", "11.000");
        Product("700100_002", "7.000", "7.400", "12.000", "14.000");
        m_product.LoadAll();
        plc.strHost = "127.0.0.1";
        plc.nPort = 0; // a free port
        // A test that brings its own product table keeps it; otherwise PLC numbers 1 and 2 select
        // the two products written above.
        if (plc.products.empty())
            plc.products = {{1, "616405_001"}, {2, "700100_002"}};
        m_pPlc = std::make_unique<CPlcStation>(plc, m_product);
        SInspectSettings inspect;
        inspect.bEnabled = true;
        inspect.trigger = *ParseInspectTrigger("plc"); // only the PLC triggers
        inspect.nTimeoutMs = timeoutMs;
        // The engine callback captures this, so the fixture must stay where it was built and
        // outlive the inspection.
        m_pInspection = std::make_unique<CStationInspection>(
            inspect, m_product, nullptr, nullptr, std::make_unique<CReadyFrames>(), nullptr,
            [this](const SInspectionInput& input) { return Engine(input); });
        m_pPlc->SetInspection(m_pInspection.get());
    }
    // A held engine is released first, or its wait would never end. The PLC station goes before
    // the inspection it was given a pointer to. A test that fulfils the promise itself must clear
    // bHold, because a second set_value throws.
    ~CPlcStationFixture() {
        if (m_script.bHold)
            m_script.release.set_value();
        m_pPlc.reset();
        m_pInspection.reset();
        CAppUtil::OverrideAppFolder("");
    }
    int Port() { return m_pPlc->Server().Port(); }
    // Replaces the list but leaves nNext alone: after two scripted parts, a new list is read from
    // its third pair.
    void Script(std::vector<std::pair<double, double>> values) {
        std::lock_guard<std::mutex> lock(m_script.mutex);
        m_script.values = std::move(values);
    }
    std::vector<double> HeadMinSeen() {
        std::lock_guard<std::mutex> lock(m_script.mutex);
        return m_script.headMinSeen;
    }

    // Declared first and so destroyed last, after the members that work on its files.
    CTempFolder m_app;
    CProductSettings m_product;
    SPlcScript m_script;
    std::unique_ptr<CPlcStation> m_pPlc;
    std::unique_ptr<CStationInspection> m_pInspection;

private:
    void Product(const std::string& name, const char* headMin, const char* headMax,
                 const char* lengthMin, const char* lengthMax) {
        WriteFileText(m_app / ("Prod/" + name + "/HdMs.ini"),
                      std::string("[HeadD]\nIsCheck=TRUE\nMinValue=") + headMin +
                          "\nMaxValue=" + headMax + "\n");
        WriteFileText(m_app / ("Prod/" + name + "/WlyRr.ini"),
                      std::string("[HeadXiaLen]\nIsCheck=TRUE\nMinValue=") + lengthMin +
                          "\nMaxValue=" + lengthMax + "\n");
    }
    // Waits while held, before taking a pair, so values scripted during the hold still apply to
    // this part.
    SInspectionResult Engine(const SInspectionInput& input) {
        if (m_script.bHold)
            m_script.released.wait();
        // Used once the script runs out: 6.05 and 10.0 pass for 616405_001 but are both too small
        // for 700100_002, which shows which product's limits were in force.
        std::pair<double, double> values{6.05, 10.0};
        {
            std::lock_guard<std::mutex> lock(m_script.mutex);
            if (m_script.nNext < m_script.values.size())
                values = m_script.values[m_script.nNext++];
            m_script.headMinSeen.push_back(input.items[kHead].dMin);
        }
        SInspectionResult result;
        result.bPartPresent = true;
        result.dElapsedMs = 4.5;
        SItemResult& head = result.items[kHead];
        head.eVerdict = Judge(values.first, input.items[kHead]);
        head.bHasValue = true;
        head.dValue = values.first;
        SItemResult& length = result.items[kLength];
        length.eVerdict = Judge(values.second, input.items[kLength]);
        length.bHasValue = true;
        length.dValue = values.second;
        // The head counts for the first camera and the length for the third; the second has no
        // scripted item and always passes, so bPass leaves it out.
        result.cameraPass = {head.eVerdict == EVerdict::kPass, true,
                             length.eVerdict == EVerdict::kPass};
        result.bPass = result.cameraPass[0] && result.cameraPass[2];
        return result;
    }
};
