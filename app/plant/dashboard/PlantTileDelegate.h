#pragma once
// Paints one station's tile of the grid from the board: name and state, product and operator,
// yield of the last hour with its sparkline (five-minute bars), the item failing most, the last
// verdict and the cameras (NO SIGNAL in red). While the dashboard has no broker, every tile
// keeps its last known content marked "unknown — no broker": only a station's own status or
// last will says OFFLINE.
#include <QCoreApplication>
#include <QStyledItemDelegate>

#include <cstdint>

class CPlantBoard;
struct SPlantTile;

class CPlantTileDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kWidth = 222;
    static constexpr int kHeight = 130;
    static constexpr int kSparkBins = 12;

    CPlantTileDelegate(const CPlantBoard& board, QObject* parent = nullptr);
    void SetState(std::int64_t nowMs, bool brokerConnected);

    // The tile's texts, line by line (the first is the title; tests read them).
    static QStringList Lines(const SPlantTile& tile, std::int64_t nowMs, bool brokerConnected);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    void PaintSparkline(QPainter* painter, const QRect& area, const SPlantTile& tile) const;

    const CPlantBoard& m_board;
    std::int64_t m_nNowMs = 0;
    bool m_bConnected = false;
};
