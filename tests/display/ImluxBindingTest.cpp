#include "../imaging/TestBuffers.h"
#include "display/Imlux.h"

#include <gtest/gtest.h>

#include <QWidget>

// Runs the whole life of the process-wide first-binding flag in order.
TEST(ImluxBinding, OnlyTheFirstObjectThatBindsAWindowOwnsTheContext) {
    test::App();
    QWidget window1, window2;

    CImlux unbound1, unbound2;
    ASSERT_EQ(unbound1.Init(nullptr, 64, 48, 3), 1);
    EXPECT_NE(unbound1.m_lApplication, 0) << "no window bound yet: allocates a context";
    ASSERT_EQ(unbound2.Init(nullptr, 64, 48, 3), 1);
    EXPECT_NE(unbound2.m_lApplication, 0) << "a null window leaves the flag set";
    EXPECT_EQ(unbound2.m_lOverlay, 0) << "no overlay without a window";

    CImlux first, second;
    ASSERT_EQ(first.Init(&window1, 64, 48, 3), 1);
    EXPECT_NE(first.m_lApplication, 0);
    ASSERT_EQ(second.Init(&window2, 64, 48, 3), 1);
    EXPECT_EQ(second.m_lApplication, 0) << "the first binding cleared the flag";

    CImlux later;
    ASSERT_EQ(later.Init(nullptr, 64, 48, 3), 1);
    EXPECT_EQ(later.m_lApplication, 0);

    // The context's owner goes first; the others keep working and free no context.
    const long context = first.m_lApplication;
    first.Destroy();
    first.m_lApplication = 0;
    EXPECT_FALSE(img::Release(context)) << "already freed by its owner";
    EXPECT_TRUE(img::Clear(second.m_lImage, 0x00FF00));
}
