/*
 * Builds two table grids, fills them part by part, and places a verdict widget and two labels with
 * them. The constructor creates the grids empty; OnInitialUpdate lays them out once, and ShowPart
 * calls it first, so a part may come before an explicit build. A part goes to the glance, then
 * into m_stats, and the grids are written from those counts and the part's items. m_rowItemIds
 * ties grid rows to items and is renewed with the results grid, so a value lands beside its name.
 */
#include "RstView.h"

#include "Diagnostics.h"
#include "GridMetrics.h"
#include "InspectionItem.h"
#include "ProductSettings.h"
#include "ResultColours.h"
#include "RstLayout.h"
#include "VerdictGlance.h"
#include "ShownNames.h"

#include <QDateTime>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>

#include <algorithm>
#include <cstdio>

namespace {

// A read-only grid whose row 0 and column 0 are ordinary cells, sized only by CGridTable.
QTableWidget* NewGrid(const QString& name, QWidget* parent) {
    auto* grid = new QTableWidget(parent);
    grid->setObjectName(name);
    grid->horizontalHeader()->hide();
    grid->verticalHeader()->hide();
    // Hidden headers still govern the row and column sizes. Their minimum is lowered to 1 pixel
    // because the style's own minimum would otherwise raise small sizes CGridTable sets.
    grid->horizontalHeader()->setMinimumSectionSize(1);
    grid->verticalHeader()->setMinimumSectionSize(1);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionMode(QAbstractItemView::NoSelection);
    grid->setFocusPolicy(Qt::NoFocus);
    return grid;
}

} // namespace

// The settings are held by reference and read again at each rebuild of the results grid, so they
// must outlive the last of those calls.
CRstView::CRstView(const CProductSettings& settings, int screenWidthPx, QWidget* parent)
    : QWidget(parent), m_settings(settings), m_nScreenWidth(screenWidthPx) {
    m_gridStat = NewGrid(QStringLiteral("StatGrid"), this);
    m_gridResult = NewGrid(QStringLiteral("ResultGrid"), this);
    m_pGlance = new CVerdictGlance(this);
    m_pGlance->hide();
}

void CRstView::SetPartLogMark(bool failing, long long dropped, const QString& mark) {
    if (!m_pPartLogMark) {
        m_pPartLogMark = new QLabel(this);
        m_pPartLogMark->setObjectName(QStringLiteral("PartLogMark"));
        m_pPartLogMark->setStyleSheet(
            QStringLiteral("background: %1; color: %2; padding: 2px;")
                .arg(colours::kLogMark.name(), ReadableTextColor(colours::kLogMark).name()));
    }
    const QString state = mark.isEmpty() ? tr("LOG FULL") : mark;
    m_pPartLogMark->setText(dropped > 0 ? tr("%1 (%2 lost)").arg(state).arg(dropped) : state);
    m_pPartLogMark->adjustSize();
    m_pPartLogMark->move(width() - m_pPartLogMark->width() - 2, 2);
    m_pPartLogMark->setVisible(failing);
    m_pPartLogMark->raise();
}

CRstView::~CRstView() {
    for (int camera = 0; camera < 3; ++camera) {
        const SCameraCounts& c = m_stats.Camera(camera);
        if (c.nTotal == 0)
            continue;
        Report("inspection statistics CCD%d: total %lld good %lld failed %lld "
               "time-outs %lld\n",
               camera + 1, static_cast<long long>(c.nTotal), static_cast<long long>(c.nGood),
               static_cast<long long>(c.nFailed), static_cast<long long>(c.nTimedOut));
    }
}

// The order matters: the results grid is placed below the statistics grid's actual geometry, and
// the counts label in the corner of the results grid.
void CRstView::OnInitialUpdate() {
    if (m_bBuilt)
        return;
    m_bBuilt = true;
    BuildStatGrid();
    BuildResultGrid();
    ShowCountsSince();
}

// A pane 600 high gives 150, one 400 high is raised from 100 to 140, and one 1000 high is held at
// 220.
QRect CRstView::GlanceRect() const {
    // A quarter of the pane (at least what its marks need at 12-pixel text and more).
    return QRect(0, 0, m_pane.width() - 10, std::clamp(m_pane.height() / 4, 140, 220));
}

