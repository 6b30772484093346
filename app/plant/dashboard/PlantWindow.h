#pragma once
// The dashboard's window: a grid of station tiles (a list view painting each tile, so a new
// station costs the same however many are shown), problems first, refreshed twice a second;
// at most MaxShown() tiles, the rest counted in the footer. A click on a tile opens that
// station's recent events and parts.
#include "PlantBoard.h"

#include <QMainWindow>

#include <vector>

class CPlantTileDelegate;
class CPlantTileModel;
class QLabel;
class QListView;

class CPlantWindow : public QMainWindow {
    Q_OBJECT
public:
    static constexpr std::size_t kMaxShown = 500;

    explicit CPlantWindow(QWidget* parent = nullptr);
    const CPlantBoard& Board() const { return m_board; }
    CPlantBoard& Board() { return m_board; }
    // The tiles shown, in order: their station ids and texts (line by line).
    int TileCount() const;
    QString TileStation(int i) const;
    QString TileText(int i) const;
    QString SummaryText() const;
    void SetMaxShown(std::size_t n) { m_nMaxShown = n; }
    // Milliseconds from each part's sending (its time_ms) to its arrival here, when kept.
    void KeepDelays(bool keep) { m_bKeepDelays = keep; }
    const std::vector<double>& Delays() const { return m_delays; }

public slots:
    void OnMessage(const QString& topic, const QByteArray& payload);
    void OnConnectionChanged(bool connected);
    void Refresh();
    void OpenStation(const QString& station);

private:
    CPlantBoard m_board;
    std::size_t m_nMaxShown = kMaxShown;
    bool m_bKeepDelays = false;
    std::vector<double> m_delays;
    bool m_bConnected = false;
    std::int64_t m_nShownAtMs = 0;
    QListView* m_pGrid;
    CPlantTileModel* m_pModel;
    CPlantTileDelegate* m_pDelegate;
    QLabel* m_pSummary;
};
