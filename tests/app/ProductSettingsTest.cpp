/*
 * Checks how settings objects turn ini text into values and how saves turn values back into text.
 * A typical test writes an ini file into the temporary application folder, calls LoadAll() on a
 * new CProductSettings and checks its members. Save tests then change members in memory, save, and
 * read the file back key by key with ReadProfileString, so an error in loading cannot hide one in
 * writing. The last tests read the serial port settings and single global keys through their own
 * readers, from the same setup.ini.
 */
#include "ProductSettings.h"
#include "AppUtil.h"
#include "ProfileFile.h"
#include "SerialSettings.h"
#include "SetupFile.h"

#include "../support/TempFolder.h"

#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

// Every test runs against a fresh temporary application folder.
class ProductSettings : public ::testing::Test {
protected:
    // The override is static state that outlives the fixture object, so it is set before a test
    // creates any settings object and replaced again in TearDown. googletest builds a new fixture,
    // and with it a new m_app, for each test.
    void SetUp() override { CAppUtil::OverrideAppFolder(m_app.Path()); }
    void TearDown() override { CAppUtil::OverrideAppFolder(""); }
    // Tests with several cases call this once per case and rely on the new text taking the place
    // of the previous one.
    void Setup(const std::string& content) { WriteFileText(m_app / "Data/setup.ini", content); }
    // The path holds the default product name, so a test that uses it must leave Name out of
    // setup.ini; otherwise LoadAll() would look in another product's folder.
    std::string ProductFile(const std::string& name) { return m_app / ("Prod/616405_001/" + name); }
    CTempFolder m_app;
};

TEST_F(ProductSettings, NoFilesGiveDefaultsAndCreateTheFolders) {
    CProductSettings s;
    s.LoadAll();
    EXPECT_EQ(s.m_strName, "616405_001");
    EXPECT_EQ(s.m_strNo, "20110623");
    EXPECT_EQ(s.m_nImageWidth, 640);
    EXPECT_EQ(s.m_nImageHeight, 480);
    for (int n = 0; n < kCameraCount; ++n) {
        EXPECT_FALSE(s.m_bIsHrnFlip[n] || s.m_bIsVrtFlip[n] || s.m_bIsQxUse[n]);
        EXPECT_EQ(s.m_nShutter[n], 50);
        EXPECT_EQ(s.m_nGain[n], 150);
        // Follows from the unchecked items below: with no IsCheck set, no camera has a name to
        // list.
        EXPECT_TRUE(s.GetCheckedItemNames(n).empty());
    }
    for (const ItemDescription& d : ItemTable()) {
        const InspectionItem& item = s.Item(d.id);
        EXPECT_FALSE(item.IsCheck);
        EXPECT_EQ(item.MinValue, 1.0);
        EXPECT_EQ(item.MaxValue, 3.0);
        EXPECT_EQ(item.OffsetValue, 0.0);
        EXPECT_EQ(item.ScaleValue, 1.0);
    }
    EXPECT_EQ(s.m_nHeadShape, 0);
    EXPECT_FALSE(s.m_bIsHeadBlack);
    EXPECT_TRUE(std::filesystem::is_directory(m_app / "Data"));
    EXPECT_TRUE(std::filesystem::is_directory(m_app / "Prod/616405_001"));
    EXPECT_FALSE(
        std::filesystem::exists(m_app / "Data/setup.ini")); // a read never creates the file
}

// The cut name must be used for the folder as well: 60 characters become 49 in both m_strName and
// the path below Prod, so the two stay in step.
TEST_F(ProductSettings, LongNameIsCutTo49AndNamesTheFolder) {
    const std::string name(60, 'p');
    Setup("[CurrentProduct]\nName=" + name + "\n");
    CProductSettings s;
    s.LoadAll();
    EXPECT_EQ(s.m_strName, name.substr(0, 49));
    EXPECT_TRUE(std::filesystem::is_directory(m_app / ("Prod/" + name.substr(0, 49))));
}

