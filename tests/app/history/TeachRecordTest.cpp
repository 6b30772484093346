/*
 * Checks how a save of teach files is compared with what stood there before and reported as one
 * record of changes. The fixture listens to the save notifier and collects the records in m_saves,
 * so a test writes through RecordedSave, the settings dialog or RevertTeachSave and then reads
 * that list. Reports arrive during the call itself, so the tests look at the list at once, without
 * running an event loop.
 */
#include "TeachRecord.h"
#include "CameraSettingsDlg.h"
#include "HistoryFixture.h"
#include "ProductSettings.h"
#include "ProfileFile.h"

#include <QSlider>

namespace {

class TeachRecordTest : public CHistoryFixture {
protected:
    void SetUp() override {
        CHistoryFixture::SetUp();
        // The connection has no receiver object, so Qt does not end it with the fixture. The
        // handle is kept for TearDown, or a later save could call the lambda with a dead this.
        m_connection =
            QObject::connect(&TeachSaveNotifier(), &CTeachSaveNotifier::Saved,
                             [this](const STeachSave& save) { m_saves.push_back(save); });
    }
    void TearDown() override {
        QObject::disconnect(m_connection);
        CHistoryFixture::TearDown();
    }
    // Matches the key alone, not section or file, and returns the first hit. The pointer leads
    // into save.changes, so it dangles once m_saves is cleared or grows.
    const STeachChange* Find(const STeachSave& save, const std::string& key) {
        for (const STeachChange& c : save.changes)
            if (c.strKey == key)
                return &c;
        return nullptr;
    }
    std::vector<STeachSave> m_saves;
    QMetaObject::Connection m_connection;
};

TEST_F(TeachRecordTest, SnapshotReportsChangedAddedAndRemovedKeysOnly) {
    const std::string file = m_folder / "Prod/P1/a.ini";
    WriteFileText(file, "[One]\nKeep=1\nChange=2\nGone=3\n[Two]\nSame=x\n");
    // The snapshot has to be taken before the second write, since Changes() compares the files as
    // they are now with what was read here.
    const CTeachFileSnapshot before({file});
    WriteFileText(file, "[one]\nkeep=1\nChange=5\n[Two]\nSame=x\nNew=7\n");
    const std::vector<STeachChange> changes = before.Changes();
    ASSERT_EQ(changes.size(), 3u); // case of the names is no change
    struct Want {
        const char* key;
        const char* before;
        const char* after;
    };
    // An empty text stands for the missing side: New has no old value and Gone no new one.
    const Want wants[] = {{"change", "2", "5"}, {"new", "", "7"}, {"gone", "3", ""}};
    for (const Want& w : wants) {
        // Searched by key, so the order of the changes is left open.
        const auto it = std::find_if(changes.begin(), changes.end(),
                                     [&](const STeachChange& c) { return c.strKey == w.key; });
        ASSERT_NE(it, changes.end()) << w.key;
        EXPECT_EQ(it->strOldValue, w.before);
        EXPECT_EQ(it->strNewValue, w.after);
        EXPECT_EQ(it->strFile, "Prod/P1/a.ini"); // relative to the application folder
    }
}

TEST_F(TeachRecordTest, EachKindOfSaveIsReportedWithWhatItChanged) {
    CProductSettings settings;
    settings.m_strName = "P1";
    const std::string folder = settings.GetProductFolder();
    std::filesystem::create_directories(m_folder / "Data");
    settings.SaveBmpIni();
    settings.SaveItemFile(1);
    WriteProfileString(folder + "ROI.ini", "ROI1", "Width", "100");
    WriteProfileString(m_folder / "Data/setup.ini", "Transparent", "Val1", "128");
    // The files now hold their starting values, so the saves below are real changes, such as Width
    // from 100 to 120.
    m_saves.clear();
    struct Save {
        std::string what;
        std::function<bool()> write;
        // Left empty where no particular key is expected, only that something changed.
        std::string key;
    };
    const Save saves[] = {
        {"camera settings",
         [&] {
             settings.m_nShutter[0] = 77;
             return settings.SaveBmpIni();
         },
         "shutter"},
        {"teach page 1",
         [&] {
             // Flipping every item makes the page's file differ whichever items it holds.
             for (int id = 0; id < kItemCount; ++id)
                 settings.Item(static_cast<ItemId>(id)).IsCheck =
                     !settings.Item(static_cast<ItemId>(id)).IsCheck;
             return settings.SaveItemFile(1);
         },
         ""},
        {"regions", [&] { return WriteProfileString(folder + "ROI.ini", "ROI1", "Width", "120"); },
         "width"},
        {"opacity",
         [&] {
             return WriteProfileString(m_folder / "Data/setup.ini", "Transparent", "Val1", "90");
         },
         "val1"},
    };
    for (const Save& s : saves) {
        m_saves.clear();
        EXPECT_TRUE(RecordedSave(s.what, TeachFiles(folder), s.write));
        ASSERT_EQ(m_saves.size(), 1u) << s.what;
        EXPECT_EQ(m_saves[0].strWhat, s.what);
        EXPECT_FALSE(m_saves[0].changes.empty()) << s.what;
        if (!s.key.empty()) {
            EXPECT_NE(Find(m_saves[0], s.key), nullptr) << s.what;
        }
    }
    // A save that changes nothing is not reported.
    m_saves.clear();
    // The settings still hold the shutter of 77 that the first entry wrote, so the file gets the
    // same values again.
    RecordedSave("camera settings", TeachFiles(folder), [&] { return settings.SaveBmpIni(); });
    EXPECT_TRUE(m_saves.empty());
}

TEST_F(TeachRecordTest, CameraSettingsApplyReportsTheChangedShutter) {
    CProductSettings settings;
    settings.m_strName = "P1";
    settings.SaveBmpIni();
    CCameraSettingsDlg dialog(&settings, nullptr);
    dialog.Slider(0)->setValue(123);
    // No RecordedSave here: the dialog has to report by itself, with 50 from the plain save above
    // as the old value.
    dialog.OnApply();
    ASSERT_EQ(m_saves.size(), 1u);
    EXPECT_EQ(m_saves[0].strWhat, "camera settings");
    const STeachChange* shutter = Find(m_saves[0], "shutter");
    ASSERT_NE(shutter, nullptr);
    EXPECT_EQ(shutter->strOldValue, "50");
    EXPECT_EQ(shutter->strNewValue, "123");
    EXPECT_EQ(shutter->strFile, "Prod/P1/BMP.ini");
}

TEST_F(TeachRecordTest, RevertRestoresTheOldValuesAndIsRecordedItself) {
    const std::string file = m_folder / "Prod/P1/BMP.ini";
    WriteFileText(file, "[Camera1]\nShutter=50\nGain=150\n");
    // Both writes happen inside one recorded save, so they come as one report with two changes.
    RecordedSave("camera settings", {file}, [&] {
        return WriteProfileString(file, "Camera1", "Shutter", "90") &&
               WriteProfileString(file, "Camera1", "Gain", "170");
    });
    ASSERT_EQ(m_saves.size(), 1u);
    // A copy, because m_saves is cleared before the revert uses it.
    const STeachSave save = m_saves[0];
    WriteProfileString(file, "Camera1", "Gain", "175"); // changed again since
    m_saves.clear();
    ASSERT_TRUE(RevertTeachSave(save));
    EXPECT_EQ(ReadProfileString(file, "Camera1", "Shutter", ""), "50");
    EXPECT_EQ(ReadProfileString(file, "Camera1", "Gain", ""), "150");
    ASSERT_EQ(m_saves.size(), 1u);
    EXPECT_EQ(m_saves[0].strWhat, "revert");
    const STeachChange* gain = Find(m_saves[0], "gain");
    ASSERT_NE(gain, nullptr);
    EXPECT_EQ(gain->strOldValue, "175"); // what it really was before the revert
    EXPECT_EQ(gain->strNewValue, "150");
}

} // namespace
