/*
 * Creates the target windows and the notice, then finds, shows and hides them for its callers.
 * They are held by QPointer, which turns null when Qt deletes the object, so the loops test each
 * pointer before use. CreateNotice and CreateTargets must have run before there is anything to
 * show; until then the lookups answer null and the show and hide calls do nothing.
 */
#include "StationTargets.h"

#include "CameraView.h"
#include "NoticeDlg.h"
#include "RuntimeDir.h"
#include "TargetWnd.h"

#include <sys/stat.h>

void CStationTargets::CreateNotice(QWidget* parent) {
    m_pNoticeDlg = new CNoticeDlg(parent);
    m_pNoticeDlg->hide();
}

void CStationTargets::CreateTargets(CCameraView* view1, CCameraView* view2, CCameraView* view3) {
    if (view1) {
        m_pTarget1 = new CTargetWnd(1, view1);
        // The target is the receiver of this connection, so Qt drops the connection when the
        // target is deleted.
        QObject::connect(view1, &CCameraView::RightDoubleClicked, m_pTarget1.data(),
                         &QWidget::hide);
    }
    if (view2)
        m_pTarget2 = new CTargetWnd(2, view2);
    if (view3)
        m_pTarget3 = new CTargetWnd(3, view3);
    // Target pictures go to a private folder of the user rather than a shared one; without
    // one the lock says so and changes nothing.
    if (std::optional<std::string> runtime = GetRuntimeFolder()) {
        m_strTempFolder = *runtime + "Torvane/";
        mkdir(m_strTempFolder.c_str(), 0700);
    }
}

CTargetWnd* CStationTargets::Target(int number) const {
    switch (number) {
    case 1:
        return m_pTarget1;
    case 2:
        return m_pTarget2;
    case 3:
        return m_pTarget3;
    default:
        return nullptr;
    }
}

CTargetWnd* CStationTargets::TargetOver(const CCameraView* view) const {
    for (CTargetWnd* target : {m_pTarget1.data(), m_pTarget2.data(), m_pTarget3.data()}) {
        // A null `view` matches no target, so a caller may pass a view pointer without testing it.
        if (target && view && target->View() == view)
            return target;
    }
    return nullptr;
}

bool CStationTargets::AnyShowingPicture() const {
    for (const CTargetWnd* target : {m_pTarget1.data(), m_pTarget2.data(), m_pTarget3.data()}) {
        if (target && target->IsShowingPicture())
            return true;
    }
    return false;
}

void CStationTargets::HideAll() {
    SetAllVisible(false);
}

void CStationTargets::SetAllVisible(bool visible) {
    for (CTargetWnd* target : {m_pTarget1.data(), m_pTarget2.data(), m_pTarget3.data()}) {
        if (target)
            target->setVisible(visible);
    }
}

void CStationTargets::FlashNotice(const QString& text) {
    if (!m_pNoticeDlg)
        return;
    m_pNoticeDlg->SetText(text);
    m_pNoticeDlg->ShowNotice();
}
