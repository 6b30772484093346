#include "RstView.h"

#include "ProductSettings.h"
#include "RstLayout.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>

namespace {

const QColor kHeaderColor(0xDE, 0xE0, 0xDD);

// A read-only grid whose row 0 and column 0 are ordinary cells, sized only by CGridTable.
QTableWidget* NewGrid(const QString& name, QWidget* parent) {
    auto* grid = new QTableWidget(parent);
    grid->setObjectName(name);
    grid->horizontalHeader()->hide();
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setMinimumSectionSize(1);
    grid->verticalHeader()->setMinimumSectionSize(1);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionMode(QAbstractItemView::NoSelection);
    grid->setFocusPolicy(Qt::NoFocus);
    return grid;
}

} // namespace

CRstView::CRstView(const CProductSettings& settings, int screenWidthPx, QWidget* parent)
    : QWidget(parent), m_settings(settings), m_nScreenWidth(screenWidthPx) {
    m_gridStat = NewGrid(QStringLiteral("StatGrid"), this);
    m_gridResult = NewGrid(QStringLiteral("ResultGrid"), this);
}

void CRstView::SetPartLogMark(bool failing, long long dropped) {
    if (!m_pPartLogMark) {
        m_pPartLogMark = new QLabel(this);
        m_pPartLogMark->setObjectName(QStringLiteral("PartLogMark"));
        m_pPartLogMark->setStyleSheet(
            QStringLiteral("background: #d00000; color: white; padding: 2px;"));
    }
    m_pPartLogMark->setText(dropped > 0 ? tr("LOG FULL (%1 lost)").arg(dropped) : tr("LOG FULL"));
    m_pPartLogMark->adjustSize();
    m_pPartLogMark->move(width() - m_pPartLogMark->width() - 2, 2);
    m_pPartLogMark->setVisible(failing);
    m_pPartLogMark->raise();
}

void CRstView::OnInitialUpdate() {
    if (m_bBuilt)
        return;
    m_bBuilt = true;
    BuildStatGrid();
    BuildResultGrid();
}

void CRstView::BuildStatGrid() {
    m_gridStat->setGeometry(StatGridRect(m_nScreenWidth));
    m_gridStat->update();
    m_tblStat.AttachGrid(m_gridStat);
    m_tblStat.SetTableSize(4, 7);

    const std::vector<double> percents{10, 15, 15, 15, 15, 15, 15};
    m_tblStat.FitRowsAndColumns(this, 16.0, percents);
    m_tblStat.FitFonts(4, 9, percents);
    m_tblStat.CenterCells();
    m_tblStat.ColorHeaders(kHeaderColor);

    m_tblStat.SetCellColor(1, 0, QColor(0x9D, 0xDA, 0xDB));
    m_tblStat.SetCellColor(2, 0, QColor(0x9B, 0xAE, 0xD2));
    m_tblStat.SetCellColor(3, 0, QColor(0xAA, 0xCC, 0xBA));
    for (int c = 0; c < 7; ++c)
        m_tblStat.SetCellColor(2, c, QColor(0x00, 0xFF, 0x00));

    const QStringList header{tr("项目"), tr("检测时间"), tr("总数"), tr("合格"),
                             tr("失败"), tr("良率"),     tr("超时")};
    for (int c = 0; c < header.size(); ++c)
        m_tblStat.SetCellText(0, c, header[c]);
    for (int r = 1; r <= 3; ++r)
        m_tblStat.SetCellText(r, 0, tr("CCD%1").arg(r));
}

void CRstView::BuildResultGrid() {
    std::array<std::vector<std::string>, 3> names;
    CItemCounts counts{};
    for (int camera = 0; camera < 3; ++camera) {
        names[camera] = m_settings.GetCheckedItemNames(camera);
        counts[camera] = static_cast<int>(names[camera].size());
    }

    m_gridResult->setGeometry(ResultGridRect(m_gridStat->geometry()));
    m_gridResult->update();
    m_tblResult.AttachGrid(m_gridResult);
    m_tblResult.SetTableSize(ResultRowCount(counts), 7);

    const std::vector<double> percents{12, 14, 15, 14, 15, 15, 15};
    m_tblResult.FitRowsAndColumns(this, 7.0, percents);
    m_tblResult.FitFonts(4, 9, percents);
    m_tblResult.CenterCells();
    m_tblResult.ColorHeaders(kHeaderColor);

    const QStringList header{tr("项目"),     tr("最小值"),   tr("检测成绩"), tr("最大值"),
                             tr("过小失败"), tr("过大失败"), tr("错误")};
    for (int c = 0; c < header.size(); ++c)
        m_tblResult.SetCellText(0, c, header[c]);

    const QString parts[3] = {tr("螺帽头部"), tr("外螺牙(头部)"), tr("外螺牙(尾部)")};
    for (int camera = 0; camera < 3; ++camera) {
        const int t = TitleRow(camera, counts);
        for (int c = 0; c < 7; ++c) {
            m_tblResult.SetCellColor(t, c, QColor(0xE6, 0xD8, 0xD8));
            m_tblResult.SetCellColor(t + 1, c, QColor(0x78, 0xE6, 0x78));
        }
        for (int c = 1; c < 7; ++c) {
            m_tblResult.SetCellText(t, c, tr("CCD%1").arg(camera + 1));
            m_tblResult.SetCellText(t + 1, c, parts[camera]);
        }
        m_tblResult.MergeRow(t);
        m_tblResult.MergeRow(t + 1);
        for (int i = 0; i < counts[camera]; ++i) {
            const int row = t + 2 + i;
            m_tblResult.SetCellText(row, 0, QString::fromStdString(names[camera][i]));
            m_tblResult.SetCellColor(
                row, 0, i % 2 == 0 ? QColor(0xE6, 0xF0, 0xE6) : QColor(0xA0, 0xE6, 0xA0));
        }
    }
}
