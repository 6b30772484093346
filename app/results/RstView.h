#pragma once
// The results view in the upper right pane: a statistics grid (one row per camera) and below it
// a results grid listing each camera's checked inspection items. Both are laid out in
// OnInitialUpdate; with inspection on, ShowPart fills them from each inspected part and
// RebuildRows lays the results grid out again for a new set of checked items. GUI thread only.
#include "GridTable.h"
#include "InspectionStats.h"

#include <QDateTime>
#include <QSize>
#include <QWidget>

#include <vector>

class CProductSettings;
class CVerdictGlance;
class QLabel;
class QTableWidget;

class CRstView : public QWidget {
    Q_OBJECT
public:
    // `settings` is read in OnInitialUpdate and must live until then. `screenWidthPx` is the
    // screen width the main frame recorded at start (g_nScreenWidth); the dots per inch come
    // from the screen the view is on.
    CRstView(const CProductSettings& settings, int screenWidthPx, QWidget* parent = nullptr);
    // Says the statistics on stderr when any part was counted.
    ~CRstView() override;

    // Builds both grids from the product's checked items; later calls do nothing.
    void OnInitialUpdate();

    // A red mark in the top right corner while the part log cannot be written (with the parts
    // dropped so far); hidden again once it writes. `mark` names the state ("LOG FULL",
    // "LOG DAMAGED" ...); empty says "LOG FULL".
    void SetPartLogMark(bool failing, long long dropped, const QString& mark = QString());
    QLabel* PartLogMark() const { return m_pPartLogMark; }

    QTableWidget* StatGrid() const { return m_gridStat; }
    // The last part's verdict at a glance, above the grids in the "Results View" layout only.
    CVerdictGlance* Glance() const { return m_pGlance; }
    QTableWidget* ResultGrid() const { return m_gridResult; }

    // Counts the part and shows it: the verdict at a glance, the statistics of the cameras it
    // inspected, the measured value of each of its items (green when it passed, red otherwise)
    // and the failure counts.
    void ShowPart(const SInspectedPart& part);
    // The checked items may have changed. Other items: the results grid is built again and
    // every count restarts, the cameras' with the items' (both count the same parts). The same
    // items: nothing changes.
    void RebuildRows();
    // Zeroes every count; the counts then run from now.
    void ResetStatistics();
    // "Counts since ..." in the results grid's lower right corner: since the start, the last
    // reset or the last change of the checked items.
    QLabel* CountsSince() const { return m_pCountsSince; }
    // Lays the verdict at a glance and both grids over a pane of this size (the "Results View"
    // layout); an empty size hides the glance and puts the grids back in the places of the
    // other layouts.
    void FitToPane(QSize pane);
    const CInspectionStats& Stats() const { return m_stats; }

private:
    void BuildStatGrid();
    void BuildResultGrid();
    void ShowStatistics();
    void ShowCountsSince();
    // Results grid row -> item 1..15 (0: no item) for the items checked now.
    std::vector<int> RowItemIds() const;
    QRect GlanceRect() const;
    QRect StatRect() const;
    QRect ResultRect() const;

    QLabel* m_pPartLogMark = nullptr;
    CVerdictGlance* m_pGlance = nullptr;
    QTableWidget* m_gridStat = nullptr;
    QTableWidget* m_gridResult = nullptr;
    CGridTable m_tblStat;
    CGridTable m_tblResult;
    const CProductSettings& m_settings;
    int m_nScreenWidth = 0;
    bool m_bBuilt = false;
    QSize m_pane;                  // empty: the places of the other layouts
    std::vector<int> m_rowItemIds; // results grid row -> item 1..15 (0: no item)
    CInspectionStats m_stats;
    QDateTime m_countsSince = QDateTime::currentDateTime();
    QLabel* m_pCountsSince = nullptr;
};
