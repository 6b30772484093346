#pragma once
// A temporary application folder with Database/Results.db, and parts made to order.
#include "AppUtil.h"
#include "InspectedPart.h"
#include "ResultsDb.h"
#include "TempFolder.h"

#include <QApplication>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <vector>

// Made once and never destroyed (Qt SQL's globals go before a static QApplication would).
inline QApplication& HistoryApp() {
    static int argc = 1;
    static char name[] = "app_history_test";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// A part of product "P1" at `timeMs` with `items` items: item k measures value + k, limits
// [k, k + 2]; the part passes when every value lies within.
inline SInspectedPart MakePart(std::int64_t timeMs, double value, int items = 15,
                               const std::string& product = "P1") {
    SInspectedPart part;
    part.nTimeMs = timeMs;
    part.strProduct = product;
    part.strOperator = "alice";
    part.strTrigger = "lock";
    part.nFrame[0] = timeMs / 10;
    part.bPartOk = true;
    part.bCameraInspected[0] = true;
    for (int k = 1; k <= items; ++k) {
        SInspectedItem item;
        item.nItemId = k;
        item.strName = "头径尺寸" + std::to_string(k);
        item.nCamera = k % 3;
        item.dValue = value + k;
        item.bHasMin = item.bHasMax = true;
        item.dMin = k;
        item.dMax = k + 2;
        item.eVerdict = item.dValue < item.dMin   ? EItemVerdict::kTooSmall
                        : item.dValue > item.dMax ? EItemVerdict::kTooLarge
                                                  : EItemVerdict::kPass;
        if (item.eVerdict != EItemVerdict::kPass)
            part.bPartOk = part.bCameraOk[item.nCamera] = false;
        part.items.push_back(item);
    }
    return part;
}

// A part log of `parts` parts, then `bytes` of random bytes written over it from page `page`
// on (4096-byte pages), as a failing disk or a stray write would leave it.
inline void WriteDamagedLog(const std::string& path, int parts, int page, int bytes) {
    {
        CResultsDb db;
        ASSERT_TRUE(db.Open(path));
        std::vector<SInspectedPart> list;
        for (int i = 0; i < parts; ++i)
            list.push_back(MakePart(1'700'000'000'000 + i, 0.5));
        ASSERT_TRUE(db.InsertParts(list));
    }
    std::string noise(static_cast<std::size_t>(bytes), '\0');
    unsigned state = 12345;
    for (char& c : noise)
        c = static_cast<char>((state = state * 1103515245 + 12345) >> 16);
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(static_cast<std::streamoff>(page) * 4096);
    file.write(noise.data(), static_cast<std::streamsize>(noise.size()));
}

class CHistoryFixture : public ::testing::Test {
protected:
    void SetUp() override {
        HistoryApp();
        ASSERT_FALSE(m_folder.Path().empty());
        CAppUtil::OverrideAppFolder(m_folder.Path());
        // A runtime folder of the test's own (the part log keeps parts there when its own
        // folder is full).
        chmod(m_runtime.Path().c_str(), 0700);
        setenv("XDG_RUNTIME_DIR", m_runtime.Path().c_str(), 1);
    }
    void TearDown() override { CAppUtil::OverrideAppFolder(std::string()); }

    std::string DbPath() const { return m_folder / "Database/Results.db"; }

    CTempFolder m_folder;
    CTempFolder m_runtime;
};
