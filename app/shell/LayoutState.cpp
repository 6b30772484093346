/*
 * Keeps the display layout in memory between reading and writing the settings file; an entry that
 * does not parse leaves the current layout standing.
 */
#include "LayoutState.h"

#include "SetupFile.h"
#include "SetupKeys.h"

void CLayoutState::Read() {
    m_bRead = true;
    if (auto mode = ParseDisplayMode(ReadSetting(setup::kDisplayMode)))
        m_eMode = *mode;
}

bool CLayoutState::Write() const {
    if (!m_bRead)
        return false;
    return WriteSetting(setup::kDisplayMode, Text());
}

void CLayoutState::Apply(DisplayMode mode) {
    m_eMode = mode;
    emit LayoutChanged(mode);
}
