#pragma once
// The station's one mapping of the frame section: mapped when the object is made, unmapped when
// it goes (and both the frame and the status section's names removed, after RemoveOnClose, by
// the last holder). The slot addresses are fixed at construction, so any thread may read
// them while the object lives; the owner hands it by reference to whoever reads frames and
// outlives them all. Made and destroyed on one thread.
#include <array>

class CFrameSectionMap {
public:
    // `map` false: an object that maps nothing (a reader made before the station maps).
    explicit CFrameSectionMap(bool map = true);
    ~CFrameSectionMap();
    CFrameSectionMap(const CFrameSectionMap&) = delete;
    CFrameSectionMap& operator=(const CFrameSectionMap&) = delete;

    // False when the section could not be mapped (Slot then gives null).
    bool IsMapped() const { return m_slots[0] != nullptr; }
    // Start of slot 0 or 1, null for another slot or without a mapping.
    const unsigned char* Slot(int slot) const {
        return slot >= 0 && slot < static_cast<int>(m_slots.size()) ? m_slots[slot] : nullptr;
    }
    // The station has ended its capture service: the sections' names go with this object.
    void RemoveOnClose() { m_bRemove = true; }

private:
    std::array<const unsigned char*, 2> m_slots{};
    bool m_bRemove = false;
};