QRect CRstView::StatRect() const {
    if (m_pane.isEmpty())
        return StatGridRect(m_nScreenWidth);
    // A fifth of the pane's height below the glance for the three cameras, the rest for the
    // items.
    const int y = GlanceRect().bottom() + 6;
    // bottom() is the last pixel inside, so + 6 leaves a 5-pixel gap: a glance 150 high ends at
    // 149 and this grid starts at 155. In a 600-pixel pane, 590 / 5 = 118 is raised to 120.
    return QRect(0, y, m_pane.width() - 10, std::max(120, (m_pane.height() - 10) / 5));
}

// Reads the geometry the statistics grid has now, so BuildStatGrid must have run for the current
// pane. In a 600-pixel pane that grid ends at 274; this one starts at 280 and is 310 high.
QRect CRstView::ResultRect() const {
    const QRect stat = m_gridStat->geometry();
    if (m_pane.isEmpty())
        return ResultGridRect(stat);
    const int y = stat.bottom() + 6;
    return QRect(0, y, stat.width(), m_pane.height() - y - 10);
}

// Runs again for each new pane size. The geometry is set first because row heights and column
// widths are worked out from the grid's size.
void CRstView::BuildStatGrid() {
    m_gridStat->setGeometry(StatRect());
    m_gridStat->update();
    m_tblStat.AttachGrid(m_gridStat);
    m_tblStat.SetTableSize(4, 7);

    // Wider than the even split where the texts are (the camera names, the time's header, the
    // yield), so that 12-pixel text shows whole at 1024 x 768.
    const std::vector<double> percents{14, 18, 12.5, 12.5, 12.5, 18, 12.5};
    m_tblStat.FitRowsAndColumns(this, 16.0, percents);
    m_tblStat.FitFonts(4, 9, percents);
    m_tblStat.CenterCells();
    m_tblStat.ColorHeaders(colours::kHeader);

    m_tblStat.SetCellColor(1, 0, colours::kCcd1Name);
    m_tblStat.SetCellColor(2, 0, colours::kCcd2Name);
    m_tblStat.SetCellColor(3, 0, colours::kCcd3Name);
    for (int c = 0; c < 7; ++c)
        m_tblStat.SetCellColor(2, c, colours::kCcd2Row);

    const QStringList header{tr("Item"), tr("Time"),  tr("Total"), tr("OK"),
                             tr("NG"),   tr("Yield"), tr("T/O")};
    for (int c = 0; c < header.size(); ++c)
        m_tblStat.SetCellText(0, c, header[c]);
    for (int r = 1; r <= 3; ++r)
        m_tblStat.SetCellText(r, 0, tr("CCD%1").arg(r));
    m_tblStat.FitRowsToTexts();
}

// With 3, 2 and 4 checked items there are 16 rows: the header is row 0, the cameras' titles start
// at 1, 6 and 10, and their items fill rows 3-5, 8-9 and 12-15.
void CRstView::BuildResultGrid() {
    std::array<std::vector<std::string>, 3> names;
    CItemCounts counts{};
    for (int camera = 0; camera < 3; ++camera) {
        names[camera] = m_settings.GetCheckedItemNames(camera);
        counts[camera] = static_cast<int>(names[camera].size());
    }

    // A rebuild may move the title rows, so old texts and merged spans go first; a left-over span
    // would hide cells of the new layout.
    m_gridResult->clear();
    m_gridResult->clearSpans();
    m_gridResult->setGeometry(ResultRect());
    m_gridResult->update();
    m_tblResult.AttachGrid(m_gridResult);
    m_tblResult.SetTableSize(ResultRowCount(counts), 7);

    // The item names take a fifth and more: at 12 pixels they would show a character or two in an
    // even column. The count columns hold short numbers and wrap their headers.
    const std::vector<double> percents{22, 14, 15, 14, 12, 12, 11};
    m_tblResult.FitRowsAndColumns(this, 7.0, percents);
    m_tblResult.FitFonts(4, 9, percents);
    m_tblResult.CenterCells();
    m_tblResult.ColorHeaders(colours::kHeader);

    const QStringList header{tr("Item"), tr("Min"), tr("Last part"), tr("Max"),
                             tr("Lo"),   tr("Hi"),  tr("Err")};
    for (int c = 0; c < header.size(); ++c)
        m_tblResult.SetCellText(0, c, header[c]);

    m_rowItemIds = RowItemIds();
    const QString parts[3] = {tr("Head (top)"), tr("Thread (head)"), tr("Thread (tail)")};
    for (int camera = 0; camera < 3; ++camera) {
        const int t = TitleRow(camera, counts);
        for (int c = 0; c < 7; ++c) {
            m_tblResult.SetCellColor(t, c, colours::kCameraTitle);
            m_tblResult.SetCellColor(t + 1, c, colours::kPartTitle);
        }
        // Columns 1 to 6 get the same text so that MergeRow joins them into one wide title; column
        // 0 has no text and stays apart.
        for (int c = 1; c < 7; ++c) {
            m_tblResult.SetCellText(t, c, tr("CCD%1").arg(camera + 1));
            m_tblResult.SetCellText(t + 1, c, parts[camera]);
        }
        m_tblResult.MergeRow(t);
        m_tblResult.MergeRow(t + 1);
        for (int i = 0; i < counts[camera]; ++i) {
            const int row = t + 2 + i;
            m_tblResult.SetCellText(row, 0, ShownItemName(names[camera][i]));
            m_tblResult.SetCellColor(row, 0, i % 2 == 0 ? colours::kItemEven : colours::kItemOdd);
        }
    }
    m_tblResult.FitRowsToTexts();
}