TEST_F(ProductSettings, NamesLeavingTheProductFolderAreRefused) {
    // Covers a parent path, an absolute path, both dot entries, an inner separator and an empty
    // name. "a/b" is refused although it would stay below Prod, because a product name has to be a
    // single folder name.
    for (const char* bad : {"../escape", "/etc", "..", ".", "a/b", ""}) {
        Setup(std::string("[CurrentProduct]\nName=") + bad + "\n");
        CProductSettings s;
        s.LoadAll();
        EXPECT_EQ(s.m_strName, "616405_001") << bad;
        // The refused text is kept apart from the name in use, which falls back to the default. An
        // empty name counts as refused too, so has_value() tells a refusal, not the text's length.
        // The assertion guards the dereference that follows.
        ASSERT_TRUE(s.RefusedProductName().has_value()) << bad;
        EXPECT_EQ(*s.RefusedProductName(), bad);
    }
    // Joined to Prod, "../escape" would resolve to this path, so its absence shows that the name
    // was refused before a folder was made from it.
    EXPECT_FALSE(std::filesystem::exists(m_app / "escape"));
    // Blanks and non-ASCII characters are allowed; the check must not shrink to plain letters and
    // digits.
    Setup("[CurrentProduct]\nName=M6x20 盘头\n");
    CProductSettings ok;
    ok.LoadAll();
    EXPECT_EQ(ok.m_strName, "M6x20 盘头");
    EXPECT_FALSE(ok.RefusedProductName().has_value());
}

TEST_F(ProductSettings, ImageSizeFollowsSnapSizeType) {
    // Only "1" selects 576 x 576. The out-of-range "2" and the unparsable "x" both end at 640 x
    // 480, the same as "0".
    const std::tuple<const char*, int, int> cases[] = {
        {"0", 640, 480}, {"1", 576, 576}, {"2", 640, 480}, {"x", 640, 480}};
    for (auto [type, width, height] : cases) {
        Setup(std::string("[CurrentProduct]\nCameraSnapSizeType=") + type + "\n");
        CProductSettings s;
        s.LoadAll();
        EXPECT_EQ(s.m_nImageWidth, width) << type;
        EXPECT_EQ(s.m_nImageHeight, height) << type;
        // The frame is larger than the image by 12 columns and 5 rows: type "1" gives 588 x 581.
        // Code that steps through frame memory must not use the image width for it.
        EXPECT_EQ(s.FrameWidth(), width + 12);
        EXPECT_EQ(s.FrameHeight(), height + 5);
    }
}

TEST_F(ProductSettings, FlipSaveWritesOnlyThatCamerasChange) {
    Setup("[BmpSet]\nIsHrnFlip_0=Trueish\nIsVrtFlip_1=true \n");
    CProductSettings s;
    s.LoadAll();
    EXPECT_TRUE(s.m_bIsHrnFlip[0]);
    EXPECT_TRUE(s.m_bIsVrtFlip[1]); // an upper flag looks at four characters only
    s.m_bIsVrtFlip[2] = true;
    ASSERT_TRUE(s.SaveImageOptions());
    const std::string setup = m_app / "Data/setup.ini";
    EXPECT_EQ(ReadProfileString(setup, "BmpSet", "IsVrtFlip_2", ""), "TRUE");
    // This save writes flags in one fixed form: "Trueish" was read as set and comes back as
    // "TRUE", and the absent IsHrnFlip_2 is written as "FALSE". SaveItemFile() differs in both
    // respects.
    EXPECT_EQ(ReadProfileString(setup, "BmpSet", "IsHrnFlip_0", ""), "TRUE");
    EXPECT_EQ(ReadProfileString(setup, "BmpSet", "IsHrnFlip_2", ""), "FALSE");
    // The same save also writes these two keys of another section, though the file had neither.
    EXPECT_EQ(ReadProfileString(setup, "CurrentProduct", "CameraBlackMode", ""), "0");
    EXPECT_EQ(ReadProfileString(setup, "CurrentProduct", "CameraSnapSizeType", ""), "0");
}

