// CCDView1's target lock and clear.
#include "CCDViews.h"

#include "DisplayCtrl.h"
#include "Globals.h"
#include "NoticeDlg.h"
#include "TargetWnd.h"
#include "TorvaneDoc.h"
#include "imaging/Imaging.h"

#include <QMessageBox>
#include <QTimer>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The display control's rectangle on the screen.
QRect ControlOnScreen(CCameraView* view) {
    QWidget* control = view->DisplayControl();
    return QRect(control->mapToGlobal(QPoint(0, 0)), control->size());
}

} // namespace

QString CCDView1::TransientFolderProblem() const {
    const std::string& folder = m_pDoc->m_strTempFolder;
    if (folder.empty())
        return tr("There is no private folder for the target pictures, so the targets cannot be "
                  "locked. Set XDG_RUNTIME_DIR to a folder of this user with mode 0700.");
    struct stat st {};
    if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid() ||
        (st.st_mode & 077) != 0 || access(folder.c_str(), W_OK) != 0)
        return tr("The folder of the target pictures %1 is missing, not private to this user or "
                  "not writable, so the targets cannot be locked.")
            .arg(QString::fromStdString(folder));
    return {};
}

bool CCDView1::CanSavePictures() {
    const QString problem = TransientFolderProblem();
    if (!problem.isEmpty())
        QMessageBox::warning(this, QString(), problem);
    return problem.isEmpty();
}

void CCDView1::ShowTargets(bool lock) {
    if (lock && !CanSavePictures())
        return;
    m_pDoc->m_bTargetsShown = !m_pDoc->m_bTargetsShown;
    LockOrClear(lock);
}

void CCDView1::StartToggleTargets() {
    if (m_bToggleRunning)
        return;
    if (!m_pDoc->m_bTargetsShown && !CanSavePictures()) // this toggle locks
        return;
    m_bToggleRunning = true;
    m_pDoc->m_bTargetsShown = !m_pDoc->m_bTargetsShown;
    LockOrClear(m_pDoc->m_bTargetsShown);
}

void CCDView1::LockOrClear(bool lock) {
    CTorvaneDoc* doc = m_pDoc;
    const bool upDown = doc->m_strDisplayMode == "上下";
    for (CTargetWnd* target :
         {doc->m_pTarget1.data(), doc->m_pTarget2.data(), doc->m_pTarget3.data()}) {
        if (target)
            target->setVisible(lock);
    }
    if (lock) {
        // An old picture must never stand in for one that could not be saved now.
        auto save = [doc](CTargetWnd* target, CCameraView* view) {
            if (!target || !view)
                return;
            const std::string path = doc->m_strTempFolder + target->PictureFileName().toStdString();
            unlink(path.c_str());
            if (!img::SaveFile(static_cast<img::Id>(view->m_imlux.m_lImage), path, img::kFileBmp))
                std::fprintf(stderr, "Torvane: cannot save the target picture %s: %s\n",
                             path.c_str(), img::LastError().c_str());
        };
        save(doc->m_pTarget1, this);
        if (upDown)
            save(doc->m_pTarget3, g_pCCDView3);
        else
            save(doc->m_pTarget2, g_pCCDView2);
    }
    if (doc->m_pNoticeDlg) {
        doc->m_pNoticeDlg->SetText(lock ? tr("Lock Target") : tr("Clear Target"));
        doc->m_pNoticeDlg->ShowNotice();
    }
    if (!lock) {
        m_bToggleRunning = false;
        return;
    }
    // The target windows load their pictures after a short pause with the event loop running.
    QTimer::singleShot(100, this, [this] {
        LoadTargetsOverViews();
        m_bToggleRunning = false;
    });
}

void CCDView1::LoadTargetsOverViews() {
    CTorvaneDoc* doc = m_pDoc;
    if (doc->m_pTarget1)
        doc->m_pTarget1->LoadTarget(ControlOnScreen(this));
    if (doc->m_strDisplayMode == "上下") {
        if (doc->m_pTarget3 && g_pCCDView3)
            doc->m_pTarget3->LoadTarget(ControlOnScreen(g_pCCDView3));
    } else if (doc->m_pTarget2 && g_pCCDView2) {
        doc->m_pTarget2->LoadTarget(ControlOnScreen(g_pCCDView2));
    }
}
