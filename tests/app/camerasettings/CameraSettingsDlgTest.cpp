/*
 * Works the camera settings window as an operator would, with keys, clicks and drags, and compares
 * the outcome with BMP.ini in a temporary application folder. Values are numbered camera by
 * camera, exposure at even numbers and gain at odd ones, so value 5 is the gain of the third
 * camera. The folder override must be in place before the settings are loaded, which Open does
 * each time. A second fixture plays the capture service by writing a status section, and checks
 * the labels that tell what the cameras took.
 */
#include "CameraSettingsDlg.h"

#include "AppUtil.h"
#include "ControlStatus.h"
#include "ProductSettings.h"
#include "ProfileFile.h"
#include "TempFolder.h"
#include "TestSection.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <thread>

namespace {

QApplication& App() {
    // QApplication keeps references to argc and argv, so they must live as long as it does.
    static int argc = 1;
    static char name[] = "app_camerasettings_test";
    static char* argv[] = {name, nullptr};
    // Never destroyed: at exit Qt's own statics may already be gone.
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// A key pressed and released on the widget, as the keyboard delivers it to the focus widget.
void PressKey(QWidget* widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // sendEvent delivers at once, so the effect can be checked as soon as this returns. An Escape
    // that closes a window which deletes itself merely schedules the deletion, so the widget is
    // still there for the release.
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(widget, &press);
    QApplication::sendEvent(widget, &release);
}

// Searches all descendants by object name, not by caption; null when there is no such button.
QPushButton* ButtonOf(const QDialog& dlg, const char* name) {
    return dlg.findChild<QPushButton*>(name);
}

// A window over product settings loaded from a fresh temporary application folder.
class CameraSettingsDlg : public ::testing::Test {
protected:
    void SetUp() override {
        App();
        CAppUtil::OverrideAppFolder(m_app.Path());
    }
    void TearDown() override {
        // The window goes first, while the settings it was given and the overridden folder still
        // exist.
        m_pDlg.reset();
        CAppUtil::OverrideAppFolder("");
    }
    std::string BmpIni() const { return m_app / "Prod/616405_001/BMP.ini"; }
    // Loads the settings from disk again and replaces the window of an earlier call. In a loop,
    // the reference from the round before is therefore dangling after this call.
    CCameraSettingsDlg& Open() {
        m_settings.LoadAll();
        m_pDlg = std::make_unique<CCameraSettingsDlg>(&m_settings, nullptr);
        m_pDlg->show();
        return *m_pDlg;
    }
    QPushButton* Button(const char* name) const { return ButtonOf(*m_pDlg, name); }
    // Reads the file itself and not m_settings, so it shows what really reached the disk; an
    // absent key gives "missing".
    std::string Stored(int camera, const char* key) {
        return ReadProfileString(BmpIni(), "Cam_" + std::to_string(camera), key, "missing");
    }

    CTempFolder m_app;
    CProductSettings m_settings;
    std::unique_ptr<CCameraSettingsDlg> m_pDlg;
};

TEST_F(CameraSettingsDlg, OpensWithTheProductValuesInSlidersAndEdits) {
    WriteFileText(BmpIni(), "[Cam_0]\nShutter=1200\nGain=300\n[Cam_2]\nShutter=20000\nGain=7\n");
    CCameraSettingsDlg& dlg = Open();
    EXPECT_EQ(dlg.windowTitle(), "Camera Settings");
    // Camera 2 has no section: the defaults 50 / 150. Camera 3's values lie outside the
    // ranges: the sliders hold the nearest end, the edits the stored text.
    const std::tuple<int, int, const char*> expected[] = {
        {1200, 0, "1200"}, {300, 0, "300"},     {50, 0, "50"},
        {150, 0, "150"},   {10000, 0, "20000"}, {100, 0, "7"},
    };
    for (int v = 0; v < CCameraSettingsDlg::kValueCount; ++v) {
        EXPECT_EQ(dlg.Slider(v)->value(), std::get<0>(expected[v])) << v;
        EXPECT_EQ(dlg.Edit(v)->text().toStdString(), std::get<2>(expected[v])) << v;
    }
    EXPECT_EQ(dlg.Slider(0)->minimum(), 4);
    EXPECT_EQ(dlg.Slider(0)->maximum(), 10000);
    EXPECT_EQ(dlg.Slider(1)->minimum(), 100);
    EXPECT_EQ(dlg.Slider(1)->maximum(), 1023);
}

// "BMP.ini" cannot be written (a folder in its place stops root as well): "Apply" and "OK"
// name the file and why on screen and leave the window open with the operator's values.
TEST_F(CameraSettingsDlg, AFailedSaveNamesTheFileAndKeepsTheWindowOpen) {
    for (const char* button : {"1329", "OK"}) {
        std::filesystem::create_directories(BmpIni());
        CCameraSettingsDlg& dlg = Open();
        dlg.Slider(0)->setValue(1234);
        QString shown;
        int boxes = 0;
        QTimer answer;
        // click() does not return while the modal box is open, so the box has to be read and
        // accepted from a timer that fires inside its event loop. The count shows that one failed
        // save brings up one box.
        QObject::connect(&answer, &QTimer::timeout, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                shown = box->text();
                ++boxes;
                box->accept();
            }
        });
        answer.start(5);
        Button(button)->click();
        EXPECT_EQ(boxes, 1) << button;
        EXPECT_TRUE(shown.startsWith("Not saved, could not write:")) << shown.toStdString();
        EXPECT_TRUE(shown.contains("616405_001/BMP.ini: Is a directory")) << shown.toStdString();
        EXPECT_TRUE(dlg.isVisible()) << button;
        EXPECT_EQ(dlg.Slider(0)->value(), 1234);
    }
}

