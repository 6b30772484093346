#pragma once
// The results view in the upper right pane: a statistics grid (one row per camera) and below it
// a results grid listing each camera's checked inspection items. Both are laid out once, in
// OnInitialUpdate; nothing writes values into them afterwards. GUI thread only.
#include "GridTable.h"

#include <QWidget>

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

    // Builds both grids from the product's checked items; later calls do nothing.
    void OnInitialUpdate();

    // A red mark in the top right corner while the part log cannot be written (with the parts
    // dropped so far); hidden again once it writes.
    void SetPartLogMark(bool failing, long long dropped);
    QLabel* PartLogMark() const { return m_pPartLogMark; }

    QTableWidget* StatGrid() const { return m_gridStat; }
    QTableWidget* ResultGrid() const { return m_gridResult; }

private:
    void BuildStatGrid();
    void BuildResultGrid();

    QLabel* m_pPartLogMark = nullptr;
    QTableWidget* m_gridStat = nullptr;
    QTableWidget* m_gridResult = nullptr;
    CGridTable m_tblStat;
    CGridTable m_tblResult;
    const CProductSettings& m_settings;
    int m_nScreenWidth = 0;
    bool m_bBuilt = false;
};
