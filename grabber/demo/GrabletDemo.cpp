// grablet_demo: opens two cards of the card kit that GRABLET_KIT chooses (GRABLET_KIT=simulated
// for the simulated cards), shows them side by side and saves their frames on S.
#include "DemoGrabber.h"
#include "DemoWindow.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    constexpr int kCards = 2;
    const QSize frameSize(320, 240);

    CDemoGrabber grabber;
    // Standard, input and format are the kit's values; the simulated kit takes any.
    if (!grabber.InitCard(frameSize.width(), frameSize.height(), kCards, 0, 0, 0))
        return 1; // InitCard has told the operator why

    CDemoWindow window(grabber, kCards, frameSize);
    grabber.SetWindow(window.Panes(), kCards);
    window.show();
    grabber.SnapEx(1);
    const int result = app.exec();
    grabber.SnapEx(0); // no frame is drawn into the window after this
    return result;
}
