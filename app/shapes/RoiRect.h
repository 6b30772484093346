#pragma once
// The rectangle region of interest of a thread camera view (CCD2, CCD3): the stored region,
// the region under edit and the five handle drags, plus the drawing of a rectangle region and
// its handles on a view's overlay. Positions are image coordinates. GUI thread only.
#include "ImageRect.h"

#include <QPoint>
#include <QRect>

class CImlux;

class CRoiRect {
public:
    enum RoiHandle { kRoiCentre, kRoiLeft, kRoiRight, kRoiTop, kRoiBottom, kRoiHandleCount };

    // Centre point of a handle: centre (cx, cy), left (l, my), right (r, my), top (cx, t),
    // bottom (cx, b); cx, cy by integer halving of the edge sums, my = t + (b - t) / 2.
    static QPoint HandlePoint(const ImageRect& rect, int handle);
    // The 12 x 12 square around the handle point that the mouse grabs.
    static QRect HandleSquare(const ImageRect& rect, int handle);

    // Only while m_bEditRoi: grabs every handle under the point (several where they overlap).
    void OnRoiLButtonDown(QPoint image);
    // Only while m_bEditRoi and an operator is logged in: shows the handle cursors and, while
    // a handle is grabbed, erases the region, moves it and draws it again on the overlay.
    void OnRoiMouseMove(QPoint image, bool loggedIn, const CImlux& imlux, int magnify);
    // Only while m_bEditRoi: releases every handle, clears the overlay and draws the region
    // with its handles.
    void OnRoiLButtonUp(QPoint image, const CImlux& imlux, int magnify);

    bool IsDragging() const;

    // Teaching: editing starts from the stored region, ends, and takes the edited one over.
    // A region whose editing never began keeps its stored value (the edit rectangle holds
    // only its start value then).
    void BeginEdit() {
        m_rcEdit = m_rcRoi;
        m_bEditRoi = true;
        m_bEditBegun = true;
    }
    void EndEdit() { m_bEditRoi = false; }
    void TakeEdit() {
        if (m_bEditBegun)
            m_rcRoi = m_rcEdit;
    }

    ImageRect m_rcRoi{100, 100, 380, 380};  // as loaded and saved
    ImageRect m_rcEdit{150, 150, 250, 250}; // as edited and drawn
    bool m_bEditRoi = false;
    bool m_bEditBegun = false; // BeginEdit ran: m_rcEdit started from m_rcRoi
    bool m_bDragCentre = false;
    bool m_bDragLeft = false;
    bool m_bDragRight = false;
    bool m_bDragTop = false;
    bool m_bDragBottom = false;

private:
    bool& DragFlag(int handle);
};

// The region's outline in colour 249 (or the overlay's key colour when erasing). Under a
// reducing magnification (negative) the outline is repeated at neighbouring offsets so it
// stays visible on the reduced display.
void DrawRoiRect(const CImlux& imlux, const ImageRect& rect, int magnify, bool erase);
// Circles around the four edge middles and a cross at the centre, in colour 253.
void DrawRoiHandles(const CImlux& imlux, const ImageRect& rect, int magnify);
// Paints the figures of DrawRoiHandles in the key colour.
void EraseRoiHandles(const CImlux& imlux, const ImageRect& rect, int magnify);
