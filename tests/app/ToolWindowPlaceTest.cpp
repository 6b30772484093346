// Where the teach sheet and the camera settings window open, on the layouts of a 1024 x 768
// screen whose bottom 22 rows are the status strip.
#include "ToolWindowPlace.h"

#include <gtest/gtest.h>

namespace {

const QRect kRoom(0, 0, 1024, 746);

TEST(ToolWindowPlace, KeepsTheEditedPictureClearFirstAndStaysOnTheScreen) {
    const QRect leftHalf(0, 0, 512, 480), rightHalf(512, 0, 512, 480);
    const struct {
        const char* what;
        QSize window;
        QRect edited;
        std::vector<QRect> others;
        QPoint expected;
    } cases[] = {
        // Left-right: below the pictures there are 266 rows; the rest of a 300-row window goes
        // over the picture not edited, in the corner below it.
        {"left-right, CCD1 edited", {400, 300}, leftHalf, {rightHalf}, {624, 446}},
        {"left-right, CCD2 edited", {400, 300}, rightHalf, {leftHalf}, {0, 446}},
        {"left-right, low window fits below", {400, 200}, leftHalf, {rightHalf}, {0, 480}},
        // Results view layout: both cameras on the left, the results pane on the right.
        {"results layout", {480, 600}, {0, 0, 512, 384}, {{0, 384, 512, 362}}, {512, 0}},
        // A single layout: the picture fills the room, nothing is clear; the first try wins.
        {"single layout", {400, 300}, kRoom, {}, {624, 0}},
        {"nothing edited shown", {400, 300}, QRect(), {rightHalf}, {0, 0}},
        {"window larger than the room", {1100, 800}, leftHalf, {rightHalf}, {0, 0}},
    };
    for (const auto& c : cases) {
        const QPoint placed = PlaceToolWindow(c.window, kRoom, c.edited, c.others);
        EXPECT_EQ(placed, c.expected) << c.what << ": " << placed.x() << "," << placed.y();
        if (c.window.width() <= kRoom.width() && c.window.height() <= kRoom.height()) {
            EXPECT_TRUE(kRoom.contains(QRect(placed, c.window))) << c.what;
        }
    }
}

} // namespace
