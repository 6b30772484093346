/*
 * Shows a target picture over a camera view, with two opacities: the stored one and the shown one,
 * which can change without being saved. LoadTarget returns to the stored opacity, places the
 * window and replaces its picture. Pictures are read through an imaging buffer; a refused size or
 * a failed load leaves the picture empty.
 */
#include "TargetWnd.h"

#include "AppUtil.h"
#include "CameraView.h"
#include "DisplayCtrl.h"
#include "InspectionFigures.h"
#include "InspectionOverlay.h"
#include "SetupFile.h"
#include "TargetAlphaDlg.h"
#include "TargetPicture.h"
#include "ValueForms.h"
#include "imaging/Imaging.h"

#include <QImageReader>
#include <algorithm>

namespace {

// Targets 2 and 3 share one stored opacity.
const SettingKey& AlphaKey(int number) {
    return number == 1 ? setup::kTransparentVal1 : setup::kTransparentVal2;
}

int ClampAlpha(int alpha) {
    return std::clamp(alpha, 1, 255);
}

// The picture size a file's header gives; empty when it cannot be read.
QSize FileSize(const std::string& path) {
    return QImageReader(QString::fromStdString(path)).size();
}

} // namespace

CTargetWnd::CTargetWnd(int number, CCameraView* view)
    : QWidget(view->viewport()), m_nNumber(number), m_pView(view),
      m_pPicture(new CTargetPicture(this)) {
    setObjectName(QString("Target%1").arg(number));
    hide();
    setGeometry(view->DisplayControl()->geometry());
    m_pPicture->setGeometry(rect());
    LoadAlpha();
    ApplyAlpha(m_nAlpha);
    if (number != 1) { // the start picture at its own size
        const std::string path = CAppUtil::GetAppFolder() + "CCD2.bmp";
        m_picture = ReadPicture(path, FileSize(path));
    }
}

QString CTargetWnd::PictureFileName() const {
    return QString("CCD%1.BMP").arg(m_nNumber);
}

void CTargetWnd::LoadAlpha() {
    // A stored 0 becomes 1 and 300 becomes 255.
    m_nAlpha = ClampAlpha(ReadSettingInteger(AlphaKey(m_nNumber), DataFolder::Create));
}

bool CTargetWnd::SaveAlpha() {
    return WriteSetting(AlphaKey(m_nNumber), FormatInteger(m_nAlpha), DataFolder::Create);
}

void CTargetWnd::ApplyAlpha(int alpha) {
    // m_nAlpha stays as it was, so a previewed value is dropped at the next LoadTarget.
    m_nShownAlpha = ClampAlpha(alpha);
    m_pPicture->update();
}

QImage CTargetWnd::ReadPicture(const std::string& path, QSize size) const {
    // Also stops a file whose header could not be read, since its invalid size counts as empty.
    if (size.isEmpty() || size.width() > kMaxPictureSide || size.height() > kMaxPictureSide)
        return QImage();
    const img::Id buffer =
        img::NewBuffer(img::kDefault, 3, size.width(), size.height(), 8, img::kAttrImage);
    QImage picture;
    if (buffer && img::LoadFile(path, buffer))
        picture = img::ToImage(buffer, m_pView->m_nMagnify);
    // A failed load still leaves a buffer to release.
    if (buffer)
        img::Release(buffer);
    return picture;
}

void CTargetWnd::LoadTarget(const QRect& screenRect, const std::string& folder) {
    ApplyAlpha(m_nAlpha);
    // The parent places its children in its own coordinates: with its corner at (100, 50) on the
    // screen, a target at (300, 250) goes to (200, 200).
    setGeometry(QRect(parentWidget()->mapFromGlobal(screenRect.topLeft()), screenRect.size()));
    m_pPicture->setGeometry(rect());
    m_picture = folder.empty()
                    ? QImage()
                    : ReadPicture(folder + PictureFileName().toStdString(), m_pView->ImageSize());
    // This lifts the target above the overlay too, so the overlay has to be raised after it.
    raise();
    show();
    // The part's figures and failed names stay above the target, at full strength.
    if (CInspectionOverlay* overlay = InspectionOverlayOf(m_pView, false))
        overlay->raise();
    m_pPicture->update();
}

void CTargetWnd::OpenAlphaDialog() {
    CTargetAlphaDlg dialog(this);
    dialog.exec();
}
