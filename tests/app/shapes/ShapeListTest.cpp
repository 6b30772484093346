// Hover, selection and drags through a shape list, as a view's mouse events drive it.
#include "ShapeList.h"

#include <gtest/gtest.h>

namespace {

class ShapeListTest : public ::testing::Test {
protected:
    void SetUp() override {
        CShape::ResetEditState();
        CShape::SetDrawTarget(0, 0);
        CShape::SetClip(true, 640, 480);
        // Two small squares side by side (move handle: within 10 of the centre).
        AddSquare(100, 100);
        AddSquare(300, 100);
    }
    void AddSquare(double x, double y) {
        CShape shape;
        ShapeParams params;
        params.X = x;
        params.Y = y;
        params.W = 20;
        params.H = 20;
        shape.Assign(params);
        shape.m_bVisible = true;
        shape.m_bRotatable = 0;
        m_list.Add(shape);
    }
    CShapeList m_list;
};

TEST_F(ShapeListTest, AddCountsShapesForTheirIds) {
    const int before = CShape::s_nShapeCount;
    m_list.Add(CShape());
    EXPECT_EQ(CShape::s_nShapeCount, before + 1);
    EXPECT_EQ(CShape().m_nId, before + 1);
    EXPECT_EQ(m_list.GetCount(), 3);
}

TEST_F(ShapeListTest, HoverSelectsAndColoursTheShapeUnderTheMouse) {
    m_list.OnMouseMove(101, 101);
    EXPECT_EQ(m_list.m_nSelected, 0);
    EXPECT_EQ(m_list.GetAt(0).m_nColor, 253);
    m_list.OnMouseMove(301, 99);
    EXPECT_EQ(m_list.m_nSelected, 1);
    EXPECT_EQ(m_list.GetAt(0).m_nColor, 250);
    EXPECT_EQ(m_list.GetAt(1).m_nColor, 253);
    m_list.OnMouseMove(200, 200);
    EXPECT_EQ(m_list.m_nSelected, -1);
    EXPECT_EQ(CShape::s_nActiveHandle, -1);
}

TEST_F(ShapeListTest, HoverSkipsHiddenShapesAndHonoursTheRange) {
    m_list.GetAt(0).m_bVisible = false;
    EXPECT_EQ(m_list.HoverSelect(100, 100, false), -1);
    m_list.GetAt(0).m_bVisible = true;
    m_list.m_nFirst = 1;
    m_list.m_nEnd = 2;
    EXPECT_EQ(m_list.HoverSelect(100, 100, false), -1) << "shape 0 lies outside the range";
    EXPECT_EQ(m_list.HoverSelect(300, 100, true), 1) << "the flag has no effect with a range";
    m_list.m_nFirst = m_list.m_nEnd = -1;
    EXPECT_EQ(m_list.HoverSelect(300, 100, true), -1) << "first shape only";
    m_list.m_nFirst = 0;
    m_list.m_nEnd = 99; // beyond the list: cut to it
    EXPECT_EQ(m_list.HoverSelect(300, 100, false), 1);
}

TEST_F(ShapeListTest, PressMoveReleaseDragsTheSelectedShape) {
    m_list.OnMouseMove(100, 100);
    m_list.OnLButtonDown(100, 100);
    m_list.OnMouseMove(130, 150);
    m_list.OnMouseMove(140, 160);
    EXPECT_EQ(m_list.GetAt(0).m_dX, 140);
    EXPECT_EQ(m_list.GetAt(0).m_dY, 160);
    m_list.OnLButtonUp(140, 160);
    EXPECT_FALSE(CShape::s_bDragging);
    EXPECT_EQ(m_list.m_nSelected, -1);
    EXPECT_EQ(m_list.GetAt(0).m_nColor, 250);
    // A move without the button only hovers.
    m_list.OnMouseMove(150, 170);
    EXPECT_EQ(m_list.GetAt(0).m_dX, 140);
}

// A release right of the image used to be ignored, leaving the drag on: the next shape the
// hover selected then followed the mouse as if dragged from the old press point.
TEST_F(ShapeListTest, ReleaseOutsideTheImageEndsTheDrag) {
    m_list.OnMouseMove(100, 100);
    m_list.OnLButtonDown(100, 100);
    m_list.OnMouseMove(120, 100);
    m_list.OnLButtonUp(700, 100); // beyond the 640-pixel image
    EXPECT_FALSE(CShape::s_bDragging);
    EXPECT_EQ(CShape::s_nActiveHandle, -1);
    EXPECT_EQ(m_list.GetAt(0).m_dX, 120);

    m_list.OnMouseMove(300, 100); // hover over the second shape
    m_list.OnMouseMove(305, 105); // and on, without a button
    EXPECT_EQ(m_list.GetAt(1).m_dX, 300);
    EXPECT_EQ(m_list.GetAt(1).m_dY, 100);
}

TEST_F(ShapeListTest, PressOutsideTheImageStartsNoDrag) {
    AddSquare(635, 300);
    m_list.OnMouseMove(640, 300);
    ASSERT_EQ(m_list.m_nSelected, 2);
    m_list.OnLButtonDown(641, 300);
    EXPECT_FALSE(CShape::s_bDragging);
    m_list.OnMouseMove(600, 300);
    EXPECT_EQ(m_list.GetAt(2).m_dX, 635);
}

} // namespace
