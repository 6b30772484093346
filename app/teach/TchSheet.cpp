#include "TchSheet.h"

#include "Diagnostics.h"
#include "TchItemPage.h"
#include "TchPageOther.h"
#include "TeachEvents.h"
#include "TeachViews.h"
#include "WriteProblem.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

CTchSheet::CTchSheet(CProductSettings* settings, std::unique_ptr<CTeachViews> views,
                     QWidget* parent, std::unique_ptr<CItemMeasurer> measurer)
    : QDialog(parent), m_pViews(std::move(views)), m_pMeasurer(std::move(measurer)) {
    setWindowTitle(tr("Teach"));
    setWindowFlags(windowFlags() | Qt::WindowMinimizeButtonHint);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 10, 8);
    m_pTabs = new QTabWidget;
    layout->addWidget(m_pTabs);

    AddPage(new CTchPage1(settings, m_pViews.get()));
    AddPage(new CTchPage2(settings, m_pViews.get()));
    AddPage(new CTchPage3(settings, m_pViews.get()));
    AddPage(new CTchPageOther(settings, m_pViews.get()));
    for (int page = 0; page < 3; ++page)
        static_cast<CTchItemPage*>(m_pages[static_cast<std::size_t>(page)])
            ->SetMeasurer(m_pMeasurer.get());

    // "确定", "取消", "应用" at the right, 10 pixels apart, all of the size of "确定".
    m_pOk = new QPushButton(tr("OK"));
    m_pCancel = new QPushButton(tr("Cancel"));
    m_pApply = new QPushButton(tr("Apply"));
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addStretch();
    for (QPushButton* button : {m_pOk, m_pCancel, m_pApply}) {
        button->setAutoDefault(false);
        button->setMinimumWidth(80);
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);
    connect(m_pOk, &QPushButton::clicked, this, [this] { OnCommand(kIdOk); });
    connect(m_pCancel, &QPushButton::clicked, this, [this] { OnCommand(kIdCancel); });
    connect(m_pApply, &QPushButton::clicked, this, [this] { OnCommand(kIdApply); });

    OnInitDialog();
}

CTchSheet::~CTchSheet() = default;

void CTchSheet::AddPage(CTchPage* page) {
    page->SetSheet(this);
    // A page taller or wider than the screen scrolls instead of leaving it.
    auto* scroll = new QScrollArea;
    scroll->setWidget(page);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The tab pane's own background shows through (the skin's texts are made for it); a
    // scroll area would paint the light default palette behind them.
    page->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    m_pTabs->addTab(scroll, page->Title());
    m_pages.push_back(page);
}

void CTchSheet::OnInitDialog() {
    for (QPushButton* button : {m_pOk, m_pCancel, m_pApply}) {
        button->setEnabled(true);
        button->show();
    }
    for (CTchPage* page : m_pages)
        page->OnInitDialog();
    SetActivePage(0);
    FitPagesToScreen();
}

void CTchSheet::FitPagesToScreen() {
    QSize need;
    for (CTchPage* page : m_pages)
        need = need.expandedTo(page->sizeHint());
    // Room for the title bar, the tabs and the buttons; a smaller screen scrolls the pages.
    QSize room(1024, 768);
    if (const QScreen* s = screen())
        room = s->availableGeometry().size();
    room -= QSize(40, 140);
    for (CTchPage* page : m_pages) {
        if (auto* scroll = qobject_cast<QScrollArea*>(page->parentWidget()->parentWidget()))
            scroll->setMinimumSize(need.boundedTo(room));
    }
}

CTchPage* CTchSheet::GetActivePage() const {
    const int index = m_pTabs->currentIndex();
    return index >= 0 && index < GetPageCount() ? m_pages[index] : nullptr;
}

void CTchSheet::SetActivePage(int index) {
    m_pTabs->setCurrentIndex(index);
}

void CTchSheet::EnableApplyOk() {
    m_pApply->setEnabled(true);
    m_pOk->setEnabled(true);
}

void CTchSheet::OnCommand(int id) {
    m_bOkPressed = id == kIdOk;
    m_bCancelPressed = id == kIdCancel;
    // Every page runs before the sheet closes, so a page after the first still saves.
    m_failedFiles.clear();
    ++m_nButtonDepth;
    for (CTchPage* page : m_pages) {
        if (id == kIdCancel)
            page->OnCancel();
        else
            page->OnApply();
    }
    --m_nButtonDepth;
    if (!m_failedFiles.isEmpty()) {
        // Nothing may look saved: the sheet stays open with the operator's values.
        m_bOkPressed = false;
        m_bClosePending = false;
        for (const QString& file : m_failedFiles)
            Report("teach: could not save %s\n", file.toLocal8Bit().constData());
        QMessageBox::warning(this, windowTitle(),
                             tr("Not saved, could not write:") + "\n" +
                                 PathsWithWriteProblems(m_failedFiles));
        return;
    }
    if (m_nButtonDepth == 0 && m_bClosePending) {
        m_bClosePending = false;
        close();
    }
}

void CTchSheet::AddSaveFailure(const QString& path) {
    if (!m_failedFiles.contains(path))
        m_failedFiles.append(path);
}

void CTchSheet::reject() {
    OnCommand(kIdCancel);
}

bool CTchSheet::event(QEvent* e) {
    if (e->type() == CTeachPageDoneEvent::Type()) {
        OnPageDone();
        return true;
    }
    return QDialog::event(e);
}

void CTchSheet::OnPageDone() {
    if (m_bClosed || !(m_bOkPressed || m_bCancelPressed))
        return;
    if (m_nButtonDepth > 0)
        m_bClosePending = true;
    else
        close();
}

void CTchSheet::closeEvent(QCloseEvent* e) {
    if (m_bClosed) {
        e->accept();
        return;
    }
    m_bClosed = true;
    for (CTchPage* page : m_pages)
        page->OnSheetClosed();
    // The station judges every part with the settings as they are now (the results view
    // rebuilds its rows on the save): nothing the sheet saves waits for a restart.
    if (m_bOkPressed)
        QMessageBox::information(this, windowTitle(), tr("The changed settings are in force."));
    // Not QDialog's close handling: that would run "取消" through the pages, and the close box
    // closes without them.
    e->accept();
}
