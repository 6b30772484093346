/*
 * Draws a station's tile from the board's current data, looked up by the id that the model's row
 * supplies. SetState() stores the time and broker state that later paints use, so tiles painted
 * between two calls agree on ages. Lines() builds the texts without a painter; paint() lays them
 * out from the top and gives the height left over to the sparkline. Nothing here changes the
 * board.
 */
#include "PlantTileDelegate.h"

#include "PlantBoard.h"

#include <QPainter>

#include <algorithm>

namespace {
// Rounds down to the largest whole unit: 119 s reads "1 min ago" and 7199 s "1 h ago". The caller
// clamps negative ages to zero.
QString Since(std::int64_t ms) {
    const std::int64_t s = ms / 1000;
    if (s < 60)
        return CPlantTileDelegate::tr("%1 s ago").arg(s);
    if (s < 3600)
        return CPlantTileDelegate::tr("%1 min ago").arg(s / 60);
    return CPlantTileDelegate::tr("%1 h ago").arg(s / 3600);
}

// Both limits are inclusive: 95 is green, 94.9 amber, 80 amber, 79.9 red. The -1 for no parts must
// be handled before calling, or it would come out red.
QColor YieldColour(double yield) {
    return yield >= 95   ? QColor(40, 150, 60)
           : yield >= 80 ? QColor(230, 150, 0)
                         : QColor(200, 30, 30);
}
} // namespace

CPlantTileDelegate::CPlantTileDelegate(const CPlantBoard& board, QObject* parent)
    : QStyledItemDelegate(parent), m_board(board) {}

// Only stores the values; a repaint has to be triggered separately, here by the model's
// dataChanged.
void CPlantTileDelegate::SetState(std::int64_t nowMs, bool brokerConnected) {
    m_nNowMs = nowMs;
    m_bConnected = brokerConnected;
}

// Gives six lines in a fixed order, with a dash where a value is missing. paint() relies on the
// first being the title and the last the cameras, so keep those places when adding a line.
QStringList CPlantTileDelegate::Lines(const SPlantTile& t, std::int64_t nowMs, bool connected) {
    QStringList lines;
    lines << t.strStation + "  " +
                 (!connected  ? tr("unknown — no broker")
                  : t.bOnline ? tr("online")
                              : tr("OFFLINE"));
    // Product and operator share a line, so a wall of 50 tiles fits one screen.
    lines << tr("%1, operator %2")
                 .arg(t.strProduct.isEmpty() ? QStringLiteral("—") : t.strProduct,
                      t.strOperator.isEmpty() ? QStringLiteral("—") : t.strOperator);
    // Negative means no parts in the hour, shown as a dash so it can't be taken for a yield of 0
    // %.
    const double y = t.HourYield();
    lines << (y < 0 ? tr("Yield (1 h): —")
                    : tr("Yield (1 h): %1 % of %2").arg(y, 0, 'f', 1).arg(t.HourParts()));
    // A last part stamped later than nowMs shows as "0 s ago" rather than a negative age.
    if (t.nLastPartMs == 0)
        lines << tr("Last part: —");
    else
        lines << tr("Last part: %1, %2")
                     .arg(t.bLastPartOk ? tr("OK") : tr("NG"))
                     .arg(Since(std::max<std::int64_t>(0, nowMs - t.nLastPartMs)));
    const auto [item, count] = t.TopFailing();
    lines << (count == 0 ? tr("Most failed (1 h): —")
                         : tr("Most failed (1 h): %1 ×%2").arg(item).arg(count));
    QStringList cams;
    // An offline station lists no cameras, since their last states may be stale; the line is still
    // added, empty. A camera without a matching state gets an empty string from value() and so
    // reads NO SIGNAL.
    for (int i = 0; t.bOnline && i < t.cameraNames.size(); ++i) {
        const QString& state = t.cameraStates.value(i);
        cams << t.cameraNames[i] + ' ' +
                    (state == QLatin1String("live")           ? tr("live")
                     : state == QLatin1String("service_down") ? tr("SERVICE DOWN")
                                                              : tr("NO SIGNAL"));
    }
    lines << cams.join(QStringLiteral("  "));
    return lines;
}

QSize CPlantTileDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    return {kWidth, kHeight};
}

void CPlantTileDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    // The row's id may name a station the board has since forgotten; the tile then stays blank
    // until the model is refreshed.
    const SPlantTile* t = m_board.Tile(index.data().toString());
    if (!t)
        return;
    painter->save();
    const QRect box = option.rect.adjusted(3, 3, -3, -3);
    const int rank = t->ProblemRank();
    // A lost broker connection overrides the rank with grey, because the states can't be current.
    // Otherwise rank 3 and up is red, 1 and 2 amber, 0 green.
    const QColor fill = !m_bConnected ? QColor(225, 225, 225)
                        : rank >= 3   ? QColor(255, 205, 205)
                        : rank >= 1   ? QColor(255, 240, 200)
                                      : QColor(220, 245, 220);
    painter->fillRect(box, fill);
    painter->setPen(QColor(90, 90, 90));
    // Shrunk by one pixel because drawRect's outline extends one pixel past the rectangle's width
    // and height.
    painter->drawRect(box.adjusted(0, 0, -1, -1));

    const QStringList lines = Lines(*t, m_nNowMs, m_bConnected);
    const int lineHeight = option.fontMetrics.height();
    QRect row(box.left() + 6, box.top() + 3, box.width() - 12, lineHeight);
    QFont bold = option.font;
    bold.setBold(true);
    for (int i = 0; i < lines.size(); ++i) {
        painter->setFont(i == 0 ? bold : option.font);
        // Red text marks the title of an offline station, though not while the broker is away, and
        // the camera line when a camera has no signal.
        const bool alarm =
            i == 0 ? (m_bConnected && !t->bOnline) : (i == lines.size() - 1 && t->HasNoSignal());
        painter->setPen(alarm ? QColor(190, 0, 0) : QColor(20, 20, 20));
        painter->drawText(row, Qt::AlignLeft | Qt::AlignVCenter,
                          option.fontMetrics.elidedText(lines[i], Qt::ElideRight, row.width()));
        row.translate(0, lineHeight);
    }
    // Takes what the text leaves. In a tile of kHeight, a 15 px line height leaves 24 px; at 18 px
    // only 6 remain and the sparkline is left out.
    const QRect spark(box.left() + 6, row.top() + 2, box.width() - 12,
                      box.bottom() - row.top() - 6);
    if (spark.height() > 6)
        PaintSparkline(painter, spark, *t);
    if (option.state & QStyle::State_MouseOver) {
        painter->setPen(QPen(QColor(30, 90, 200), 2));
        painter->drawRect(box.adjusted(1, 1, -1, -1));
    }
    painter->restore();
}

void CPlantTileDelegate::PaintSparkline(QPainter* painter, const QRect& area,
                                        const SPlantTile& tile) const {
    painter->fillRect(area, QColor(255, 255, 255, 170));
    const std::vector<double> bins = tile.YieldBins(m_nNowMs, kSparkBins);
    // Kept fractional so rounding doesn't add up across the bars. A tile of kWidth gives 204 / 12
    // = 17 px per step, so each bar is 15 px wide with a pixel free on either side.
    const double step = static_cast<double>(area.width()) / kSparkBins;
    // A faint line at 95 %, where a tile turns from green to amber.
    const int mark = area.bottom() - static_cast<int>(0.95 * (area.height() - 1));
    painter->setPen(QPen(QColor(150, 150, 150), 1, Qt::DotLine));
    painter->drawLine(area.left(), mark, area.right(), mark);
    for (int i = 0; i < kSparkBins; ++i) {
        const double y = bins[static_cast<std::size_t>(i)];
        const int left = area.left() + static_cast<int>(i * step) + 1;
        const int width = std::max(1, static_cast<int>(step) - 2);
        if (y < 0) { // no parts in these five minutes
            painter->fillRect(left, area.bottom() - 1, width, 2, QColor(190, 190, 190));
            continue;
        }
        // At least 2 px, so a yield of 0 % still shows as a red stub, distinct from the grey one
        // for no parts. With an area 24 px high, 50 % gives 11 px.
        const int h = std::max(2, static_cast<int>(y / 100.0 * (area.height() - 1)));
        painter->fillRect(left, area.bottom() - h + 1, width, h, YieldColour(y));
    }
}
