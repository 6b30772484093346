/*
 * Draws one station's tile from an SPlantTile: three labels for title, figures and cameras, on a
 * background coloured by urgency. Show replaces all of it on each call, including the station id
 * that a click reports, so one widget can stand for different stations over time. The widget keeps
 * no pointer to the tile's data.
 */
#include "PlantTileWidget.h"

#include "PlantBoard.h"

#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

CPlantTileWidget::CPlantTileWidget(QWidget* parent)
    : QFrame(parent), m_pTitle(new QLabel(this)), m_pBody(new QLabel(this)),
      m_pCameras(new QLabel(this)) {
    setFrameShape(QFrame::Box);
    setFixedSize(230, 130);
    // Without this the window colour set in Show would not be painted.
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->setSpacing(2);
    m_pTitle->setStyleSheet("font-weight: bold");
    m_pCameras->setTextFormat(Qt::RichText);
    layout->addWidget(m_pTitle);
    layout->addWidget(m_pBody);
    layout->addWidget(m_pCameras);
    layout->addStretch();
    setCursor(Qt::PointingHandCursor);
}

// Rounds down to whole units: 59999 ms gives "59 s ago", 90000 ms "1 min ago" and 7199000 ms "1 h
// ago".
static QString Since(std::int64_t ms) {
    const std::int64_t s = ms / 1000;
    if (s < 60)
        return CPlantTileWidget::tr("%1 s ago").arg(s);
    if (s < 3600)
        return CPlantTileWidget::tr("%1 min ago").arg(s / 60);
    return CPlantTileWidget::tr("%1 h ago").arg(s / 3600);
}

void CPlantTileWidget::Show(const SPlantTile& t, std::int64_t nowMs) {
    m_strStation = t.strStation;
    m_pTitle->setText(t.strStation + "  " + (t.bOnline ? tr("online") : tr("OFFLINE")));
    QStringList lines;
    lines << tr("Product: %1").arg(t.strProduct.isEmpty() ? QStringLiteral("—") : t.strProduct);
    lines << tr("Operator: %1").arg(t.strOperator.isEmpty() ? QStringLiteral("—") : t.strOperator);
    const double y = t.HourYield();
    lines << (y < 0 ? tr("Yield (1 h): —")
                    : tr("Yield (1 h): %1 % of %2").arg(y, 0, 'f', 1).arg(t.HourParts()));
    // The age is held at zero or above, because the clock may have been set back since the part
    // arrived.
    if (t.nLastPartMs == 0)
        lines << tr("Last part: —");
    else
        lines << tr("Last part: %1, %2")
                     .arg(t.bLastPartOk ? tr("OK") : tr("NG"))
                     .arg(Since(std::max<std::int64_t>(0, nowMs - t.nLastPartMs)));
    m_pBody->setText(lines.join('\n'));
    QStringList cams;
    for (int i = 0; i < t.cameraNames.size(); ++i) {
        // value() gives an empty string when there are fewer states than names, and such a camera
        // is shown as NO SIGNAL.
        const QString& state = t.cameraStates.value(i);
        if (state == QLatin1String("live"))
            cams << t.cameraNames[i] + " " + tr("live");
        else
            cams << t.cameraNames[i] + " <span style='color:red;font-weight:bold'>" +
                        (state == QLatin1String("service_down") ? tr("SERVICE DOWN")
                                                                : tr("NO SIGNAL")) +
                        "</span>";
    }
    // An offline tile still holds its last camera states, so they are hidden here and not shown as
    // current.
    m_pCameras->setText(t.bOnline ? cams.join("  ") : QString());
    QPalette p = palette();
    const int rank = t.ProblemRank();
    // Ranks 3 and 4 (no signal, offline) are red, 1 and 2 (low yield, bad last part) yellow, 0
    // green.
    p.setColor(QPalette::Window, rank >= 3   ? QColor(255, 205, 205)
                                 : rank >= 1 ? QColor(255, 240, 200)
                                             : QColor(220, 245, 220));
    setPalette(p);
}

QString CPlantTileWidget::Text() const {
    return m_pTitle->text() + '\n' + m_pBody->text() + '\n' + m_pCameras->text();
}

void CPlantTileWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        emit Clicked(m_strStation);
    QFrame::mouseReleaseEvent(event);
}
