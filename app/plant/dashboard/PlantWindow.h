#pragma once
// The dashboard's window: a grid of station tiles, problems first, refreshed twice a second
// when something changed; a click on a tile opens that station's recent events and parts.
#include "PlantBoard.h"

#include <QMainWindow>

#include <vector>

class CPlantTileWidget;
class QGridLayout;
class QLabel;

class CPlantWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit CPlantWindow(QWidget* parent = nullptr);
    const CPlantBoard& Board() const { return m_board; }
    const std::vector<CPlantTileWidget*>& Tiles() const { return m_tiles; }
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
    bool m_bDirty = false;
    bool m_bKeepDelays = false;
    std::vector<double> m_delays;
    bool m_bConnected = false;
    QWidget* m_pGrid;
    QGridLayout* m_pLayout;
    QLabel* m_pSummary;
    std::vector<CPlantTileWidget*> m_tiles;
};
