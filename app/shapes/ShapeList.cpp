/*
 * Keeps the shapes and turns mouse events into selection and dragging. A move without a drag runs
 * HoverSelect, whose result in m_nSelected decides which shape the press, later moves and the
 * release go to. The drag state itself is static in CShape, so every list shares it.
 */
#include "ShapeList.h"

#include <algorithm>

void CShapeList::Add(const CShape& shape) {
    m_shapes.push_back(shape);
    ++CShape::s_nShapeCount;
}

int CShapeList::HoverSelect(int x, int y, bool firstOnly) {
    if (m_nSelected != -1 && m_nSelected < GetCount() && GetAt(m_nSelected).m_bVisible)
        GetAt(m_nSelected).m_nColor = kColorGreen;
    m_nSelected = -1;

    int first = m_nFirst;
    int end = m_nEnd;
    // Only a pair of -1 means the default range. With end alone at -1 the range is empty and
    // nothing is selected.
    if (first == -1 && end == -1) {
        first = 0;
        end = firstOnly ? std::min(1, GetCount()) : GetCount();
    }
    // A range beyond the list is cut to it.
    first = std::max(first, 0);
    end = std::min(end, GetCount());
    for (int i = first; i < end; ++i) {
        CShape& shape = GetAt(i);
        if (!shape.m_bVisible)
            continue;
        // The lowest index wins where handles overlap, since the search stops at the first hit.
        if (shape.HitTest(x, y)) {
            m_nSelected = i;
            shape.m_nColor = kColorMagenta;
            break;
        }
    }
    return m_nSelected;
}

void CShapeList::OnMouseMove(int x, int y, bool firstOnly, int first, int end) {
    m_nFirst = first;
    m_nEnd = end;
    CShape::SetCursorForHandle(); // the handle the previous move found
    // While dragging, the hover search is skipped, so the shape stays selected even when the mouse
    // leaves its handle.
    if (m_nSelected != -1 && CShape::s_bDragging) {
        GetAt(m_nSelected).DragTo(x, y);
        return;
    }
    HoverSelect(x, y, firstOnly);
}

void CShapeList::OnLButtonDown(int x, int y) {
    if (m_nSelected != -1)
        GetAt(m_nSelected).BeginDrag(x, y);
}

void CShapeList::OnLButtonUp(int x, int y) {
    if (m_nSelected != -1) {
        GetAt(m_nSelected).EndDrag(x, y);
        m_nSelected = -1;
    } else {
        // A drag this list did not select (none should exist) ends here all the same.
        CShape::s_bDragging = false;
        CShape::s_nActiveHandle = CShape::kNoHandle;
    }
}

void CShapeList::DrawAll(bool erase, bool allShapes) {
    for (CShape& shape : m_shapes)
        if (allShapes || shape.m_bVisible)
            shape.Draw(erase);
}
