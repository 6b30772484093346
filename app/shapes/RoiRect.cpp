/*
 * Lets the mouse reshape a rectangle by its centre and its four edges. A press raises the drag
 * flag of each handle under the point, moves shift the flagged edges and repaint the outline, and
 * the release lowers the flags and redraws on a cleared overlay. The handles disappear during a
 * drag, because a move erases them and draws only the outline. All this works on the edit
 * rectangle; TakeEdit carries the result to the stored one.
 */
#include "RoiRect.h"

#include "HandleCursor.h"
#include "Imlux.h"
#include "imaging/Imaging.h"

namespace {

constexpr int kHandleSize = 12;

Qt::CursorShape HandleCursorShape(int handle) {
    switch (handle) {
    case CRoiRect::kRoiCentre:
        return Qt::CrossCursor;
    case CRoiRect::kRoiLeft:
    case CRoiRect::kRoiRight:
        return Qt::SizeHorCursor;
    default:
        return Qt::SizeVerCursor;
    }
}

} // namespace

QPoint CRoiRect::HandlePoint(const ImageRect& r, int handle) {
    const int cx = (r.left + r.right) / 2;
    const int cy = (r.top + r.bottom) / 2;
    // Can differ from cy by one when the rectangle is inside out: top 3 and bottom 0 give cy 1 but
    // my 2.
    const int my = r.top + (r.bottom - r.top) / 2;
    switch (handle) {
    case kRoiLeft:
        return {r.left, my};
    case kRoiRight:
        return {r.right, my};
    case kRoiTop:
        return {cx, r.top};
    case kRoiBottom:
        return {cx, r.bottom};
    default:
        return {cx, cy};
    }
}

QRect CRoiRect::HandleSquare(const ImageRect& rect, int handle) {
    const QPoint p = HandlePoint(rect, handle);
    // The square reaches from 6 pixels before the point to 5 after it, since the size is even.
    return {p.x() - kHandleSize / 2, p.y() - kHandleSize / 2, kHandleSize, kHandleSize};
}

bool& CRoiRect::DragFlag(int handle) {
    switch (handle) {
    case kRoiLeft:
        return m_bDragLeft;
    case kRoiRight:
        return m_bDragRight;
    case kRoiTop:
        return m_bDragTop;
    case kRoiBottom:
        return m_bDragBottom;
    default:
        return m_bDragCentre;
    }
}

bool CRoiRect::IsDragging() const {
    return m_bDragCentre || m_bDragLeft || m_bDragRight || m_bDragTop || m_bDragBottom;
}

void CRoiRect::OnRoiLButtonDown(QPoint image) {
    if (!m_bEditRoi)
        return;
    for (int handle = 0; handle < kRoiHandleCount; ++handle) {
        bool& drag = DragFlag(handle);
        // There is no early exit, so on a small rectangle one press can grab the centre and edges
        // together.
        if (drag || HandleSquare(m_rcEdit, handle).contains(image)) {
            CHandleCursor::Show(HandleCursorShape(handle));
            drag = true;
        }
    }
}

void CRoiRect::OnRoiMouseMove(QPoint image, bool loggedIn, const CImlux& imlux, int magnify) {
    // A press needs no login, but without one the moves that follow change nothing.
    if (!m_bEditRoi || !loggedIn)
        return;
    for (int handle = 0; handle < kRoiHandleCount; ++handle)
        if (DragFlag(handle) || HandleSquare(m_rcEdit, handle).contains(image))
            CHandleCursor::Show(HandleCursorShape(handle));
    if (!IsDragging())
        return;

    // Erasing has to come before the edges change, because it repaints the figures at their old
    // place.
    DrawRoiRect(imlux, m_rcEdit, magnify, true);
    EraseRoiHandles(imlux, m_rcEdit, magnify);
    // Read before the edges move, so the shift counts from the old centre: for edges 100 and 380
    // the centre is 240, and a mouse at 250 moves both by 10. An edge grabbed along with the
    // centre is set to the mouse first and then shifted too.
    const QPoint centre = HandlePoint(m_rcEdit, kRoiCentre);
    if (m_bDragLeft)
        m_rcEdit.left = image.x();
    if (m_bDragRight)
        m_rcEdit.right = image.x();
    if (m_bDragTop)
        m_rcEdit.top = image.y();
    if (m_bDragBottom)
        m_rcEdit.bottom = image.y();
    if (m_bDragCentre) {
        const int dx = image.x() - centre.x();
        const int dy = image.y() - centre.y();
        m_rcEdit = {m_rcEdit.left + dx, m_rcEdit.top + dy, m_rcEdit.right + dx,
                    m_rcEdit.bottom + dy};
    }
    for (int handle = 0; handle < kRoiHandleCount; ++handle)
        if (DragFlag(handle))
            CHandleCursor::Show(HandleCursorShape(handle));
    DrawRoiRect(imlux, m_rcEdit, magnify, false);
}

void CRoiRect::OnRoiLButtonUp(QPoint, const CImlux& imlux, int magnify) {
    if (!m_bEditRoi)
        return;
    m_bDragCentre = m_bDragLeft = m_bDragRight = m_bDragTop = m_bDragBottom = false;
    // Clears the whole overlay, so other figures on it go as well.
    if (imlux.m_lOverlay)
        img::Clear(static_cast<img::Id>(imlux.m_lOverlay), static_cast<double>(imlux.m_lKeyColor));
    DrawRoiRect(imlux, m_rcEdit, magnify, false);
    DrawRoiHandles(imlux, m_rcEdit, magnify);
}
