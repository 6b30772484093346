#pragma once
// A toolbar whose button pictures come from strip bitmaps: equal-width images side by side,
// the colour of the bitmap's first pixel drawn transparent.
#include <QIcon>
#include <QImage>
#include <QString>
#include <QToolBar>

#include <vector>

class CImageToolBar : public QToolBar {
    Q_OBJECT
public:
    explicit CImageToolBar(QWidget* parent = nullptr);

    // Cuts the strips into buttonWidth-wide icons for the normal, hot (active) and disabled
    // states and gives them to the buttons in order (separators take none). An empty path
    // skips that state. False when a strip cannot be read or is narrower than one button.
    bool SetButtonImageLists(int buttonWidth, const QString& normal, const QString& hot,
                             const QString& disabled);

    // The images of a strip with the mask colour made transparent; empty on failure.
    static std::vector<QImage> CutStrip(const QString& path, int buttonWidth);
};
