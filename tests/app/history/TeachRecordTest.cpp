/*
 * Checks how a save of settings files is recorded and taken back. RecordedSave gets a label, the
 * files to watch and a function that writes; the files are compared before and after it, and if a
 * value changed in meaning, one STeachSave goes out through the Saved signal. The fixture collects
 * these, so each test writes files in a temporary application folder and then looks at what
 * arrived. RevertTeachSave works from such a record and is recorded in turn, and the last test
 * checks the text it puts back without any files.
 */
#include "TeachRecord.h"
#include "CameraSettingsDlg.h"
#include "HistoryFixture.h"
#include "ProductSettings.h"
#include "ProfileFile.h"

#include <QSlider>
#include <filesystem>

namespace {

// Listens to the notifier that the whole application shares, so saves made by settings objects and
// dialogs arrive here as well.
class TeachRecordTest : public CHistoryFixture {
protected:
    void SetUp() override {
        CHistoryFixture::SetUp();
        // The handle is kept because the lambda is connected without a context object: Qt would
        // not cut the connection when the fixture goes away.
        m_connection =
            QObject::connect(&TeachSaveNotifier(), &CTeachSaveNotifier::Saved,
                             [this](const STeachSave& save) { m_saves.push_back(save); });
    }
    void TearDown() override {
        // Without this, a save in a later test would call the lambda with a `this` that is gone.
        QObject::disconnect(m_connection);
        CHistoryFixture::TearDown();
    }
    // Gives the first change with this key in whatever section, compared in exact case, or null.
    // The pointer leads into `save` and is good only as long as that record is neither changed nor
    // destroyed.
    const STeachChange* Find(const STeachSave& save, const std::string& key) {
        for (const STeachChange& c : save.changes)
            if (c.strKey == key)
                return &c;
        return nullptr;
    }
    // Filled during the signal itself, since a lambda without a context object is called directly,
    // so it can be read as soon as the save returns.
    std::vector<STeachSave> m_saves;
    QMetaObject::Connection m_connection;
};

TEST_F(TeachRecordTest, SnapshotReportsChangedAddedAndRemovedKeysOnly) {
    const std::string file = m_folder / "Prod/P1/a.ini";
    WriteFileText(file, "[One]\nKeep=1\nChange=2\nGone=3\n[Two]\nSame=x\n");
    // Takes the old state when it is constructed, so it must stand before the second write.
    // Changes() then compares that state with the files as they are by then.
    const CTeachFileSnapshot before({file});
    WriteFileText(file, "[one]\nkeep=1\nChange=5\n[Two]\nSame=x\nNew=7\n");
    const std::vector<STeachChange> changes = before.Changes();
    ASSERT_EQ(changes.size(), 3u); // case of the names is no change
    struct Want {
        const char* key;
        const char* before;
        const char* after;
    };
    // An empty text on one side means the key was missing there: New was added, Gone was removed.
    const Want wants[] = {{"Change", "2", "5"}, {"New", "", "7"}, {"Gone", "3", ""}};
    for (const Want& w : wants) {
        const auto it = std::find_if(changes.begin(), changes.end(),
                                     [&](const STeachChange& c) { return c.strKey == w.key; });
        ASSERT_NE(it, changes.end()) << w.key;
        EXPECT_EQ(it->strOldValue, w.before);
        EXPECT_EQ(it->strNewValue, w.after);
        EXPECT_EQ(it->strFile, "Prod/P1/a.ini"); // relative to the application folder
    }
}

// A save records what changed in meaning, under the names as the file spells them: a flag in
// another case or a number in another form is no change.
TEST_F(TeachRecordTest, OnlyValuesThatChangedInMeaningAreReportedAsTheFileSpellsThem) {
    struct Case {
        const char* before;
        const char* after;
        bool reported;
    };
    // Flags are compared without regard to case and numbers by value, so "1" equals "1.000". Other
    // text is compared exactly: "abc" and "ABC" differ, and "1x" is no number and so differs from
    // "1". An empty value is not the same as 0.
    const Case cases[] = {
        {"TRUE", "true", false},  {"False", "false", false}, {"1", "1.000", false},
        {"6.180", "6.18", false}, {" 2.5", "2.500", false},  {"6.180", "6.050", true},
        {"TRUE", "false", true},  {"abc", "ABC", true},      {"1", "1x", true},
        {"", "0", true},
    };
    const std::string file = m_folder / "Prod/P1/HdMs.ini";
    for (const Case& c : cases) {
        WriteFileText(file, std::string("[HeadD]\nMaxValue=") + c.before + "\n");
        const CTeachFileSnapshot before({file});
        WriteFileText(file, std::string("[HeadD]\nMaxValue=") + c.after + "\n");
        const std::vector<STeachChange> changes = before.Changes();
        ASSERT_EQ(changes.size(), c.reported ? 1u : 0u) << c.before << " -> " << c.after;
        if (c.reported) {
            EXPECT_EQ(changes[0].strSection, "HeadD");
            EXPECT_EQ(changes[0].strKey, "MaxValue");
        }
    }
}

// One edit on a product file of an older station (flags in upper case, keys missing) records
// that one value and leaves the rest of the file as it was.
TEST_F(TeachRecordTest, OneEditOfATeachPageRecordsOneValue) {
    CProductSettings settings;
    settings.m_strName = "P1";
    // The folder comes with its trailing separator, so file names are simply appended.
    const std::string file = settings.GetProductFolder() + "HdMs.ini";
    const std::string before = "[HeadD]\r\nIsCheck=TRUE\r\nMinValue=5.900\r\nMaxValue=6.180\r\n"
                               "[DianD]\r\nIsCheck=TRUE\r\nMaxValue=3.000\r\n";
    WriteFileText(file, before);
    // Loaded before the edit, so that the values not edited are the file's own and writing the
    // page again doesn't change their meaning.
    settings.LoadItemFile(0);
    settings.Item(ItemId::HeadD).MaxValue = 6.050;
    // Returns what the writing function returned, so a failed write would show here.
    ASSERT_TRUE(RecordedSave("teach page 0", TeachFiles(settings.GetProductFolder()),
                             [&] { return settings.SaveItemFile(0); }));
    ASSERT_EQ(m_saves.size(), 1u);
    // [DianD] has no MinValue in the file, though the settings hold a default for it. The save
    // must not add that key, or a second change would be counted.
    ASSERT_EQ(m_saves[0].changes.size(), 1u);
    const STeachChange& change = m_saves[0].changes[0];
    EXPECT_EQ(change.strFile, "Prod/P1/HdMs.ini");
    EXPECT_EQ(change.strSection, "HeadD");
    EXPECT_EQ(change.strKey, "MaxValue");
    EXPECT_EQ(change.strOldValue, "6.180");
    EXPECT_EQ(change.strNewValue, "6.050");
    std::string expected = before;
    // "6.180" occurs once in the text, so just that place is replaced. The comparison of the whole
    // file also covers the CRLF endings, the upper-case flags and the missing key.
    expected.replace(expected.find("6.180"), 5, "6.050");
    EXPECT_EQ(ReadFileText(file), expected);
}

TEST_F(TeachRecordTest, EachKindOfSaveIsReportedWithWhatItChanged) {
    CProductSettings settings;
    settings.m_strName = "P1";
    const std::string folder = settings.GetProductFolder();
    std::filesystem::create_directories(m_folder / "Data");
    // The files are written once beforehand, so the saves in the table change existing values
    // rather than create files.
    settings.SaveBmpIni();
    settings.SaveItemFile(1);
    WriteProfileString(folder + "ROI.ini", "ROI1", "Width", "100");
    WriteProfileString(m_folder / "Data/setup.ini", "Transparent", "Val1", "128");
    m_saves.clear();
    struct Save {
        std::string what;
        std::function<bool()> write;
        std::string key;
    };
    // Each entry makes one real change through the function that writes that kind of file. The
    // teach page flips IsCheck on every item, so something changes whichever items the page holds;
    // its key is left empty because no single one is expected.
    const Save saves[] = {
        {"camera settings",
         [&] {
             settings.m_nShutter[0] = 77;
             return settings.SaveBmpIni();
         },
         "Shutter"},
        {"teach page 1",
         [&] {
             for (int id = 0; id < kItemCount; ++id)
                 settings.Item(static_cast<ItemId>(id)).IsCheck =
                     !settings.Item(static_cast<ItemId>(id)).IsCheck;
             return settings.SaveItemFile(1);
         },
         ""},
        {"regions", [&] { return WriteProfileString(folder + "ROI.ini", "ROI1", "Width", "120"); },
         "Width"},
        {"opacity",
         [&] {
             return WriteProfileString(m_folder / "Data/setup.ini", "Transparent", "Val1", "90");
         },
         "Val1"},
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
    // BMP.ini already holds the shutter of 77 from the first entry, so this writes the same values
    // again.
    RecordedSave("camera settings", TeachFiles(folder), [&] { return settings.SaveBmpIni(); });
    EXPECT_TRUE(m_saves.empty());
}

TEST_F(TeachRecordTest, CameraSettingsApplyReportsTheChangedShutter) {
    CProductSettings settings;
    settings.m_strName = "P1";
    // Puts the default shutter of 50 into the file, which is the old value expected below.
    settings.SaveBmpIni();
    CCameraSettingsDlg dialog(&settings, nullptr);
    // Moving the slider and applying must together give one record, not one for each step.
    dialog.Slider(0)->setValue(123);
    dialog.OnApply();
    ASSERT_EQ(m_saves.size(), 1u);
    EXPECT_EQ(m_saves[0].strWhat, "camera settings");
    const STeachChange* shutter = Find(m_saves[0], "Shutter");
    ASSERT_NE(shutter, nullptr);
    EXPECT_EQ(shutter->strOldValue, "50");
    EXPECT_EQ(shutter->strNewValue, "123");
    EXPECT_EQ(shutter->strFile, "Prod/P1/BMP.ini");
}

TEST_F(TeachRecordTest, RevertRestoresTheOldValuesAndIsRecordedItself) {
    const std::string file = m_folder / "Prod/P1/BMP.ini";
    WriteFileText(file, "[Camera1]\nShutter=50\nGain=150\n");
    // Both writes happen inside one RecordedSave, so they arrive as one record with two changes.
    RecordedSave("camera settings", {file}, [&] {
        return WriteProfileString(file, "Camera1", "Shutter", "90") &&
               WriteProfileString(file, "Camera1", "Gain", "170");
    });
    ASSERT_EQ(m_saves.size(), 1u);
    // A copy, because m_saves is cleared before the record is used.
    const STeachSave save = m_saves[0];
    WriteProfileString(file, "Camera1", "Gain", "175"); // changed again since
    m_saves.clear();
    // The recorded old values are put back whatever the file holds now: Gain goes from 175 to 150,
    // although the save had left it at 170.
    ASSERT_TRUE(RevertTeachSave(save));
    EXPECT_EQ(ReadProfileString(file, "Camera1", "Shutter", ""), "50");
    EXPECT_EQ(ReadProfileString(file, "Camera1", "Gain", ""), "150");
    ASSERT_EQ(m_saves.size(), 1u);
    EXPECT_EQ(m_saves[0].strWhat, "revert");
    const STeachChange* gain = Find(m_saves[0], "Gain");
    ASSERT_NE(gain, nullptr);
    EXPECT_EQ(gain->strOldValue, "175"); // what it really was before the revert
    EXPECT_EQ(gain->strNewValue, "150");
}

// The revert puts the files back byte for byte: values under the file's own spelling, keys
// and sections the save added removed, a file the save made deleted; it is recorded itself.
TEST_F(TeachRecordTest, RevertPutsTheFilesBackExactlyAsBeforeTheSave) {
    const std::string item = m_folder / "Prod/P1/HdMs.ini";
    const std::string made = m_folder / "Prod/P1/Extra.ini";
    const std::string before = "; taught 2011\r\n[HeadD]\r\nIsCheck=TRUE\r\nMaxValue=6.180\r\n"
                               "[DianD]\r\nIsCheck=TRUE\r\nMaxValue=3.000\r\n";
    WriteFileText(item, before);
    // `made` does not exist yet but is on the list all the same; otherwise its new key would not
    // be recorded and the revert would not know of the file.
    RecordedSave("teach page 0", {item, made}, [&] {
        return WriteProfileString(item, "HeadD", "MaxValue", "6.050") &&
               WriteProfileString(item, "HeadD", "IsCheck", "false") &&
               WriteProfileString(item, "DianD", "MinValue", "1.000") &&
               WriteProfileString(item, "HeadBase", "HeadShape", "0") &&
               WriteProfileString(made, "Roi", "Left", "10");
    });
    ASSERT_EQ(m_saves.size(), 1u);
    const STeachSave save = m_saves[0];
    // Two values changed (MaxValue, IsCheck) and three keys added (MinValue, HeadShape, Left), the
    // last two in a new section and a new file.
    EXPECT_EQ(save.changes.size(), 5u);
    m_saves.clear();
    ASSERT_TRUE(RevertTeachSave(save));
    EXPECT_EQ(ReadFileText(item), before);
    EXPECT_FALSE(std::filesystem::exists(made));
    ASSERT_EQ(m_saves.size(), 1u);
    EXPECT_EQ(m_saves[0].strWhat, "revert");
    // The same five keys, now in the other direction: the three added ones are recorded as
    // removed.
    EXPECT_EQ(m_saves[0].changes.size(), 5u);

    // The settings read after the revert are the ones before the save (电镀 keeps 1.000 / 3.000).
    CProductSettings settings;
    settings.m_strName = "P1";
    settings.LoadItemFile(0);
    // The key is missing from the file again, so 1.0 is the default of the settings.
    EXPECT_EQ(settings.Item(ItemId::DianD).MinValue, 1.0);
    EXPECT_EQ(settings.Item(ItemId::DianD).MaxValue, 3.0);
    EXPECT_EQ(settings.Item(ItemId::HeadD).MaxValue, 6.18);
    EXPECT_TRUE(settings.Item(ItemId::HeadD).IsCheck);
}

// The text put back for the shapes a file can have: a value put back into a file that lost
// the key, a last line without its ending, keys before the first section.
TEST(TeachRevertText, PutsBackEachShapeOfFile) {
    // `change` holds file, section, key, old value and new value. `now` is the text after the
    // save, and `reverted` is what undoing that one change must give.
    struct Case {
        const char* note;
        const char* now;
        STeachChange change;
        const char* reverted;
    };
    // An empty old value means the save added the key, so its line goes, and so does a section
    // left empty by that; [C], which was empty before, stays. An empty new value means the save
    // removed the key, so it returns at the end of its section, or in a new section at the end of
    // the file. Names match in any case, and of two sections with the same name the first one is
    // changed.
    const Case cases[] = {
        {"value", "[A]\nKey=2\n", {"f", "A", "Key", "1", "2"}, "[A]\nKey=1\n"},
        {"key removed by the save", "[A]\nB=1\n", {"f", "A", "Key", "7", ""}, "[A]\nB=1\nKey=7\n"},
        {"no line ending", "[A]\nB=1", {"f", "A", "Key", "7", ""}, "[A]\nB=1\nKey=7\n"},
        {"section removed", "[B]\nC=1\n", {"f", "A", "Key", "7", ""}, "[B]\nC=1\n[A]\nKey=7\n"},
        {"added key", "[A]\nKey=1\nB=2\n[C]\n", {"f", "A", "B", "", "2"}, "[A]\nKey=1\n[C]\n"},
        {"added section", "[A]\nK=1\n[New]\nX=1\n", {"f", "New", "X", "", "1"}, "[A]\nK=1\n"},
        {"no section", "K=2\n[A]\nK=3\n", {"f", "", "K", "1", "2"}, "K=1\n[A]\nK=3\n"},
        {"second copy", "[A]\nK=2\n[A]\nK=9\n", {"f", "a", "k", "1", "2"}, "[A]\nK=1\n[A]\nK=9\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RevertedProfileText(c.now, {c.change}), c.reverted) << c.note;
}

} // namespace
