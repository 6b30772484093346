#pragma once
// The results view in the upper right pane: a statistics grid (one row per camera) and below it
// a results grid listing each camera's checked inspection items. Both are laid out in
// OnInitialUpdate; with inspection on, ShowPart fills them from each inspected part and
// RebuildRows lays the results grid out again for a new set of checked items. GUI thread only.
#include "GridTable.h"
#include "InspectionStats.h"

#include <QSize>
#include <QWidget>

#include <vector>

class CProductSettings;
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
    // dropped so far); hidden again once it writes.
    void SetPartLogMark(bool failing, long long dropped);
    QLabel* PartLogMark() const { return m_pPartLogMark; }

    QTableWidget* StatGrid() const { return m_gridStat; }
    QTableWidget* ResultGrid() const { return m_gridResult; }

    // Counts the part and shows it: the statistics of the cameras it inspected, the measured
    // value of each of its items (green when it passed, red otherwise) and the failure counts.
    void ShowPart(const SInspectedPart& part);
    // The checked items may have changed: the results grid is built again (its failure counts
    // start afresh; the statistics stay).
    void RebuildRows();
    // Zeroes every count.
    void ResetStatistics();
    // Lays both grids over a pane of this size (the "Results View" layout); an empty size
    // goes back to the places of the other layouts.
    void FitToPane(QSize pane);
    const CInspectionStats& Stats() const { return m_stats; }

private:
    void BuildStatGrid();
    void BuildResultGrid();
    void ShowStatistics();
    QRect StatRect() const;
    QRect ResultRect() const;

    QLabel* m_pPartLogMark = nullptr;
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
};
