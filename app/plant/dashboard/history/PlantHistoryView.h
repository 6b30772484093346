#pragma once
// The plant view: what the plant database holds, beside the live tiles. Yield per station over
// the last shift (8 h), day and week; the trend and Cp/Cpk of one item across the stations
// making one product (both from the hourly rollup); a station's stored parts, reaching back
// page by page past what the live window keeps. Queries run on CPlantHistoryWorker's thread;
// a busy mark shows while one is out.
#include "PlantHistoryQueries.h"

#include <QWidget>

#include <memory>
#include <string>

class CPlantHistoryWorker;
class QChartView;
class QComboBox;
class QLabel;
class QProgressBar;
class QTabWidget;
class QTableWidget;

class CPlantHistoryView : public QWidget {
    Q_OBJECT
public:
    explicit CPlantHistoryView(const std::string& conninfo, QWidget* parent = nullptr);
    ~CPlantHistoryView() override;
    // Queries still out (the busy mark shows while this is above 0).
    int Pending() const { return m_nPending; }
    QTableWidget* YieldTable() const { return m_pYields; }
    QTableWidget* CapabilityTable() const { return m_pCapability; }
    QTableWidget* PartsTable() const { return m_pParts; }
    QComboBox* ItemChooser() const { return m_pItems; }

public slots:
    void Refresh();
    void ShowStation(const QString& station);

private:
    void Begin();
    void End(bool ok, const QString& problem);
    void LoadItem();
    void ShowYields(QVector<SStationYield> yields);
    void ShowChoices(const QVector<SItemChoice>& choices);
    void ShowItem(const SItemHistory& history);
    void ShowParts(const QVector<SStoredPart>& parts, bool append);
    void LoadParts(bool older);

    std::unique_ptr<CPlantHistoryWorker> m_pWorker;
    int m_nPending = 0;
    QProgressBar* m_pBusy;
    QLabel* m_pProblem;
    QTabWidget* m_pTabs;
    QTableWidget* m_pYields;
    QComboBox* m_pItems;
    QChartView* m_pChart;
    QTableWidget* m_pCapability;
    QLabel* m_pStation;
    QTableWidget* m_pParts;
    QVector<SItemChoice> m_choices;
    QString m_strStation;
    QDateTime m_oldestShown;
};
