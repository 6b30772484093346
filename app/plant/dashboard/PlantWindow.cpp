/*
 * Feeds arriving messages to the board and shows the board as a grid of tiles with a summary line.
 * A message changes only the board; the screen follows on the half-second timer, so a burst of
 * messages costs no extra repaints. Refresh() is the one path to the screen: it passes time and
 * connection state to the delegate, the sorted ids to the model and the counts to the status bar.
 * Clicking a tile opens a dialog with that station's recent history.
 */
#include "PlantWindow.h"
#include "PlantLines.h"

#include "PlantTileDelegate.h"
#include "PlantTileModel.h"

#include <QDateTime>
#include <QDialog>
#include <QJsonDocument>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

CPlantWindow::CPlantWindow(QWidget* parent)
    : QMainWindow(parent), m_pGrid(new QListView), m_pModel(new CPlantTileModel(this)),
      m_pDelegate(new CPlantTileDelegate(m_board, this)), m_pSummary(new QLabel) {
    setWindowTitle(tr("Torvane plant"));
    m_pGrid->setViewMode(QListView::ListMode);
    m_pGrid->setFlow(QListView::LeftToRight);
    m_pGrid->setWrapping(true);
    m_pGrid->setResizeMode(QListView::Adjust);
    // Lets the view measure one item instead of all; valid because the delegate's sizeHint is
    // constant.
    m_pGrid->setUniformItemSizes(true);
    m_pGrid->setSelectionMode(QAbstractItemView::NoSelection);
    m_pGrid->setMouseTracking(true);
    m_pGrid->setModel(m_pModel);
    m_pGrid->setItemDelegate(m_pDelegate);
    connect(m_pGrid, &QListView::clicked, this,
            [this](const QModelIndex& index) { OpenStation(index.data().toString()); });
    setCentralWidget(m_pGrid);
    statusBar()->addWidget(m_pSummary);
    auto* timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, [this] {
        // Ages first, so the refresh no longer shows forgotten stations or yields from parts over
        // an hour old.
        m_board.Age(QDateTime::currentMSecsSinceEpoch());
        Refresh();
    });
    timer->start(500);
    resize(1000, 700);
    Refresh();
}

void CPlantWindow::OnMessage(const QString& topic, const QByteArray& payload) {
    const std::int64_t now = QDateTime::currentMSecsSinceEpoch();
    // Take() is also false for a repeat, so a part delivered twice adds one delay at most.
    if (!m_board.Take(topic, payload, now))
        return;
    // The delay in ms from the payload's time_ms to now: stamped 1000 and taken at 1250 gives 250.
    // It compares two clocks when the station runs on another machine.
    if (m_bKeepDelays && topic.endsWith(QLatin1String("/part")))
        m_delays.push_back(static_cast<double>(now) -
                           QJsonDocument::fromJson(payload)["time_ms"].toDouble());
}

void CPlantWindow::OnConnectionChanged(bool connected) {
    m_bConnected = connected;
    // Shows the change at once instead of at the next timer tick.
    Refresh();
}

void CPlantWindow::Refresh() {
    // Kept so that TileText() computes ages for the moment last shown, not the moment it is
    // called.
    m_nShownAtMs = QDateTime::currentMSecsSinceEpoch();
    // These pointers lead into the board, so they are used only within this call; a later Age()
    // may remove their stations.
    const auto sorted = m_board.Sorted(m_nMaxShown);
    QStringList ids;
    ids.reserve(static_cast<qsizetype>(sorted.size()));
    for (const SPlantTile* t : sorted)
        ids << t->strStation;
    // Must come before SetStations(), whose dataChanged asks for the repaint that uses this state.
    m_pDelegate->SetState(m_nShownAtMs, m_bConnected);
    m_pModel->SetStations(ids); // times since the last part move on their own
    QString summary =
        (m_bConnected ? tr("Broker connected") : tr("Broker not connected")) + "  " +
        tr("Stations: %1, online: %2").arg(m_board.Count()).arg(m_board.OnlineCount());
    // Count() covers every station kept, so the note appears only when m_nMaxShown cut the list.
    if (sorted.size() < m_board.Count())
        summary += "  " + tr("(%1 shown, the most pressing first)").arg(sorted.size());
    if (m_board.Ignored() > 0)
        summary += "  " + tr("Messages refused: %1").arg(m_board.Ignored());
    if (m_board.StationsRefused() > 0)
        summary += "  " + tr("(%1 from stations past the %2 kept)")
                              .arg(m_board.StationsRefused())
                              .arg(CPlantBoard::kMaxStations);
    m_pSummary->setText(summary);
}

int CPlantWindow::TileCount() const {
    return m_pModel->rowCount();
}

QString CPlantWindow::TileStation(int i) const {
    return m_pModel->index(i).data().toString();
}

QString CPlantWindow::TileText(int i) const {
    // Looked up afresh, as the station may have been forgotten since the last refresh; the text is
    // then empty.
    const SPlantTile* t = m_board.Tile(TileStation(i));
    return t ? CPlantTileDelegate::Lines(*t, m_nShownAtMs, m_bConnected).join('\n') : QString();
}

QString CPlantWindow::SummaryText() const {
    return m_pSummary->text();
}

// Fills the dialog with a snapshot: the texts are built here and the tile pointer isn't kept, so
// the dialog can outlive the station's entry but doesn't follow new messages.
void CPlantWindow::OpenStation(const QString& station) {
    const SPlantTile* tile = m_board.Tile(station);
    if (!tile)
        return;
    auto* dialog = new QDialog(this);
    // The dialog isn't modal and nothing keeps a pointer to it, so closing it must free it;
    // otherwise each one would stay until the window goes.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(tr("Station %1").arg(station));
    auto* tabs = new QTabWidget(dialog);
    auto* events = new QListWidget;
    // The board appends at the back, so walking in reverse lists the newest first.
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