TEST_F(ProductSettings, BmpIniSaveChangesOneCameraAndKeepsOthers) {
    // Cam_1 has no section, so its shutter starts from the default and the save has to add the
    // section between existing ones without touching their values.
    WriteFileText(ProductFile("BMP.ini"), "[Cam_0]\nShutter=70\nGain=100\n[Cam_2]\nShutter=90\n");
    CProductSettings s;
    s.LoadAll();
    EXPECT_EQ(s.m_nShutter[0], 70);
    EXPECT_EQ(s.m_nGain[0], 100);
    EXPECT_EQ(s.m_nShutter[2], 90);
    s.m_nShutter[1] = 1200;
    ASSERT_TRUE(s.SaveBmpIni());
    const std::string bmp = ProductFile("BMP.ini");
    EXPECT_EQ(ReadProfileString(bmp, "Cam_1", "Shutter", ""), "1200");
    EXPECT_EQ(ReadProfileString(bmp, "Cam_0", "Shutter", ""), "70");
    EXPECT_EQ(ReadProfileString(bmp, "Cam_2", "Shutter", ""), "90");
}

TEST_F(ProductSettings, ItemFileRoundTripRoundsAndKeepsUnknownShape) {
    // Mixes three spellings of a set flag with a shape number and a limit that is no number, to
    // show which of them the save leaves as they are.
    WriteFileText(
        ProductFile("HdMs.ini"),
        "[HeadBase]\nHeadShape=7\nIsHeadBlack=TRUE\n[HeadD]\nIsCheck=True\nMinValue=1.23456\n"
        "[BiaoM2]\nIsCheck=true\n[ZenTongX]\nIsCheck=TRUE\nMaxValue=abc\n");
    CProductSettings s;
    s.LoadAll();
    EXPECT_EQ(s.m_nHeadShape, 7);
    EXPECT_TRUE(s.m_bIsHeadBlack);
    EXPECT_TRUE(s.Item(ItemId::HeadD).IsCheck);
    EXPECT_TRUE(s.Item(ItemId::BiaoM2).IsCheck);
    EXPECT_EQ(s.Item(ItemId::ZenTongX).MaxValue, 0.0); // unparsable reads as 0
    // Three items are checked but two names are expected, so a checked item does not necessarily
    // appear in this list.
    EXPECT_EQ(s.GetCheckedItemNames(0), (std::vector<std::string>{"头径尺寸", "针孔同心"}));

    // The argument is the camera index and picks the file: 0 saves HdMs.ini, 1 WlyHd.ini and 2
    // WlyRr.ini.
    ASSERT_TRUE(s.SaveItemFile(0));
    const std::string file = ProductFile("HdMs.ini");
    EXPECT_EQ(ReadProfileString(file, "HeadBase", "HeadShape", ""), "7");
    // Flags keep the form the file holds them in.
    EXPECT_EQ(ReadProfileString(file, "HeadBase", "IsHeadBlack", ""), "TRUE");
    EXPECT_EQ(ReadProfileString(file, "HeadD", "IsCheck", ""), "True");
    // The unparsable "abc" was loaded as 0, and the save replaces the text with that number; the
    // original text is gone afterwards.
    EXPECT_EQ(ReadProfileString(file, "ZenTongX", "MaxValue", ""), "0.000");
    EXPECT_EQ(ReadProfileString(file, "HeadD", "MinValue", ""), "1.235");
}

