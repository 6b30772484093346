// The two language builds: the Chinese translation of every English text of the pop-up menu,
// the entry and message of the language switch, and what "Exit" records and closes.
#include "StationFixture.h"

#include "CameraMenu.h"
#include "CommandIds.h"
#include "PeerWindows.h"
#include "ProfileFile.h"
#include "StationTranslations.h"
#include "TeachRecord.h"
#include "WindowTitle.h"

#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTranslator>

extern int g_nTestLanguageCode;

namespace {

// Every entry of the menu and its sub-menus, in order.
QStringList Entries(QMenu* menu) {
    QStringList texts;
    for (QAction* action : menu->actions()) {
        if (action->isSeparator())
            continue;
        texts << action->text();
        if (action->menu())
            texts << Entries(action->menu());
    }
    return texts;
}

class LanguageTest : public StationTest {
protected:
    void TearDown() override {
        g_nTestLanguageCode = 1;
        StationTest::TearDown();
    }
};

TEST_F(LanguageTest, EveryEnglishEntryOfThePopUpHasAChineseTranslation) {
    Start(false);
    QMenu english;
    m_doc->BuildCameraMenu(&english);
    const QStringList sources = Entries(&english);

    QTranslator translator;
    ASSERT_TRUE(translator.load(QStringLiteral(":/i18n/torvane_zh.qm")));
    QCoreApplication::installTranslator(&translator);
    g_nTestLanguageCode = 0;
    QMenu chinese;
    m_doc->BuildCameraMenu(&chinese);
    const QStringList translated = Entries(&chinese);
    QCoreApplication::removeTranslator(&translator);

    ASSERT_EQ(translated.size(), sources.size());
    const QRegularExpression latin("[A-Za-z]");
    for (int i = 0; i < sources.size(); ++i) {
        if (sources[i] == OtherLanguageEntry() || sources[i] == "中文版本")
            continue; // the language entry names the other language in its own script
        if (sources[i].contains(latin)) {
            EXPECT_FALSE(translated[i].contains(latin))
                << sources[i].toStdString() << " -> " << translated[i].toStdString();
        } else {
            EXPECT_EQ(translated[i], sources[i]); // texts that are Chinese already stay
        }
    }
    // The language entry offers the other build.
    EXPECT_TRUE(sources.contains("中文版本"));
    EXPECT_TRUE(translated.contains("English"));
    EXPECT_FALSE(translated.contains("中文版本"));
}

// Qt's own texts (the buttons of every message box) follow the build's language too; the
// English build keeps Qt's English.
TEST_F(LanguageTest, ChineseBuildShowsQtsOwnButtonTextsInChinese) {
    const struct {
        int code;
        const char *ok, *cancel;
    } cases[] = {{0, "确定", "取消"}, {1, "OK", "Cancel"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        QObject owner;
        EXPECT_TRUE(InstallStationTranslations(c.code, &owner));
        QMessageBox box(QMessageBox::Information, "t", "x", QMessageBox::Ok | QMessageBox::Cancel);
        EXPECT_EQ(box.button(QMessageBox::Ok)->text().remove('&'), QString::fromUtf8(c.ok));
        EXPECT_EQ(box.button(QMessageBox::Cancel)->text().remove('&'), QString::fromUtf8(c.cancel));
    }
}

struct SwitchCase {
    int build;           // language code of the running build
    long requested;      // what the launcher is asked for
    const char* refusal; // the message without a launcher
};

class LanguageSwitchTest : public LanguageTest, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(LanguageSwitchTest, SwitchAsksTheLauncherForTheOtherBuildOrSaysItCannot) {
    const SwitchCase& c = GetParam();
    g_nTestLanguageCode = c.build;
    Start(false);
    {
        // Without a launcher: the message, and the station keeps running.
        QString text;
        QTimer::singleShot(0, [&text] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                text = box->text();
                box->close();
            }
        });
        m_doc->OnCommand(ID_SWITCH_CHINESE);
        // The station's text, then what is missing and what to do.
        EXPECT_EQ(text.toStdString(), std::string(c.refusal) +
                                          "\nDorvik: not running — start the station through "
                                          "Dorvik to switch the language");
        EXPECT_FALSE(m_frame->IsClosing());
    }
    PeerWindows launcher("Dorvik", {0});
    ASSERT_EQ(launcher.m_nListening, 1);
    m_doc->OnCommand(ID_SWITCH_CHINESE);
    EXPECT_TRUE(ProcessEventsUntil([&] { return launcher.m_nLastMessage == kWmSwitchLanguage; }));
    EXPECT_EQ(launcher.m_nLastLParam, c.requested);
    EXPECT_TRUE(m_frame->IsClosing()); // at once, without waiting for the launcher
}

INSTANTIATE_TEST_SUITE_P(Builds, LanguageSwitchTest,
                         ::testing::Values(SwitchCase{1, 0, "Cannot switch to the Chinese version!"},
                                           SwitchCase{0, 1, "Cannot switch to the English version!"}),
                         [](const auto& info) { return std::to_string(info.param.build); });

TEST_F(LanguageTest, ExitRecordsTheBuildsLanguageAndClosesEveryLauncher) {
    for (int build : {1, 0}) {
        g_nTestLanguageCode = build;
        Start(false);
        PeerWindows launchers("Dorvik", {200, 0});
        ASSERT_EQ(launchers.m_nListening, 2);
        m_doc->OnCommand(ID_EXIT);
        EXPECT_EQ(launchers.m_nCloses, 2);
        EXPECT_TRUE(ListWindowEndpoints("Dorvik").empty());
        EXPECT_TRUE(m_frame->IsClosing());
        EXPECT_EQ(ReadProfileString(m_app / "Data/setup.ini", "CurrentProduct", "ExecLanguage", ""),
                  std::to_string(build));
        Stop();
    }
}

// The teach record's save names and the marks of simulated devices are shown in Chinese in the
// Chinese build (no English word left in them).
TEST_F(LanguageTest, SaveNamesAndSimulatedMarksAreChineseInTheChineseBuild) {
    QTranslator translator;
    ASSERT_TRUE(translator.load(QStringLiteral(":/i18n/torvane_zh.qm")));
    QCoreApplication::installTranslator(&translator);
    const QStringList texts = {
        TeachSaveTitle("teach page 0"),
        TeachSaveTitle("camera settings"),
        TeachSaveTitle("regions"),
        TeachSaveTitle("opacity"),
        TeachSaveTitle("revert"),
        QCoreApplication::translate("CPortDlg",
                                    "SIMULATED: the output card is simulated and drives nothing"),
        QCoreApplication::translate("CMainFrame", "SIMULATED"),
    };
    QCoreApplication::removeTranslator(&translator);
    const QRegularExpression latin("[A-Za-z]");
    for (const QString& text : texts)
        EXPECT_FALSE(text.contains(latin)) << text.toStdString();
    EXPECT_EQ(TeachSaveTitle("teach page 1"), "teach page 1"); // the English build as stored
}

} // namespace