TEST_F(CameraSettingsDlg, EnterInAnEditMovesItsSliderWithinRangeAndKeepsTheText) {
    struct Case {
        int value; // 0 = camera 1 exposure, 1 = camera 1 gain, ...
        const char* typed;
        int slider;
    };
    // The text is read as a leading integer and then brought into the slider's range, while the
    // edit keeps what was typed. "77ms" gives 77; "abc" and the empty text give 0 and so the
    // minimum 4. For a gain, 50 becomes 100 and 2000 becomes 1023. A number too large for an int
    // ends at the maximum.
    const Case cases[] = {
        {0, "20000", 10000},
        {0, "1234", 1234},
        {0, "3", 4},
        {0, "-50", 4},
        {0, "abc", 4},
        {0, "", 4},
        {0, "77ms", 77},
        {5, "2000", 1023},
        {3, "50", 100},
        {3, "512", 512},
        {2, "99999999999999999999", 10000},
    };
    CCameraSettingsDlg& dlg = Open();
    for (const Case& c : cases) {
        QLineEdit* edit = dlg.Edit(c.value);
        edit->setFocus();
        edit->setText(c.typed);
        PressKey(edit, Qt::Key_Return);
        EXPECT_EQ(dlg.Slider(c.value)->value(), c.slider) << c.typed;
        EXPECT_EQ(edit->text().toStdString(), c.typed);
        EXPECT_TRUE(dlg.isVisible()) << "Enter closed the window";
    }
    // Only the edit with the focus reaches its slider.
    EXPECT_EQ(dlg.Slider(1)->value(), 150);
}

TEST_F(CameraSettingsDlg, EnterOnAButtonOrSliderPressesNothing) {
    CCameraSettingsDlg& dlg = Open();
    for (const char* name : {"OK", "Cancel", "1329"}) {
        QPushButton* button = Button(name);
        ASSERT_NE(button, nullptr) << name;
        button->setFocus();
        // A QDialog normally lets Enter click a button. The main key and the keypad key have
        // different codes, so both are tried.
        PressKey(button, Qt::Key_Return);
        PressKey(button, Qt::Key_Enter, Qt::KeypadModifier);
        EXPECT_TRUE(dlg.isVisible()) << name;
    }
    dlg.Slider(0)->setFocus();
    PressKey(dlg.Slider(0), Qt::Key_Return);
    EXPECT_TRUE(dlg.isVisible());
    // A save would have created the file, so its absence shows that neither "OK" nor "1329" was
    // pressed.
    EXPECT_FALSE(std::filesystem::exists(BmpIni()));
}

TEST_F(CameraSettingsDlg, DragWritesTheEditButAClickOnTheTrackDoesNot) {
    CCameraSettingsDlg& dlg = Open();
    QSlider* slider = dlg.Slider(2);
    // This changes the value while the slider is not held down, so the edit stays at 50.
    slider->triggerAction(QAbstractSlider::SliderPageStepAdd); // the track was clicked
    EXPECT_NE(slider->value(), 50);
    EXPECT_EQ(dlg.Edit(2)->text(), "50");
    // Qt emits sliderMoved for a new position only while the slider is down, which tells a drag
    // from other changes of the value.
    slider->setSliderDown(true); // the thumb is being dragged
    slider->setSliderPosition(4321);
    slider->setSliderDown(false);
    EXPECT_EQ(dlg.Edit(2)->text(), "4321");
}