// A calibrated pixel size survives the save and the next load; a file with three decimals
// loads as before and the tolerances keep their three decimals.
TEST_F(ProductSettings, PixelSizeKeepsItsCalibrationThroughSaveAndLoad) {
    WriteFileText(ProductFile("WlyRr.ini"), "[TotalLen]\nScaleValue=0.020\nMinValue=1.5\n");
    CProductSettings s;
    s.LoadAll();
    EXPECT_DOUBLE_EQ(s.Item(ItemId::TotalLen).ScaleValue, 0.020);
    // About 0.0203947 mm per pixel. Three decimals would store 0.020, and 304 pixels would then
    // measure 6.08 mm instead of 6.2, so the scale needs more digits than the tolerances.
    s.Item(ItemId::TotalLen).ScaleValue = 6.2 / 304.0;
    s.Item(ItemId::TotalLen).MinValue = 1.23456;
    ASSERT_TRUE(s.SaveItemFile(2));
    const std::string file = ProductFile("WlyRr.ini");
    EXPECT_EQ(ReadProfileString(file, "TotalLen", "ScaleValue", ""), "0.0203947");
    EXPECT_EQ(ReadProfileString(file, "TotalLen", "MinValue", ""), "1.235");
    CProductSettings again;
    again.LoadAll();
    // The stored 0.0203947 differs from the exact quotient by about 4e-8, which is why the
    // comparison allows 1e-7 and is not exact.
    EXPECT_NEAR(again.Item(ItemId::TotalLen).ScaleValue, 6.2 / 304.0, 1e-7);
    // 6.2 mm measured at 304 pixels measures 6.2 again, within a micrometre.
    EXPECT_NEAR(again.Item(ItemId::TotalLen).ScaleValue * 304.0, 6.2, 0.001);
}

// A key the file lacks reads as its default: a save of that default adds nothing, a save of
// another value adds the key.
TEST_F(ProductSettings, SaveAddsNoKeyThatWouldHoldItsDefault) {
    WriteFileText(ProductFile("WlyHd.ini"), "[HeadHeight]\nIsCheck=TRUE\n");
    CProductSettings s;
    s.LoadAll();
    s.Item(ItemId::HeadWidth).MaxValue = 4.0;
    ASSERT_TRUE(s.SaveItemFile(1));
    // Compares the whole text, since a lookup by key would miss an extra key or section. HeadWidth
    // gets MaxValue alone because its other values still equal their defaults.
    EXPECT_EQ(ReadFileText(ProductFile("WlyHd.ini")),
              "[HeadHeight]\nIsCheck=TRUE\n[HeadWidth]\nMaxValue=4.000\n");
}

// A value out of all bounds, read from the file or set in memory, is held when it is saved: a
// 309-digit number never reaches the file.
TEST_F(ProductSettings, ItemValuesAreHeldWithinTheirLimitsOnLoadAndSave) {
    WriteFileText(ProductFile("HdMs.ini"), "[HeadD]\nMinValue=1e308\nMaxValue=-1e300\n");
    CProductSettings s;
    s.LoadAll();
    EXPECT_EQ(s.Item(ItemId::HeadD).MinValue, 1e9);
    EXPECT_EQ(s.Item(ItemId::HeadD).MaxValue, -1e9);
    s.Item(ItemId::HeadD).OffsetValue = 1e308;
    // NaN compares false with both limits, so a plain minimum and maximum check would let it
    // through; it has to be caught separately and is stored as 0.
    s.Item(ItemId::HeadD).ScaleValue = std::nan("");
    ASSERT_TRUE(s.SaveItemFile(0));
    const std::string file = ProductFile("HdMs.ini");
    EXPECT_EQ(ReadProfileString(file, "HeadD", "MinValue", ""), "1000000000.000");
    EXPECT_EQ(ReadProfileString(file, "HeadD", "MaxValue", ""), "-1000000000.000");
    EXPECT_EQ(ReadProfileString(file, "HeadD", "OffsetValue", ""), "1000000000.000");
    EXPECT_EQ(ReadProfileString(file, "HeadD", "ScaleValue", ""), "0.000");
}

