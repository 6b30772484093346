#pragma once
// The carrier-detect trigger of the target overlays, polled every 100 ms: the fourth
// consecutive high poll shows the targets, the first low poll hides them. A line held high shows
// once. The shown flag is the trigger's own: windows hidden by other means do not touch it.
class CCarrierTrigger {
public:
    enum class Action { None, Show, Hide };

    // One poll of the line; says what to do with the targets.
    Action Poll(bool high);

private:
    int m_nHighCount = 0;
    bool m_bShown = false;
};
