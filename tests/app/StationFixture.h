#pragma once
// A station built in-process on a temporary application folder, for widget tests on Qt's
// offscreen platform (configured with a 1024 x 768 screen).
#include "AppUtil.h"
#include "CCDViews.h"
#include "FrameSection.h"
#include "Globals.h"
#include "MainFrame.h"
#include "TorvaneDoc.h"
#include "TorvaneView.h"
#include "UserDatabase.h"

#include "../support/TempFolder.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

// Writes the port window's flag the way no caller of the document can: without the signal
// that announces it, so a test sees whether the toolbar re-reads the enabling rules on its own.
class CTorvaneDocTestPeer {
public:
    static void SetPortDlgOpenSilently(CTorvaneDoc& doc, bool open) { doc.m_bPortDlgOpen = open; }
};

inline QApplication* EnsureApplication() {
    static int argc = 1;
    static char name[] = "station_test";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return app;
}

// Runs the event loop until the condition holds or 5 s have passed.
template <typename F> bool ProcessEventsUntil(F condition) {
    QDeadlineTimer deadline(5000);
    while (!condition() && !deadline.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    return condition();
}

class StationTest : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureApplication();
        chmod(m_runtime.Path().c_str(), 0700);
        setenv("XDG_RUNTIME_DIR", m_runtime.Path().c_str(), 1);
        setenv("TORVANE_FRAME_SECTION", ("/torvane-test-" + std::to_string(getpid())).c_str(), 1);
        CAppUtil::OverrideAppFolder(m_app.Path());
        std::filesystem::copy_file(std::string(TORVANE_SOURCE_DIR) + "/resources/eSkin.sdt",
                                   m_app / "eSkin.sdt");
        Setup("");
        // An operators' table, as installations have one (without it the start says so).
        ASSERT_TRUE(CUserDatabase().CreateIfMissing());
    }
    void TearDown() override {
        Stop();
        UnlinkFrameSection();
        CAppUtil::OverrideAppFolder("");
    }

    // The settings file; without sections of their own, the station opens no serial port (a
    // machine's port would be opened and a missing one reported in a modal box) and uses a
    // simulated parallel port (never the machine's I/O ports).
    void Setup(const std::string& content) {
        const bool serial = content.find("[RS232COM]") != std::string::npos;
        const bool port = content.find("[PortAddress]") != std::string::npos;
        WriteFileText(m_app / "Data/setup.ini",
                      std::string(serial ? "" : "[RS232COM]\nPortNo=NONE\n") +
                          (port ? "" : "[PortAddress]\nDevice=sim\n") + content);
    }

    // Document, frame with all views and their initial updates; optionally full screen.
    void Start(bool fullScreen = true) {
        m_doc = std::make_unique<CTorvaneDoc>();
        m_frame = std::make_unique<CMainFrame>(m_doc.get());
        ASSERT_TRUE(m_frame->Create());
        ASSERT_TRUE(m_frame->InitialUpdate());
        if (fullScreen)
            m_frame->EnterFullScreen();
    }
    // Destroys frame and document in the program's order (views save first).
    void Stop() {
        m_frame.reset();
        m_doc.reset();
    }

    CTempFolder m_app;
    CTempFolder m_runtime;
    std::unique_ptr<CTorvaneDoc> m_doc;
    std::unique_ptr<CMainFrame> m_frame;
};
