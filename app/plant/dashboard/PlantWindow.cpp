/*
 * Feeds arriving messages into the board and lays its stations out as a grid of tiles. OnMessage
 * only updates the board; the tiles follow at the next timer tick, so a burst of messages costs no
 * redraw each. Refresh matches tiles to stations by position in the sorted list, not by id. The
 * slots use the board without a lock and must all run on the GUI thread.
 */
#include "PlantWindow.h"
#include "PlantLines.h"

#include "PlantTileWidget.h"

#include <QDateTime>
#include <QDialog>
#include <QGridLayout>
#include <QJsonDocument>
#include <QLabel>
#include <QListWidget>
#include <QScrollArea>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

// The grid widget must be declared before its layout in the class, since members are initialised
// in that order and the layout takes the widget. The scroll area and status bar later become the
// owners of the parentless widgets.
CPlantWindow::CPlantWindow(QWidget* parent)
    : QMainWindow(parent), m_pGrid(new QWidget), m_pLayout(new QGridLayout(m_pGrid)),
      m_pSummary(new QLabel) {
    setWindowTitle(tr("Torvane plant"));
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    m_pLayout->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    scroll->setWidget(m_pGrid);
    setCentralWidget(scroll);
    statusBar()->addWidget(m_pSummary);
    auto* timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, [this] {
        // Ageing comes first, so the yields drawn next leave out parts that have just passed the
        // hour.
        m_board.Age(QDateTime::currentMSecsSinceEpoch());
        Refresh();
    });
    timer->start(500);
    resize(1000, 700);
    Refresh();
}

void CPlantWindow::OnMessage(const QString& topic, const QByteArray& payload) {
    const std::int64_t now = QDateTime::currentMSecsSinceEpoch();
    // Repeats end here and so add no second delay. The delay compares this machine's clock with
    // the sender's and is only as exact as the two agree.
    if (!m_board.Take(topic, payload, now))
        return;
    m_bDirty = true;
    if (m_bKeepDelays && topic.endsWith(QLatin1String("/part")))
        m_delays.push_back(static_cast<double>(now) -
                           QJsonDocument::fromJson(payload)["time_ms"].toDouble());
}

void CPlantWindow::OnConnectionChanged(bool connected) {
    m_bConnected = connected;
    Refresh();
}

void CPlantWindow::Refresh() {
    const std::int64_t now = QDateTime::currentMSecsSinceEpoch();
    const auto sorted = m_board.Sorted();
    // Tiles are only ever added, as the board removes no station.
    while (m_tiles.size() < sorted.size()) {
        auto* tile = new CPlantTileWidget(m_pGrid);
        connect(tile, &CPlantTileWidget::Clicked, this, &CPlantWindow::OpenStation);
        m_tiles.push_back(tile);
    }
    // A width of 1000 gives 970 / 240 = 4 columns, so tile 5 goes to row 1, column 1. At least one
    // column is kept, or the division below would be by zero.
    const int columns = std::max(1, (width() - 30) / 240);
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        m_tiles[i]->Show(*sorted[i], now); // times since the last part move on their own
        m_pLayout->addWidget(m_tiles[i], static_cast<int>(i) / columns,
                             static_cast<int>(i) % columns);
    }
    int online = 0;
    for (const SPlantTile* t : sorted)
        online += t->bOnline ? 1 : 0;
    m_pSummary->setText((m_bConnected ? tr("Broker connected") : tr("Broker not connected")) +
                        "  " + tr("Stations: %1, online: %2").arg(sorted.size()).arg(online));
    m_bDirty = false;
}

void CPlantWindow::OpenStation(const QString& station) {
    const SPlantTile* tile = m_board.Tile(station);
    if (!tile)
        return;
    // The lists are a snapshot, newest first, and do not follow later messages. Each click makes a
    // new dialog, which deletes itself when closed.
    auto* dialog = new QDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(tr("Station %1").arg(station));
    auto* tabs = new QTabWidget(dialog);
    auto* events = new QListWidget;
    for (auto it = tile->events.rbegin(); it != tile->events.rend(); ++it)
        events->addItem(CPlantLines::Event(*it));
    auto* parts = new QListWidget;
    for (auto it = tile->parts.rbegin(); it != tile->parts.rend(); ++it)
        parts->addItem(CPlantLines::Part(*it));
    tabs->addTab(events, tr("Recent events"));
    tabs->addTab(parts, tr("Recent parts"));
    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(tabs);
    dialog->resize(800, 400);
    dialog->show();
}
