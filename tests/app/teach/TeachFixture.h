#pragma once
// Product settings on a temporary application folder, an image buffer to teach patterns from,
// and a stand-in for the camera views that records what the teach pages ask of them.
#include "AppUtil.h"
#include "ProductSettings.h"
#include "TeachViews.h"
#include "TempFolder.h"
#include "imaging/Imaging.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

#include <string>
#include <vector>

inline QApplication& TeachApp() {
    static int argc = 1;
    static char name[] = "app_teach_test";
    static char* argv[] = {name, nullptr};
    // Never destroyed: at exit Qt's own statics may already be gone.
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// Records each request as one word ("circles:1", "edit1:0", "shapes", "take2", "roi2", ...).
class CFakeTeachViews : public CTeachViews {
public:
    CFakeTeachViews(std::vector<std::string>* log, long image, QRect rect)
        : m_pLog(log), m_lImage(image), m_rect(rect) {}
    void ShowHeadCircles(bool show) override { Log("circles:" + std::to_string(show)); }
    void ShowPatternRegion(bool show) override { Log("region:" + std::to_string(show)); }
    void EditRoi(int camera, bool edit) override {
        Log("edit" + std::to_string(camera) + ":" + std::to_string(edit));
    }
    bool SaveShapes() override {
        Log("shapes");
        return true;
    }
    void TakeRoi(int camera) override { Log("take" + std::to_string(camera)); }
    bool SaveRoi(int camera) override {
        Log("roi" + std::to_string(camera));
        return true;
    }
    QRect PatternRect() const override { return m_rect; }
    long HeadImage() const override { return m_lImage; }

private:
    void Log(const std::string& word) { m_pLog->push_back(word); }
    std::vector<std::string>* m_pLog;
    long m_lImage;
    QRect m_rect;
};

// A one-band image with a texture (a template of it has a known size and content).
inline img::Id NewTexturedImage(long width, long height) {
    img::Id image = img::NewBuffer(img::kDefault, 1, width, height, 8, img::kAttrImage);
    std::vector<unsigned char> pixels(static_cast<std::size_t>(width * height));
    for (long y = 0; y < height; ++y)
        for (long x = 0; x < width; ++x)
            pixels[static_cast<std::size_t>(y * width + x)] =
                static_cast<unsigned char>((x * 7 + y * 13 + (x / 9) * (y / 5)) & 0xFF);
    img::PutBlock(image, 0, 0, width, height, pixels.data());
    return image;
}

// Answers every modal message box with OK while it lives, and keeps the last one's text.
class CMessageBoxWatch {
public:
    CMessageBoxWatch() {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                m_text = box->text();
                ++m_nCount;
                box->accept();
            }
        });
        m_timer.start(5);
    }
    const QString& Text() const { return m_text; }
    int Count() const { return m_nCount; }

private:
    QTimer m_timer;
    QString m_text;
    int m_nCount = 0;
};

class TeachTest : public ::testing::Test {
protected:
    void SetUp() override {
        TeachApp();
        img::SetContextOption(img::kCtxPrintErrors, 0);
        CAppUtil::OverrideAppFolder(m_app.Path());
    }
    void TearDown() override {
        if (m_lImage)
            img::Release(m_lImage);
        CAppUtil::OverrideAppFolder("");
    }
    std::string Product(const std::string& file) const {
        return m_app / ("Prod/616405_001/" + file);
    }

    CTempFolder m_app;
    img::Id m_lImage = 0;
};