TEST_F(ProductSettings, SaveWritesExactlyTheKeysEachItemStores) {
    CProductSettings s;
    s.LoadAll();
    for (int id = 0; id < kItemCount; ++id) // no value left at its default, which is not written
        s.Item(static_cast<ItemId>(id)) = InspectionItem{true, 1.5, 3.5, 0.5, 0.5};
    for (int camera = 0; camera < kCameraCount; ++camera)
        ASSERT_TRUE(s.SaveItemFile(camera));
    // The order is part of the test: position k stands for bit k of d.keys, from IsCheck at bit 0
    // to ScaleValue at bit 4. A mask of 7 would mean IsCheck, MinValue and MaxValue only.
    const char* keys[] = {"IsCheck", "MinValue", "MaxValue", "OffsetValue", "ScaleValue"};
    for (const ItemDescription& d : ItemTable()) {
        const std::string file = ProductFile(ItemFileName(d.camera));
        for (int k = 0; k < 5; ++k) {
            bool stored = ReadProfileString(file, d.section, keys[k], "<none>") != "<none>";
            EXPECT_EQ(stored, (d.keys & (1 << k)) != 0) << d.section << " " << keys[k];
        }
    }
    // Spot checks against the table as the teach sheet relies on it.
    EXPECT_EQ(ReadProfileString(ProductFile("HdMs.ini"), "ZenTongXnD", "MaxValue", ""), "3.500");
    EXPECT_EQ(ReadProfileString(ProductFile("HdMs.ini"), "DianD", "OffsetValue", "<none>"),
              "<none>");
    EXPECT_EQ(ReadProfileString(ProductFile("WlyRr.ini"), "YaPinZhi", "MaxValue", "<none>"),
              "<none>");
}

TEST_F(ProductSettings, SerialPortNoneIsExactUpperCase) {
    // Only the exact "NONE" gives -1. Other spellings are taken as numbers and yield 0, which is a
    // different value from "no port".
    const std::pair<const char*, int> cases[] = {{"NONE", -1}, {"none", 0}, {"3", 3}, {"None", 0}};
    for (auto [text, port] : cases) {
        Setup(std::string("[RS232COM]\nPortNo=") + text + "\n");
        CSerialSettings serial;
        serial.Read();
        EXPECT_EQ(serial.m_nPortNo, port) << text;
        EXPECT_EQ(serial.m_nBitRate, 9600);
        EXPECT_EQ(serial.m_strParity, "None");
        EXPECT_EQ(serial.m_nDataBits, 8);
        EXPECT_EQ(serial.m_nStopBits, 1);
    }
}

TEST_F(ProductSettings, GlobalKeysHaveTheirDefaultsAndForms) {
    // No setup.ini exists yet, so this first group sees pure defaults; the Setup() call further
    // down must stay after it.
    EXPECT_EQ(ReadSettingHex16(setup::kPortAddress), 0x378);
    EXPECT_TRUE(ReadSettingFlagLower(setup::kIsApplyOverTime));
    EXPECT_EQ(ReadSettingInteger(setup::kOverTime), 6000);
    EXPECT_EQ(ReadSetting(setup::kDisplayMode), "左右");
    EXPECT_EQ(ReadSettingInteger(setup::Magnify(0)), 1);
    EXPECT_EQ(ReadSettingInteger(setup::Magnify(1)), -2);
    EXPECT_EQ(ReadSettingInteger(setup::Magnify(2)), 1);
    EXPECT_EQ(ReadSetting(setup::InPin(17)), "None");
    EXPECT_EQ(ReadSetting(setup::kCaptureSource), "devices");
    Setup("[Communication]\nIsApplyOverTime=true \n[PortAddress]\nAddress=0x0278\n");
    // The default is true, so false here shows that a present but unmatched value does not fall
    // back to it. The trailing blank is what breaks the match; the upper-case flags accept the
    // same "true " text.
    EXPECT_FALSE(ReadSettingFlagLower(setup::kIsApplyOverTime));
    // The "0x" prefix and the leading zero are both accepted: "0x0278" reads as 0x278.
    EXPECT_EQ(ReadSettingHex16(setup::kPortAddress), 0x278);
}

} // namespace
