// CCDView1's target lock and clear.
#include "CCDViews.h"

#include "Diagnostics.h"
#include "DisplayCtrl.h"
#include "SlotFeeds.h"
#include "StationTargets.h"
#include "TargetWnd.h"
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
    const std::string& folder = m_targets.m_strTempFolder;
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
    m_targets.ToggleShown();
    LockOrClear(lock);
}

void CCDView1::StartToggleTargets() {
    if (m_bToggleRunning)
        return;
    // Locked with none of the targets on the screen ("Hide Target", a right double-click):
    // nothing shows the lock, so the double-click takes a new one instead of clearing a lock
    // the operator cannot see.
    const bool relock = m_targets.m_bTargetsShown && !m_targets.AnyShowingPicture();
    if ((relock || !m_targets.m_bTargetsShown) && !CanSavePictures()) // this toggle locks
        return;
    m_bToggleRunning = true;
    LockOrClear(relock ? true : m_targets.ToggleShown()); // a new lock keeps the flag set
}

void CCDView1::LockOrClear(bool lock) {
    m_targets.SetAllVisible(lock);
    if (lock)
        m_targets.CountLock();
    emit TargetsLocked(lock);
    if (lock) {
        // An old picture must never stand in for one that could not be saved now; each slot's
        // view in the current layout gives its target's picture.
        const std::string& folder = m_targets.m_strTempFolder;
        for (int slot = 0; slot < kFedSlots; ++slot) {
            const SSlotFeed feed = SlotFeed(m_eLayout, slot);
            CTargetWnd* target = m_targets.Target(feed.nTarget);
            if (!target || !feed.pView)
                continue;
            const std::string path = folder + target->PictureFileName().toStdString();
            unlink(path.c_str());
            if (!img::SaveFile(static_cast<img::Id>(feed.pView->Imlux().m_lImage), path,
                               img::kFileBmp))
                Report("cannot save the target picture %s: %s\n", path.c_str(),
                       img::LastError().c_str());
        }
    }
    m_targets.FlashNotice(lock ? tr("Lock Target") : tr("Clear Target"));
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
    for (int slot = 0; slot < kFedSlots; ++slot) {
        const SSlotFeed feed = SlotFeed(m_eLayout, slot);
        CTargetWnd* target = m_targets.Target(feed.nTarget);
        if (target && feed.pView)
            target->LoadTarget(ControlOnScreen(feed.pView), m_targets.m_strTempFolder);
    }
}