namespace {

// Grid ids run from 1 because 0 marks a row without an item, while ItemId starts at 0; RowItemIds
// adds the one taken off here.
int ItemDecimals(int itemId) {
    return ItemValueDecimals(static_cast<ItemId>(itemId - 1));
}

} // namespace

void CRstView::ShowPart(const SInspectedPart& part) {
    OnInitialUpdate();
    m_pGlance->ShowPart(part);
    m_stats.Add(part);
    ShowStatistics();
    // With no part present the item rows keep what the previous part left there.
    if (!part.bPartPresent)
        return;
    for (std::size_t row = 0; row < m_rowItemIds.size(); ++row) {
        const int id = m_rowItemIds[row];
        if (id == 0)
            continue;
        const int r = static_cast<int>(row);
        // Read after m_stats.Add above, so the counts shown include this part.
        const SItemCounts counts = m_stats.Item(id);
        m_tblResult.SetCellText(r, 4, QString::number(counts.nTooSmall));
        m_tblResult.SetCellText(r, 5, QString::number(counts.nTooLarge));
        m_tblResult.SetCellText(r, 6, QString::number(counts.nError));
        // Stays null when the part carries no such item; if an id came twice, the last entry would
        // be shown.
        const SInspectedItem* item = nullptr;
        for (const SInspectedItem& candidate : part.items)
            if (candidate.nItemId == id)
                item = &candidate;
        if (!item) {
            // Timed out: nothing was measured in time, which counts as a failure. Otherwise
            // nothing was judged (no part under the cameras, or its camera was not inspected).
            m_tblResult.SetCellText(r, 2, part.bTimedOut ? tr("T/O") : QStringLiteral("–"));
            m_tblResult.SetCellColor(r, 2, part.bTimedOut ? colours::kFailValue : colours::kCell);
            continue;
        }
        const int decimals = ItemDecimals(id);
        // A missing limit writes an empty text, which also wipes the limit of an earlier part.
        m_tblResult.SetCellText(
            r, 1, item->bHasMin ? QString::number(item->dMin, 'f', decimals) : QString());
        m_tblResult.SetCellText(
            r, 3, item->bHasMax ? QString::number(item->dMax, 'f', decimals) : QString());
        // An item that a region or the pattern kept from being measured names the region to
        // teach ("C0"; the pattern's "R0"), the whole reason being the history's and the view's.
        const QString hint = ReasonRegion(item->strReason);
        m_tblResult.SetCellText(r, 2,
                                item->eVerdict != EItemVerdict::kError
                                    ? QString::number(item->dValue, 'f', decimals)
                                : hint.isEmpty() ? tr("Error")
                                                 : hint);
        m_tblResult.SetCellColor(r, 2,
                                 item->eVerdict == EItemVerdict::kPass ? colours::kPassValue
                                                                       : colours::kFailValue);
    }
}

