#pragma once
// The history window ("历史记录"): for one product, per item the trend of the latest values
// with the limits and the mean, a histogram and Cp/Cpk/mean/σ over a chosen time range
// (computed on a worker thread, with progress), the latest parts, CSV export of the range, and
// the teach record with "Revert" of one save. Looking needs no login; Revert does (the
// document pushes SetEditAllowed). GUI thread only; reads Results.db through connections of
// its own.
#include <QDialog>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

class QChartView;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTableWidget;
class QTabWidget;
class CResultsDb;
struct SStatsResult;

class CHistoryWnd : public QDialog {
    Q_OBJECT
public:
    CHistoryWnd(std::string dbPath, std::string product, QWidget* parent = nullptr);
    ~CHistoryWnd() override;

    // Room for the charts' axes and the parts' columns: the window is sized from its hint
    // when it opens (within two thirds of the screen), and its layout's hint is too small.
    QSize sizeHint() const override { return {900, 640}; }

    void SetEditAllowed(bool allowed);
    // Reads the item list, the chart, the table and the teach record again.
    void Reload();

    // For tests: the pages and what they show.
    QTabWidget* Tabs() const { return m_pTabs; }
    QChartView* TrendView() const { return m_pTrend; }
    QChartView* HistogramView() const { return m_pHistogram; }
    QTableWidget* PartsTable() const { return m_pParts; }
    QTableWidget* TeachTable() const { return m_pTeach; }
    QLabel* StatsLabel() const { return m_pStats; }
    QComboBox* ItemChoice() const { return m_pItem; }
    QPushButton* RevertButton() const { return m_pRevert; }
    bool IsComputing() const { return m_thread.joinable(); }
    // Where the export's save dialog opens: the application's Export folder (made when
    // missing) and a name of station, product and range.
    QString SuggestedExportPath() const;

signals:
    void StatsDone();

private:
    void ShowItem();
    void StartStats();
    void ShowStats(const SStatsResult& result);
    void StopStats();
    void FillParts();
    void FillTeach();
    void OnExport();
    void OnRevert();
    // Extends the selection to every row of the save of the current row.
    void SelectWholeSave();
    std::int64_t RangeFromMs() const;
    std::int64_t FirstPartMs(std::int64_t fallback) const;

    std::string m_strDbPath;
    std::string m_strProduct;
    std::unique_ptr<CResultsDb> m_pDb;
    bool m_bEditAllowed = false;
    QTabWidget* m_pTabs = nullptr;
    QComboBox* m_pItem = nullptr;
    QComboBox* m_pRange = nullptr;
    QChartView* m_pTrend = nullptr;
    QChartView* m_pHistogram = nullptr;
    QLabel* m_pStats = nullptr;
    QProgressBar* m_pProgress = nullptr;
    QTableWidget* m_pParts = nullptr;
    QTableWidget* m_pTeach = nullptr;
    QPushButton* m_pRevert = nullptr;
    std::thread m_thread;
    std::shared_ptr<std::atomic<bool>> m_pCancel;
};
