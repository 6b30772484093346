#pragma once
// A target window: a still reference picture of one camera laid over that camera view's
// display control at an overall opacity, so the live picture shines through. The station
// blends the picture itself (a child widget painting at the opacity), so the blend shows on
// any display server, with or without a compositor.
//
// Mouse input other than the right button goes on to the display control beneath, so the
// read-out and double-clicks work through a shown target; a target without a picture passes
// the right button on too, so an empty layer never takes the camera menu. GUI thread only.
#include <QImage>
#include <QMetaMethod>
#include <QWidget>
#include <string>

class CCameraView;
class CTargetPicture;

class CTargetWnd : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDefaultAlpha = 200;

    // Target `number` (1..3) over `view` (the picture is shown at that view's magnification);
    // reads its opacity. Targets 2 and 3 start with the picture "CCD2.bmp" of the application
    // folder, at its own size, when it exists; hidden.
    CTargetWnd(int number, CCameraView* view);

    // Re-applies the stored opacity, covers `screenRect` (the display control's rectangle on
    // the screen), loads the picture file from the transient `folder` (ending with "/"; empty:
    // none) at the view's shown size and shows the window. A missing, unreadable or wrong-size
    // file leaves the picture empty.
    void LoadTarget(const QRect& screenRect, const std::string& folder);
    // Shows this opacity at once without storing it (1..255).
    void ApplyAlpha(int alpha);
    void LoadAlpha();
    // False when the settings file could not be written.
    bool SaveAlpha();

    int Number() const { return m_nNumber; }
    CCameraView* View() const { return m_pView; }
    // The opacity being shown (m_nAlpha unless a preview is on).
    int ShownAlpha() const { return m_nShownAlpha; }
    const QImage& Picture() const { return m_picture; }
    // On the screen with a picture: what the operator sees of a lock.
    bool IsShowingPicture() const { return isVisible() && !m_picture.isNull(); }
    // "CCD1.BMP" ... in the transient folder.
    QString PictureFileName() const;
    // Opens the opacity dialog modally.
    void OpenAlphaDialog();
    // Whether MenuRequested is connected.
    bool HasMenuReceiver() const {
        return isSignalConnected(QMetaMethod::fromSignal(&CTargetWnd::MenuRequested));
    }

    int m_nAlpha = kDefaultAlpha;

signals:
    // A right press on the shown picture asks for the target's menu joined with the camera
    // pop-up, so a target covering the whole pane never hides the layouts, Setup or Exit.
    // Without a receiver the picture opens the target's own menu.
    void MenuRequested(QPoint globalPos);

private:
    // The picture file read into a buffer of `size` (a file of another size gives none),
    // enlarged or reduced by the view's factor; none for a size beyond kMaxPictureSide.
    QImage ReadPicture(const std::string& path, QSize size) const;
    static constexpr int kMaxPictureSide = 8192;

    int m_nNumber;
    CCameraView* m_pView;
    CTargetPicture* m_pPicture;
    QImage m_picture;
    int m_nShownAlpha = kDefaultAlpha;
};
