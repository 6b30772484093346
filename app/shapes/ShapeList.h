#pragma once
// The shapes of one camera view and the mouse editing on them: hover selects the first visible
// shape with a handle under the mouse (colour 253), a press starts a drag of that handle, moves
// drag it, the release ends it (colour 250). Positions are image coordinates. GUI thread only.
#include "Shape.h"

#include <vector>

class CShapeList {
public:
    CShapeList() = default;

    // Stores a copy after the last shape and counts it in CShape::s_nShapeCount.
    void Add(const CShape& shape);
    // The shape itself; the index is not checked (callers pass 0..GetCount() - 1).
    CShape& GetAt(int index) { return m_shapes[static_cast<std::size_t>(index)]; }
    const CShape& GetAt(int index) const { return m_shapes[static_cast<std::size_t>(index)]; }
    int GetCount() const { return static_cast<int>(m_shapes.size()); }
    int GetSize() const { return GetCount(); }

    // Mouse events of the view. first/end (end exclusive) limit the shapes the hover tests;
    // both -1 mean the whole list, or only the first shape when firstOnly is set.
    void OnMouseMove(int x, int y, bool firstOnly = false, int first = -1, int end = -1);
    void OnLButtonDown(int x, int y);
    // Ends any drag, even one whose release lies outside the image.
    void OnLButtonUp(int x, int y);
    // Hover: the new selected index, -1 when no visible shape has a handle there.
    int HoverSelect(int x, int y, bool firstOnly);

    // Draws (or erases) every visible shape; with allShapes, the hidden ones too.
    void DrawAll(bool erase, bool allShapes = false);

    int m_nFirst = -1;
    int m_nEnd = -1;
    int m_nSelected = -1;

private:
    std::vector<CShape> m_shapes;
};
