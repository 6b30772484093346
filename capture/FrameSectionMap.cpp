/*
 * Ties the process-wide section mapping to one object's lifetime and caches the slot addresses.
 */
#include "FrameSectionMap.h"

#include "CaptureStatus.h"
#include "FrameSection.h"

CFrameSectionMap::CFrameSectionMap(bool map) {
    if (!map || !MapFrameSection())
        return;
    for (int slot = 0; slot < static_cast<int>(m_slots.size()); ++slot)
        m_slots[slot] = GetFrameSlot(slot);
}

CFrameSectionMap::~CFrameSectionMap() {
    if (IsMapped())
        UnmapFrameSection();
    // Not tied to IsMapped: removal is tried even when mapping failed.
    if (m_bRemove) {
        UnlinkFrameSection();
        UnlinkCaptureStatus();
    }
}