TEST_F(CameraSettingsDlg, ApplyAndOkSaveTheSliderPositionsCancelSavesNothing) {
    WriteFileText(BmpIni(), "[Other]\nKeep=1\n");
    for (const char* button : {"1329", "OK", "Cancel"}) {
        SCOPED_TRACE(button);
        // Written afresh in each round, so that nothing saved by the button before is left for
        // "Cancel" to be blamed for.
        WriteFileText(BmpIni(), "[Other]\nKeep=1\n");
        CCameraSettingsDlg& dlg = Open();
        // Each value gets a number of its own within its range, so a mix-up of cameras or of
        // exposure and gain would show. Value 2, the exposure of camera 2, gets 1000 * 3 = 3000;
        // value 5, the gain of camera 3, gets 200 + 5 = 205.
        for (int v = 0; v < CCameraSettingsDlg::kValueCount; ++v)
            dlg.Slider(v)->setValue(v % 2 == 0 ? 1000 * (v + 1) : 200 + v);
        dlg.Edit(0)->setText("777"); // the slider, not the edit, is what gets stored
        Button(button)->click();
        const bool saves = std::string(button) != "Cancel";
        // "1329" is the "Apply" button, the one of the three that leaves the window open.
        EXPECT_EQ(dlg.isVisible(), std::string(button) == "1329");
        if (!saves) {
            EXPECT_EQ(ReadFileText(BmpIni()), "[Other]\nKeep=1\n");
            // Open has just loaded a file without camera sections, so 50 is the default. The
            // slider stood at 1000, which "Cancel" must not copy into the settings object either.
            EXPECT_EQ(m_settings.m_nShutter[0], 50);
            continue;
        }
        for (int camera = 0; camera < kCameraCount; ++camera) {
            EXPECT_EQ(Stored(camera, "Shutter"), std::to_string(1000 * (camera * 2 + 1)));
            EXPECT_EQ(Stored(camera, "Gain"), std::to_string(200 + camera * 2 + 1));
        }
        // Saving must leave foreign sections of the same file as they were.
        EXPECT_EQ(ReadProfileString(BmpIni(), "Other", "Keep", ""), "1");
        // A second object has nothing but the file to go by, so this checks that what was saved
        // can also be loaded.
        CProductSettings reloaded;
        reloaded.LoadAll();
        EXPECT_EQ(reloaded.m_nShutter[1], 3000);
        EXPECT_EQ(reloaded.m_nGain[2], 205);
    }
}

TEST_F(CameraSettingsDlg, EveryWayOfClosingDestroysAWindowThatDeletesOnClose) {
    // The edit does not use Escape itself, so Qt passes that key up to the dialog, which closes on
    // it.
    const std::function<void(CCameraSettingsDlg&)> ways[] = {
        [](CCameraSettingsDlg& dlg) { ButtonOf(dlg, "OK")->click(); },
        [](CCameraSettingsDlg& dlg) { ButtonOf(dlg, "Cancel")->click(); },
        [](CCameraSettingsDlg& dlg) { dlg.close(); }, // the close box
        [](CCameraSettingsDlg& dlg) { PressKey(dlg.Edit(3), Qt::Key_Escape); },
    };
    m_settings.LoadAll();
    for (const auto& close : ways) {
        // As the document opens it: owned by its parent, deleted when it closes.
        QWidget owner;
        auto* dlg = new CCameraSettingsDlg(&m_settings, &owner);
        dlg->setAttribute(Qt::WA_DeleteOnClose);
        bool destroyed = false;
        QObject::connect(dlg, &QObject::destroyed, [&destroyed] { destroyed = true; });
        dlg->show();
        dlg->Edit(3)->setFocus();
        close(*dlg);
        // No event loop runs here, so the deletion scheduled by the close has to be carried out by
        // hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(destroyed);
        if (!destroyed)
            delete dlg;
    }
}

// The window beside a capture status section written by the test, as the service writes it.
class CameraSettingsReadBack : public CameraSettingsDlg {
protected:
    void SetUp() override {
        CameraSettingsDlg::SetUp();
        m_pStatus = CreateCaptureStatus();
        ASSERT_NE(m_pStatus, nullptr);
    }
    void TearDown() override {
        // The base class destroys the window first, before the status section it reads is released
        // and unlinked.
        CameraSettingsDlg::TearDown();
        ReleaseCaptureStatus();
        UnlinkCaptureStatus();
    }
    std::vector<std::string> Labels() const {
        std::vector<std::string> texts;
        for (int v = 0; v < CCameraSettingsDlg::kValueCount; ++v)
            texts.push_back(m_pDlg->ReadBackLabel(v)->text().toStdString());
        return texts;
    }

    // The flags of a camera that has both controls and whose values could be read back.
    static constexpr std::uint32_t kAll =
        kControlExposureSupported | kControlGainSupported | kControlReadBackValid;
    CTestSection m_section; // the status section's name follows the frame section's
    SCaptureStatus* m_pStatus = nullptr;
};

