// The launcher's system command opens its about box; only the about command's id does, with
// its four lowest bits ignored.
#include "AboutDlg.h"
#include "LauncherDlg.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// Qt allows one application object per process, so it is created on first use and kept.
// QApplication holds on to argc and argv, which therefore have to be static as well.
QApplication& App() {
    static int argc = 1;
    static char name[] = "launcher_test";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    return app;
}

// Looks among the top-level widgets and counts visible boxes only, since a closed one can exist
// until its deletion is carried out.
std::vector<CAboutDlg*> OpenAboutBoxes() {
    std::vector<CAboutDlg*> found;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* about = qobject_cast<CAboutDlg*>(widget); about && about->isVisible())
            found.push_back(about);
    }
    return found;
}

TEST(LauncherAboutBox, SystemCommandOpensTheAboutBoxOnlyForItsId) {
    App();
    struct Case {
        long command;
        bool opens;
    };
    // With the four lowest bits cleared 0x1F becomes 0x10 and matches, while 0x20 and 0xF060 stay
    // as they are and do not.
    const Case cases[] = {
        {0x10, true}, {0x1F, true}, {0x20, false}, {0x00, false}, {0xF060, false}};
    CLauncherDlg launcher("/nonexistent/");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        launcher.OnWindowMessage(kWmSysCommand, c.command, 0);
        const std::vector<CAboutDlg*> open = OpenAboutBoxes();
        ASSERT_EQ(open.size(), c.opens ? 1u : 0u);
        if (c.opens) {
            EXPECT_EQ(open[0]->windowTitle(), "About Dorvik");
            QStringList texts;
            for (QLabel* label : open[0]->findChildren<QLabel*>())
                texts << label->text();
            EXPECT_TRUE(texts.contains("Dorvik version 1.0"));
            QPushButton* ok = open[0]->findChild<QPushButton*>();
            ASSERT_NE(ok, nullptr);
            EXPECT_EQ(ok->text(), "OK");
            ok->click();
            // No event loop runs in this test, so deferred deletions are carried out here by hand
            // before the next case counts the boxes.
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_TRUE(OpenAboutBoxes().empty());
        }
    }
    // The launcher's own window never shows.
    launcher.show();
    EXPECT_FALSE(launcher.isVisible());
}

} // namespace
