#pragma once
// The targets of the station: the three target windows over CCD1, CCD2 and CCD3, the notice
// that flashes on a lock or clear, the private folder the target pictures go through, and
// whether the targets are locked. The document owns it; CCDView1 is given it to lock and
// clear. GUI thread only.
#include <QPointer>
#include <QString>
#include <string>

class CCameraView;
class CNoticeDlg;
class CTargetWnd;
class QWidget;

class CStationTargets {
public:
    // The deferred start-up, first: the notice, hidden, over `parent`.
    void CreateNotice(QWidget* parent);
    // The deferred start-up, once the grid fills the screen: a target window in each view that
    // exists (they live in their views, so they are gone when the views are), CCD1's right
    // double-click that hides target 1, and the transient folder.
    void CreateTargets(CCameraView* view1, CCameraView* view2, CCameraView* view3);

    // Target 1..3, or null.
    CTargetWnd* Target(int number) const;
    void HideAll();
    // Shows or hides all three.
    void SetAllVisible(bool visible);
    // Flashes the notice with this text (nothing before the start-up made it).
    void FlashNotice(const QString& text);
    // Inverts the locked flag and answers the new value.
    bool ToggleShown() { return m_bTargetsShown = !m_bTargetsShown; }
    // A lock takes new pictures (also one taken while already locked).
    void CountLock() { ++m_nLocks; }
    // The target laid over `view`, or null.
    CTargetWnd* TargetOver(const CCameraView* view) const;
    // Whether any target shows its picture on the screen.
    bool AnyShowingPicture() const;

    QPointer<CTargetWnd> m_pTarget1;
    QPointer<CTargetWnd> m_pTarget2;
    QPointer<CTargetWnd> m_pTarget3;
    QPointer<CNoticeDlg> m_pNoticeDlg;
    // Ends with "/"; empty when the user has no private runtime folder.
    std::string m_strTempFolder;
    bool m_bTargetsShown = false;
    int m_nLocks = 0; // locks so far
};
