// CGrabletCanvas: the child widget through which CGrablet draws frames into a window. It lies
// at the window's top-left corner at the size of the last frame and paints that frame. GUI
// thread only.
#pragma once

#include <QImage>
#include <QWidget>

class CGrabletCanvas : public QWidget {
    Q_OBJECT
public:
    // The window's canvas, made on first use.
    static CGrabletCanvas* Of(QWidget* window);

    // Shows `frame` (rows top first) and repaints.
    void SetFrame(const QImage& frame);
    const QImage& Frame() const { return m_frame; }
    int FrameCount() const { return m_nFrames; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    explicit CGrabletCanvas(QWidget* window);
    QImage m_frame;
    int m_nFrames = 0;
};