// Rewrites all three rows, whichever cameras were inspected. 3 good of 4 shows as 75.0%, and a
// camera without parts as 0.0%.
void CRstView::ShowStatistics() {
    for (int camera = 0; camera < 3; ++camera) {
        const SCameraCounts& c = m_stats.Camera(camera);
        const int row = camera + 1;
        m_tblStat.SetCellText(row, 1, QString::number(c.dLastMs, 'f', 1));
        m_tblStat.SetCellText(row, 2, QString::number(c.nTotal));
        m_tblStat.SetCellText(row, 3, QString::number(c.nGood));
        m_tblStat.SetCellText(row, 4, QString::number(c.nFailed));
        m_tblStat.SetCellText(row, 5, QString::number(c.YieldPercent(), 'f', 1) + "%");
        m_tblStat.SetCellText(row, 6, QString::number(c.nTimedOut));
    }
}

std::vector<int> CRstView::RowItemIds() const {
    CItemCounts counts{};
    for (int camera = 0; camera < 3; ++camera)
        counts[camera] = static_cast<int>(m_settings.GetCheckedItemNames(camera).size());
    // The header and title rows keep the 0 they start with, which ShowPart takes as the sign to
    // skip them.
    std::vector<int> ids(static_cast<std::size_t>(ResultRowCount(counts)), 0);
    for (int camera = 0; camera < 3; ++camera) {
        int row = TitleRow(camera, counts) + 2;
        for (const ItemDescription& d : ItemTable()) {
            // These tests must pick the same items, in the same order, as GetCheckedItemNames: the
            // rows carry its names, the vector is sized by its counts, and row++ has no bound of
            // its own.
            if (d.camera != camera || d.id == ItemId::BiaoM2 || !m_settings.Item(d.id).IsCheck)
                continue;
            ids[static_cast<std::size_t>(row++)] = static_cast<int>(d.id) + 1;
        }
    }
    return ids;
}

// Before the first build there is nothing to compare, and OnInitialUpdate will read the settings
// then. Unchecking one item shortens the list, so the two differ and the counts restart.
void CRstView::RebuildRows() {
    if (!m_bBuilt || RowItemIds() == m_rowItemIds)
        return; // the same items: every count goes on
    // Other items: the camera totals restart with the item counts, so that both count the
    // same parts.
    ResetStatistics();
}

// The start time is taken even before the grids exist, so the label shows it once they are built.
void CRstView::ResetStatistics() {
    m_stats.Reset();
    m_countsSince = QDateTime::currentDateTime();
    if (!m_bBuilt)
        return;
    ShowStatistics();
    // Building the grid anew is what removes the old item counts and values from it.
    BuildResultGrid();
    ShowCountsSince();
}

void CRstView::ShowCountsSince() {
    if (!m_pCountsSince) {
        m_pCountsSince = new QLabel(this);
        m_pCountsSince->setObjectName(QStringLiteral("CountsSince"));
        m_pCountsSince->setStyleSheet(QStringLiteral("background: %1; color: %2; padding: 1px 3px;")
                                          .arg(colours::kCountsSince.name(),
                                               ReadableTextColor(colours::kCountsSince).name()));
    }
    m_pCountsSince->setText(tr("Counts since %1").arg(m_countsSince.toString("MM-dd HH:mm:ss")));
    m_pCountsSince->adjustSize();
    const QRect grid = m_gridResult->geometry();
    // right() and bottom() are the last pixels inside, hence the + 1: with the grid ending at 639
    // and a label 120 wide, x is 520 and the label covers 520 to 639.
    m_pCountsSince->move(grid.right() - m_pCountsSince->width() + 1,
                         grid.bottom() - m_pCountsSince->height() + 1);
    m_pCountsSince->show();
    m_pCountsSince->raise();
}

void CRstView::FitToPane(QSize pane) {
    if (pane == m_pane)
        return;
    m_pane = pane;
    m_pGlance->setVisible(!m_pane.isEmpty());
    if (!m_pane.isEmpty())
        m_pGlance->setGeometry(GlanceRect());
    // Before the first build the size is only remembered; OnInitialUpdate then lays the grids out
    // for it.
    if (!m_bBuilt)
        return;
    BuildStatGrid();
    BuildResultGrid();
    ShowCountsSince();
    // The rebuild leaves the item values blank until the next part; the camera figures are written
    // again at once if any part was counted.
    if (m_stats.Camera(0).nTotal || m_stats.Camera(1).nTotal || m_stats.Camera(2).nTotal)
        ShowStatistics();
}