TEST_F(CameraSettingsReadBack, BesideEachSliderWhatItsCameraTookOrWhyNot) {
    struct Case {
        const char* what;
        // The order is exposure asked for, exposure read back, gain asked for, gain read back,
        // flags; -1 means that there is no value.
        SControlReadBack slot0, slot1;
        bool serviceAlive;
        std::vector<std::string> labels;
    };
    // In the second case both slots have no flags, and the values asked for tell them apart: 50
    // and 150 belong to an open camera without controls, -1 to a camera that is not open. In the
    // third case a single missing value makes its own label unknown, while the exposure beside it
    // still shows 70. The third camera gets no slot here, and its labels read "not applied"
    // throughout.
    const Case cases[] = {
        {"both cameras took their values; camera 2 lacks exposure",
         {1200, 1200, 300, 300, kAll},
         {50, -1, 150, 120, kControlGainSupported | kControlReadBackValid},
         true,
         {"camera: 1200", "camera: 300", "camera: not supported", "camera: 120",
          "camera: not applied", "camera: not applied"}},
        {"camera 1 has no controls, camera 2 is not open",
         {50, -1, 150, -1, 0},
         {-1, -1, -1, -1, 0},
         true,
         {"camera: not supported", "camera: not supported", "camera: unknown", "camera: unknown",
          "camera: not applied", "camera: not applied"}},
        {"a value the camera could not be read back",
         {70, 70, 150, -1, kControlExposureSupported | kControlGainSupported},
         {50, 50, 150, 150, kAll},
         true,
         {"camera: 70", "camera: unknown", "camera: 50", "camera: 150", "camera: not applied",
          "camera: not applied"}},
        {"the service has stopped beating",
         {1200, 1200, 300, 300, kAll},
         {50, 50, 150, 150, kAll},
         false,
         {"camera: unknown", "camera: unknown", "camera: unknown", "camera: unknown",
          "camera: not applied", "camera: not applied"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteControlStatus(*m_pStatus, 0, c.slot0);
        WriteControlStatus(*m_pStatus, 1, c.slot1);
        // A heartbeat of 0 stands for a service that no longer runs; its values must then not be
        // shown, however complete they are.
        m_pStatus->header.nHeartbeatNs.store(c.serviceAlive ? CaptureClockNs() : 0);
        Open();
        EXPECT_EQ(Labels(), c.labels);
    }
}

TEST_F(CameraSettingsReadBack, NoStatusSectionMeansUnknown) {
    // Takes away what SetUp created, before the window opens. The third camera's labels do not
    // depend on the section.
    ReleaseCaptureStatus();
    UnlinkCaptureStatus();
    Open();
    EXPECT_EQ(Labels(), (std::vector<std::string>{"camera: unknown", "camera: unknown",
                                                  "camera: unknown", "camera: unknown",
                                                  "camera: not applied", "camera: not applied"}));
}

TEST_F(CameraSettingsReadBack, ApplyShowsTheNewReadBackOnceTheServiceHasTakenIt) {
    WriteControlStatus(*m_pStatus, 0, {50, 50, 150, 150, kAll});
    WriteControlStatus(*m_pStatus, 1, {50, 50, 150, 150, kAll});
    CCameraSettingsDlg& dlg = Open();
    EXPECT_EQ(dlg.ReadBackLabel(0)->text(), "camera: 50");
    dlg.Slider(0)->setValue(1200);
    Button("1329")->click();
    // The click returns at once; the service has not seen the file yet.
    EXPECT_EQ(dlg.ReadBackLabel(0)->text(), "camera: 50");
    EXPECT_EQ(ReadProfileString(BmpIni(), "Cam_0", "Shutter", ""), "1200");

    // The service applies it a little later; the camera can do no more than 500 ms.
    std::thread service([this] {
        // The delay puts the new values after the click has returned, so the window can find them
        // only by looking again later.
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        Heartbeat(*m_pStatus);
        WriteControlStatus(*m_pStatus, 0, {1200, 500, 150, 150, kAll});
    });
    // The label changes while this thread processes events, so the loop has to keep pumping. The
    // deadline ends it if the text never comes, and the comparison below then fails with the text
    // that was shown.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (dlg.ReadBackLabel(0)->text() != "camera: 500" &&
           std::chrono::steady_clock::now() < deadline) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Must come before the thread object goes out of scope, since destroying a joinable
    // std::thread ends the program.
    service.join();
    // The window shows the 500 read back and not the 1200 asked for. Value 2 belongs to the other
    // camera and must not move.
    EXPECT_EQ(dlg.ReadBackLabel(0)->text(), "camera: 500");
    EXPECT_EQ(dlg.ReadBackLabel(2)->text(), "camera: 50");
    EXPECT_TRUE(dlg.isVisible());
}

} // namespace
