/*
 * Passes a page's requests on to its sheet; before SetSheet they do nothing and no page counts as
 * active.
 */
#include "TchPage.h"

#include "TchSheet.h"
#include "TeachEvents.h"

#include <QCoreApplication>

CTchPage::CTchPage(CProductSettings* settings, CTeachViews* views, const QString& title)
    : m_pSettings(settings), m_pViews(views), m_strTitle(title) {}

bool CTchPage::OnApply() {
    OnOK();
    return true;
}

bool CTchPage::IsActivePage() const {
    return m_pSheet && m_pSheet->GetActivePage() == this;
}

void CTchPage::EnableApplyOk() {
    if (m_pSheet)
        m_pSheet->EnableApplyOk();
}

void CTchPage::ReportSaveFailure(const std::string& path) {
    if (m_pSheet)
        m_pSheet->AddSaveFailure(QString::fromStdString(path));
}

void CTchPage::SendPageDone() {
    if (!m_pSheet)
        return;
    // sendEvent delivers before it returns, so an event on the stack will do; a posted one would
    // have to be on the heap.
    CTeachPageDoneEvent done;
    QCoreApplication::sendEvent(m_pSheet, &done);
}
