/*
 * Drives a dialog over one product's recorded parts. Reload opens the window's own database
 * connection if needed, then fills the item choice, the trend chart, the parts table and the teach
 * table on the GUI thread. Choosing an item redraws the trend and restarts the statistics, while
 * choosing a range restarts the statistics alone. The statistics and the CSV export each run on a
 * std::thread with a separate connection, and statistics results come back as queued calls that
 * ShowStats draws. A computation is identified by its cancel flag object: StopStats must set it
 * and join the thread before another starts or the window dies.
 */
#include "HistoryWnd.h"

#include "CsvExport.h"
#include "ItemStats.h"
#include "ResultsDb.h"
#include "TeachRecord.h"

#include "AppUtil.h"
#include "OperatorMessage.h"
#include "SetupFile.h"
#include "ShownNames.h"
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineSeries>

#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QSysInfo>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <vector>

namespace {

// How many values the trend asks for. It does not depend on the chosen range, which governs only
// the statistics and the export.
constexpr int kTrendValues = 1000;
// Also bounds the work of PartsWhy, which reads again the time span these rows cover.
constexpr int kLatestParts = 200;
const QColor kOkColour(0, 160, 0);
const QColor kNgColour(220, 0, 0);

// The result is in local time, as fromMSecsSinceEpoch gives it without a time zone argument.
QString TimeText(std::int64_t ms) {
    return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// A dash stands for a figure that does not exist, so a missing Cp is not mistaken for 0.000.
QString Figure(const std::optional<double>& value) {
    return value ? QString::number(*value, 'f', 3) : QStringLiteral("—");
}

// A solid line is one pixel wide, other styles two, so that dashes and dots stay visible over the
// values. The caller owns the series until a chart takes it in addSeries.
QLineSeries* Line(const QString& name, const QColor& colour, Qt::PenStyle style) {
    auto* series = new QLineSeries;
    series->setName(name);
    QPen pen(colour);
    pen.setStyle(style);
    pen.setWidth(style == Qt::SolidLine ? 1 : 2);
    series->setPen(pen);
    return series;
}

} // namespace

// Builds the three pages first, connects the signals next and loads the data last. Nothing added
// to the combo boxes here can therefore start a query or a computation early. Widgets made without
// a parent get one when their layout or the tab widget takes them.
CHistoryWnd::CHistoryWnd(std::string dbPath, std::string product, QWidget* parent)
    : QDialog(parent), m_strDbPath(std::move(dbPath)), m_strProduct(std::move(product)),
      m_pDb(std::make_unique<CResultsDb>()) {
    setWindowTitle(tr("History") + QStringLiteral(" - ") + QString::fromStdString(m_strProduct));
    resize(sizeHint());
    m_pTabs = new QTabWidget(this);

    auto* trendPage = new QWidget;
    m_pItem = new QComboBox;
    m_pRange = new QComboBox;
    // Each entry carries its span in milliseconds as item data, and RangeFromMs reads that, not
    // the text. A span of 0 means no lower bound, so a real span must not be 0.
    m_pRange->addItem(tr("Last hour"), 3'600'000LL);
    m_pRange->addItem(tr("Last 8 hours"), 8 * 3'600'000LL);
    m_pRange->addItem(tr("Last day"), 86'400'000LL);
    m_pRange->addItem(tr("Last 7 days"), 7 * 86'400'000LL);
    m_pRange->addItem(tr("Everything"), 0LL);
    // Index 2 is "Last day"; inserting an entry above it would change the default range.
    m_pRange->setCurrentIndex(2);
    auto* exportButton = new QPushButton(tr("Export CSV..."));
    auto* choices = new QHBoxLayout;
    choices->addWidget(new QLabel(tr("Item:")));
    choices->addWidget(m_pItem, 1);
    choices->addWidget(new QLabel(tr("Range:")));
    choices->addWidget(m_pRange);
    choices->addWidget(exportButton);
    m_pTrend = new QChartView(new QChart);
    m_pHistogram = new QChartView(new QChart);
    m_pTrend->setRenderHint(QPainter::Antialiasing);
    m_pStats = new QLabel;
    m_pProgress = new QProgressBar;
    m_pProgress->setRange(0, 100);
    m_pProgress->hide();
    auto* charts = new QHBoxLayout;
    charts->addWidget(m_pTrend, 3);
    charts->addWidget(m_pHistogram, 2);
    auto* trendLayout = new QVBoxLayout(trendPage);
    trendLayout->addLayout(choices);
    trendLayout->addLayout(charts, 1);
    auto* statsRow = new QHBoxLayout;
    statsRow->addWidget(m_pStats, 1);
    statsRow->addWidget(m_pProgress);
    trendLayout->addLayout(statsRow);
    m_pTabs->addTab(trendPage, tr("Trend"));

    // The seven columns are addressed by number in FillParts: 0 time, 1 part verdict, 2 to 4
    // cameras, 5 operator, 6 reason. Header labels and those indexes have to change together.
    m_pParts = new QTableWidget(0, 7);
    m_pParts->setHorizontalHeaderLabels({tr("Time"), tr("Result"), QStringLiteral("CCD1"),
                                         QStringLiteral("CCD2"), QStringLiteral("CCD3"),
                                         tr("Operator"), tr("Why")});
    m_pParts->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pParts->horizontalHeader()->setStretchLastSection(true);
    m_pTabs->addTab(m_pParts, tr("Latest parts"));

    auto* teachPage = new QWidget;
    // The eight headers follow the order of the texts array in FillTeach, whose loop also counts
    // to 8.
    m_pTeach = new QTableWidget(0, 8);
    m_pTeach->setHorizontalHeaderLabels({tr("Time"), tr("Operator"), tr("Save"), tr("File"),
                                         tr("Section"), tr("Key"), tr("Old value"),
                                         tr("New value")});
    m_pTeach->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pTeach->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pTeach->horizontalHeader()->setStretchLastSection(true);
    // A row stands for its whole save: choosing one chooses all of that save's rows, and the
    // revert puts all of them back.
    m_pTeach->setSelectionMode(QAbstractItemView::ContiguousSelection);
    m_pRevert = new QPushButton(tr("Revert the whole save"));
    m_pRevert->setEnabled(false);
    auto* revertNote = new QLabel(tr("A revert restores every value of the chosen save (all its "
                                     "rows), as it was before that save."));
    revertNote->setObjectName("revertNote");
    revertNote->setWordWrap(true);
    auto* revertRow = new QHBoxLayout;
    revertRow->addWidget(revertNote, 1);
    revertRow->addWidget(m_pRevert);
    auto* teachLayout = new QVBoxLayout(teachPage);
    teachLayout->addWidget(m_pTeach, 1);
    teachLayout->addLayout(revertRow);
    m_pTabs->addTab(teachPage, tr("Teach record"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pTabs);

    connect(m_pItem, &QComboBox::currentIndexChanged, this, &CHistoryWnd::ShowItem);
    connect(m_pRange, &QComboBox::currentIndexChanged, this, &CHistoryWnd::StartStats);
    connect(exportButton, &QPushButton::clicked, this, &CHistoryWnd::OnExport);
    connect(m_pRevert, &QPushButton::clicked, this, &CHistoryWnd::OnRevert);
    // SelectWholeSave runs first because the button's state is taken from the selection it leaves.
    // That call blocks the table's signals while it selects, so this handler does not enter itself
    // again.
    connect(m_pTeach, &QTableWidget::itemSelectionChanged, this, [this] {
        SelectWholeSave();
        m_pRevert->setEnabled(m_bEditAllowed && !m_pTeach->selectedItems().isEmpty());
    });
    // Comes last because it uses the widgets of all three pages and starts the first computation.
    Reload();
}

// The worker posts its calls to this object, so it has to end before the object does; destroying a
// std::thread that is still joinable would also terminate the program. The wait lasts until the
// computation notices the cancel flag.
CHistoryWnd::~CHistoryWnd() {
    StopStats();
}

// The button needs both the permission and a selection, the same condition the selection handler
// applies. Whichever of the two changes last, the button ends up right.
void CHistoryWnd::SetEditAllowed(bool allowed) {
    m_bEditAllowed = allowed;
    m_pRevert->setEnabled(allowed && !m_pTeach->selectedItems().isEmpty());
}

// May be called repeatedly: the chosen item is kept by its id, and a connection that could not be
// opened earlier is tried again.
void CHistoryWnd::Reload() {
    if (!m_pDb->IsOpen() && !m_pDb->Open(m_strDbPath))
        m_pStats->setText(tr("The part log cannot be read: %1").arg(m_pDb->LastError()));
    const int kept = m_pItem->currentData().toInt();
    {
        // Clearing and refilling the box would otherwise emit currentIndexChanged and run ShowItem
        // on a half-filled list. With the signals blocked it runs once, by the explicit call
        // below.
        const QSignalBlocker block(m_pItem);
        m_pItem->clear();
        for (const SItemName& name : m_pDb->ItemNames(m_strProduct))
            m_pItem->addItem(ShownItemName(name.strName), name.nItemId);
        // findData gives -1 when the earlier item is gone or nothing was chosen before; the first
        // item is then taken. On an empty list the box stays without a choice.
        const int index = m_pItem->findData(kept);
        m_pItem->setCurrentIndex(index >= 0 ? index : 0);
    }
    ShowItem();
    FillParts();
    FillTeach();
}

// The start is counted back from the moment of the call, so it moves on between calls. "Last 8
// hours" gives now minus 28,800,000 ms, and "Everything" gives 0, the epoch itself.
std::int64_t CHistoryWnd::RangeFromMs() const {
    const qlonglong span = m_pRange->currentData().toLongLong();
    return span == 0 ? 0 : QDateTime::currentMSecsSinceEpoch() - span;
}

// Redraws the trend from scratch with the latest values, then restarts the statistics, which
// depend on the item as well. The query runs on the GUI thread, which kTrendValues keeps short.
void CHistoryWnd::ShowItem() {
    QChart* chart = m_pTrend->chart();
    chart->removeAllSeries();
    // Axes stay in a chart when its series are removed, so they are taken out separately before
    // new ones are made.
    for (QAbstractAxis* axis : chart->axes())
        chart->removeAxis(axis);
    chart->setTitle(m_pItem->currentText());
    const int item = m_pItem->currentData().toInt();
    const std::vector<SItemValue> values = m_pDb->LatestValues(m_strProduct, item, kTrendValues);
    QLineSeries* trend = Line(tr("Value"), QColor(30, 90, 200), Qt::SolidLine);
    QLineSeries* lower = Line(tr("Min"), kNgColour, Qt::DashLine);
    QLineSeries* upper = Line(tr("Max"), kNgColour, Qt::DashLine);
    QLineSeries* mean = Line(tr("Mean"), kOkColour, Qt::DotLine);
    double sum = 0;
    // The x position is the value's index, not its time, so pauses in production leave no gaps.
    // Each value brings the limits it was judged with, so a limit changed midway shows as a step
    // in the dashed line.
    for (std::size_t i = 0; i < values.size(); ++i) {
        const double x = static_cast<double>(i);
        trend->append(x, values[i].dValue);
        if (values[i].bHasMin)
            lower->append(x, values[i].dMin);
        if (values[i].bHasMax)
            upper->append(x, values[i].dMax);
        sum += values[i].dValue;
    }
    // Guards the division and the unsigned size() - 1, which would wrap around for an empty list.
    // Two points are enough for the mean: with 200 values it runs from x = 0 to x = 199.
    if (!values.empty()) {
        const double m = sum / static_cast<double>(values.size());
        mean->append(0, m);
        mean->append(static_cast<double>(values.size() - 1), m);
    }
    for (QLineSeries* series : {trend, lower, upper, mean})
        chart->addSeries(series);
    // The default axes take their ranges from the series already in the chart, so this has to
    // follow the addSeries calls. The limit lines then count towards the scale too.
    chart->createDefaultAxes();
    StartStats();
}

// Sets the flag before joining, otherwise the join would wait for the whole pass. Dropping the
// flag afterwards makes a result that is already queued fail the comparison in StartStats' lambda.
// Does nothing harmful when no computation runs.
void CHistoryWnd::StopStats() {
    if (m_pCancel)
        m_pCancel->store(true);
    if (m_thread.joinable())
        m_thread.join();
    m_pCancel.reset();
}

void CHistoryWnd::StartStats() {
    // Has to precede everything else: assigning to a std::thread that is still joinable terminates
    // the program, and with no item to compute the old item's result must not arrive later.
    StopStats();
    const int item = m_pItem->currentData().toInt();
    if (m_pItem->count() == 0) {
        m_pStats->setText(tr("No parts recorded for this product yet."));
        return;
    }
    // A new flag for each run. The worker and its queued result share ownership, so the flag
    // outlives StopStats' reset, and its address tells one run from another.
    m_pCancel = std::make_shared<std::atomic<bool>>(false);
    m_pProgress->setValue(0);
    m_pProgress->show();
    QPointer<CHistoryWnd> self(this);
    auto cancel = m_pCancel;
    // The inputs are copied into the lambda and RangeFromMs is evaluated here, on the GUI thread,
    // because the worker must not read widgets or members.
    m_thread = std::thread(
        [self, cancel, path = m_strDbPath, product = m_strProduct, item, from = RangeFromMs()] {
            // A connection of the worker's own; m_pDb stays with the GUI thread.
            CResultsDb db;
            SStatsResult result;
            if (db.Open(path))
                result = ComputeItemStats(db, product, item, from,
                                          QDateTime::currentMSecsSinceEpoch() + 86'400'000, *cancel,
                                          [&](int percent) {
                                              // Widgets may be touched on the GUI thread only, so
                                              // the percent is queued to it instead of being set
                                              // here.
                                              QMetaObject::invokeMethod(
                                                  self,
                                                  [self, percent] {
                                                      if (self)
                                                          self->m_pProgress->setValue(percent);
                                                  },
                                                  Qt::QueuedConnection);
                                          });
            // A cancelled pass has covered only part of the range, so its figures are dropped.
            if (cancel->load())
                return;
            QMetaObject::invokeMethod(
                self,
                [self, cancel, result] {
                    // The flag may be set after the worker's last check, with the result already
                    // in the queue. Comparing the flag objects on the GUI thread catches that
                    // case.
                    if (!self || self->m_pCancel != cancel)
                        return; // a newer computation replaced it
                    // The worker has posted its result and is about to return, so this join is
                    // short. It makes IsComputing false before the figures are shown.
                    self->m_thread.join();
                    self->ShowStats(result);
                },
                Qt::QueuedConnection);
        });
}

// Shows a dash for each figure the count cannot support: the mean needs one value, σ at least two.
// Cp and Cpk decide for themselves by being present or not.
void CHistoryWnd::ShowStats(const SStatsResult& r) {
    m_pProgress->hide();
    m_pStats->setText(
        tr("n = %1   mean = %2   σ = %3   Cp = %4   Cpk = %5")
            .arg(r.nCount)
            .arg(r.nCount ? QString::number(r.dMean, 'f', 4) : QStringLiteral("—"))
            .arg(r.nCount > 1 ? QString::number(r.dSigma, 'f', 4) : QStringLiteral("—"))
            .arg(Figure(r.dCp), Figure(r.dCpk)));
    QChart* chart = m_pHistogram->chart();
    chart->removeAllSeries();
    // The value axis added further down belongs to no series, so without this loop another one
    // would stay under the histogram after each computation.
    for (QAbstractAxis* axis : chart->axes())
        chart->removeAxis(axis);
    chart->setTitle(tr("Histogram"));
    chart->legend()->hide();
    auto* set = new QBarSet(tr("Parts"));
    QStringList labels;
    for (std::size_t i = 0; i < r.bins.size(); ++i) {
        *set << r.bins[i];
        // Each label is the middle of its bin: with dBinFrom = 10 and dBinWidth = 0.5 the first
        // bin reads 10.25 and the second 10.75.
        labels << QString::number(r.dBinFrom + (static_cast<double>(i) + 0.5) * r.dBinWidth, 'g',
                                  4);
    }
    auto* series = new QBarSeries;
    series->setBarWidth(1.0);
    series->append(set);
    chart->addSeries(series);
    chart->createDefaultAxes();
    // The bars stay attached to the category axis, which is only hidden. The visible value axis is
    // attached to nothing and merely covers the same span: 20 bins of 0.5 from 10 give 10 to 20,
    // with ticks every 2.5.
    if (auto axes = series->attachedAxes(); !axes.isEmpty())
        if (auto* x = qobject_cast<QBarCategoryAxis*>(axes.front())) {
            // The bins' own labels do not fit; a value axis below them gives the scale.
            x->setCategories(labels);
            x->setVisible(false);
            auto* scale = new QValueAxis;
            scale->setRange(r.dBinFrom,
                            r.dBinFrom + static_cast<double>(r.bins.size()) * r.dBinWidth);
            scale->setTickCount(5);
            chart->addAxis(scale, Qt::AlignBottom);
        }
    // Emitted last, so a listener finds the label and the histogram filled and the thread joined.
    emit StatsDone();
}

namespace {

// Why each of the parts was not judged whole: "No part", "Time-out" or the items that could not
// be measured, each with what to teach when a region or the pattern did not fit ("Head diameter:
// Teach C0"); the tooltip gives the whole reasons. By part id; parts judged whole have none.
struct SPartWhy {
    QString text;
    QString whole;
};

// Expects `rows` newest first: the last row's time is the start of the span read again and the
// first row's time its end. The result is keyed by part id because the pass goes by time, so its
// parts need not match the rows one to one.
std::map<std::int64_t, SPartWhy> PartsWhy(CResultsDb& db, const std::string& product,
                                          const std::vector<SPartRow>& rows) {
    std::map<std::int64_t, SPartWhy> why;
    if (rows.empty())
        return why;
    const std::vector<SItemName> names = db.ItemNames(product);
    // Appends one reason to both texts, with a separator only from the second on. A part with two
    // reasons reads "No part; Time-out" in the cell and has them on two lines in the tooltip.
    const auto add = [&](SPartWhy& w, const QString& text, const QString& whole) {
        w.text += (w.text.isEmpty() ? QString() : QStringLiteral("; ")) + text;
        w.whole += (w.whole.isEmpty() ? QString() : QStringLiteral("\n")) + whole;
    };
    db.ForEachPart(
        product, rows.back().nTimeMs, rows.front().nTimeMs,
        [&](const SPartRow& part, const std::vector<SItemValue>& values,
            const std::vector<int>& ids) {
            SPartWhy w;
            // The strings go through CHistoryWnd::tr because a free function has no tr of its own;
            // they then share the window's translation context.
            if (!part.bPresent)
                add(w, CHistoryWnd::tr("No part"), CHistoryWnd::tr("No part"));
            if (part.bTimedOut)
                add(w, CHistoryWnd::tr("Time-out"), CHistoryWnd::tr("Time-out"));
            // values[i] and ids[i] describe the same item; the double bound keeps the loop inside
            // the shorter list.
            for (std::size_t i = 0; i < values.size() && i < ids.size(); ++i) {
                if (values[i].eVerdict != EItemVerdict::kError)
                    continue;
                const auto name = std::find_if(names.begin(), names.end(), [&](const SItemName& n) {
                    return n.nItemId == ids[i];
                });
                // An id without a stored name is shown by its number, such as "item 7", so the
                // reason is not lost.
                const std::string stored = name != names.end() ? name->strName : std::string();
                const QString shown =
                    stored.empty() ? CHistoryWnd::tr("item %1").arg(ids[i]) : ShownItemName(stored);
                const QString hint = ReasonTeachHint(values[i].strReason);
                // Name and hint are passed in a single arg call, which replaces both markers at
                // once. Chained calls would also replace a "%2" that happened to stand in the
                // item's name.
                add(w,
                    hint.isEmpty() ? CHistoryWnd::tr("%1: error").arg(shown)
                                   : CHistoryWnd::tr("%1: %2").arg(shown, hint),
                    CHistoryWnd::tr("%1: %2").arg(shown, values[i].strReason.empty()
                                                             ? CHistoryWnd::tr("error")
                                                             : ShownReason(values[i].strReason)));
            }
            // Only parts with a reason are stored, so FillParts can take a missing entry as
            // nothing to explain.
            if (!w.text.isEmpty())
                why[part.nId] = w;
            return true;
        });
    return why;
}

} // namespace

// Rows and reasons come from separate queries and are joined by part id. Setting a cell replaces
// and deletes the one before it, so the table need not be cleared first.
void CHistoryWnd::FillParts() {
    const std::vector<SPartRow> rows = m_pDb->LatestParts(m_strProduct, kLatestParts);
    const std::map<std::int64_t, SPartWhy> why = PartsWhy(*m_pDb, m_strProduct, rows);
    m_pParts->setRowCount(static_cast<int>(rows.size()));
    auto verdict = [](bool ok) {
        auto* cell = new QTableWidgetItem(ok ? QStringLiteral("OK") : QStringLiteral("NG"));
        cell->setForeground(ok ? kOkColour : kNgColour);
        return cell;
    };
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const SPartRow& row = rows[static_cast<std::size_t>(r)];
        m_pParts->setItem(r, 0, new QTableWidgetItem(TimeText(row.nTimeMs)));
        m_pParts->setItem(r, 1, verdict(row.bPartOk));
        // Camera c goes to column 2 + c. A camera that did not inspect the part gets an empty
        // cell, since its verdict bit alone would read as NG.
        for (int c = 0; c < 3; ++c)
            m_pParts->setItem(r, 2 + c,
                              row.bCameraInspected[c] ? verdict(row.bCameraOk[c])
                                                      : new QTableWidgetItem(QString()));
        m_pParts->setItem(r, 5,
                          new QTableWidgetItem(row.strOperator.empty()
                                                   ? QStringLiteral("—")
                                                   : QString::fromStdString(row.strOperator)));
        const auto w = why.find(row.nId);
        auto* cell = new QTableWidgetItem(w != why.end() ? w->second.text : QString());
        if (w != why.end())
            cell->setToolTip(w->second.whole);
        m_pParts->setItem(r, 6, cell);
    }
}

// Writes one row per changed value, so a save of three values takes three rows and one without
// changes takes none. A save's rows are inserted one after another, and SelectWholeSave relies on
// that to cover them with one range.
void CHistoryWnd::FillTeach() {
    m_pTeach->setRowCount(0);
    for (const STeachSaveRow& row : m_pDb->TeachSaves(500)) {
        for (const STeachChange& c : row.save.changes) {
            const int r = m_pTeach->rowCount();
            m_pTeach->insertRow(r);
            const QString texts[] = {TimeText(row.save.nTimeMs),
                                     row.save.strOperator.empty()
                                         ? QStringLiteral("—")
                                         : QString::fromStdString(row.save.strOperator),
                                     TeachSaveTitle(row.save.strWhat),
                                     QString::fromStdString(c.strFile),
                                     QString::fromStdString(c.strSection),
                                     QString::fromStdString(c.strKey),
                                     QString::fromStdString(c.strOldValue),
                                     QString::fromStdString(c.strNewValue)};
            for (int col = 0; col < 8; ++col) {
                auto* cell = new QTableWidgetItem(texts[col]);
                // Every cell carries the id of its save, so any selected cell is enough to find
                // the save in SelectWholeSave and OnRevert.
                cell->setData(Qt::UserRole, QVariant::fromValue<qlonglong>(row.nId));
                m_pTeach->setItem(r, col, cell);
            }
        }
    }
    // Paths and values are read whole; the last column still takes the rest of the width.
    m_pTeach->resizeColumnsToContents();
}

// Narrows or widens the selection to exactly one save. After a drag across several saves, the
// current row decides which one remains.
void CHistoryWnd::SelectWholeSave() {
    const QList<QTableWidgetItem*> selected = m_pTeach->selectedItems();
    if (selected.isEmpty())
        return;
    const QVariant id =
        m_pTeach
            ->item(m_pTeach->currentRow() >= 0 ? m_pTeach->currentRow() : selected.front()->row(),
                   0)
            ->data(Qt::UserRole);
    // Finds the first and last row with the chosen id. If rows 3 to 5 belong to the save and row 4
    // was clicked, the range becomes 3 to 5 over columns 0 to 7.
    int first = -1, last = -1;
    for (int r = 0; r < m_pTeach->rowCount(); ++r)
        if (m_pTeach->item(r, 0)->data(Qt::UserRole) == id) {
            first = first < 0 ? r : first;
            last = r;
        }
    const QTableWidgetSelectionRange whole(first, 0, last, m_pTeach->columnCount() - 1);
    const QList<QTableWidgetSelectionRange> now = m_pTeach->selectedRanges();
    // Leaves a selection alone that already covers the save in full, so it is not cleared and set
    // again.
    if (now.size() == 1 && now.front().topRow() == first && now.front().bottomRow() == last &&
        now.front().columnCount() == whole.columnCount())
        return;
    // Blocks only the table's own signals, so itemSelectionChanged does not call back into this
    // method. The selection model still tells the view, which repaints.
    const QSignalBlocker block(m_pTeach);
    m_pTeach->clearSelection();
    m_pTeach->setRangeSelected(whole, true);
}

// Checks permission and selection itself and does not rely on the button's state. The values to
// restore are read from the database by the save's id, not from the cells' text.
void CHistoryWnd::OnRevert() {
    const QList<QTableWidgetItem*> selected = m_pTeach->selectedItems();
    if (!m_bEditAllowed || selected.isEmpty())
        return;
    const qlonglong id = selected.front()->data(Qt::UserRole).toLongLong();
    STeachSave save;
    if (!m_pDb->TeachSaveById(id, save))
        return;
    if (QMessageBox::question(this, windowTitle(),
                              tr("Restore all %n value(s) this save changed, as they were "
                                 "before it?",
                                 nullptr, static_cast<int>(save.changes.size()))) !=
        QMessageBox::Yes)
        return;
    if (!RevertTeachSave(save)) {
        // A save may change several keys of one file; each file is named once in the message.
        QStringList files;
        for (const STeachChange& change : save.changes) {
            const QString file = QString::fromStdString(change.strFile);
            if (!files.contains(file))
                files << file;
        }
        QMessageBox::warning(this, windowTitle(),
                             MessageWithDetail(tr("Some values could not be written back."),
                                               files.join(", "), tr("not all written"),
                                               tr("the values not written keep their new state")));
    }
}

// Creates the Export folder as a side effect, even if the dialog is cancelled afterwards. Without
// a station id the computer's name takes its place in the file name.
QString CHistoryWnd::SuggestedExportPath() const {
    const std::string folder = CAppUtil::GetAppFolder() + "Export";
    CAppUtil::CreateFolderPath(folder);
    std::string station = ReadSetting({"Plant", "StationId", "", 256});
    if (station.empty())
        station = QSysInfo::machineHostName().toStdString();
    const std::int64_t now = QDateTime::currentMSecsSinceEpoch();
    // "Everything" starts at 0, which would put a day in 1970 into the name, so the first recorded
    // part's day is used. With no parts recorded, both days are today's.
    const std::int64_t from = RangeFromMs() > 0 ? RangeFromMs() : FirstPartMs(now);
    return QString::fromStdString(folder + "/" +
                                  SuggestedCsvName(station, m_strProduct, from, now));
}

// A negative answer from the database means there is no first part, and `fallback` is returned for
// it.
std::int64_t CHistoryWnd::FirstPartMs(std::int64_t fallback) const {
    const std::int64_t first = m_pDb->FirstPartMs(m_strProduct);
    return first >= 0 ? first : fallback;
}

// Runs the export on a worker while this method keeps handling events, so the Cancel button works.
// The worker refers to local variables here, so no path may leave the method between starting and
// joining it.
void CHistoryWnd::OnExport() {
    const QString path = QFileDialog::getSaveFileName(this, tr("Export CSV"), SuggestedExportPath(),
                                                      tr("CSV files (*.csv)"));
    if (path.isEmpty())
        return;
    QProgressDialog progress(tr("Exporting..."), tr("Cancel"), 0, 100, this);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(300);
    std::atomic<int> percent{0};
    std::atomic<bool> cancel{false}, done{false};
    // Starts as failed so that a database that cannot be opened is reported through the same
    // message as a failed write.
    ECsvResult result = ECsvResult::kFailed;
    std::string error;
    // The start time is taken on the GUI thread before the worker begins, as it comes from a
    // widget. The end lies a day ahead of now, so parts recorded while the export runs are not cut
    // off by it.
    std::thread worker([&, from = RangeFromMs()] {
        CResultsDb db;
        if (db.Open(m_strDbPath))
            result = ExportCsv(
                db, m_strProduct, from, QDateTime::currentMSecsSinceEpoch() + 86'400'000,
                path.toStdString(),
                [&](std::int64_t n, std::int64_t total) {
                    // Multiplies before dividing, in 64 bits: 250 of 1000 parts gives 25. The
                    // lower bound of 1 avoids dividing by zero when there are no parts.
                    percent = static_cast<int>(100 * n / std::max<std::int64_t>(1, total));
                    return !cancel.load();
                },
                &error);
        else
            error = db.LastError().toStdString();
        // Set last: once the loop sees it, `result` and `error` are complete and may be read.
        done = true;
    });
    while (!done) {
        // Held at 99 because a QProgressDialog resets and hides itself on reaching its maximum,
        // and the worker may still be finishing the file.
        progress.setValue(std::min(99, percent.load()));
        if (progress.wasCanceled())
            cancel = true;
        // Other queued calls, such as a finished computation's ShowStats, can also run in here.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    worker.join();
    progress.setValue(100);
    // A cancelled export ends without a message, since the user asked for it.
    if (result == ECsvResult::kFailed)
        QMessageBox::warning(
            this, windowTitle(),
            MessageWithDetail(
                tr("The export could not be written: %1").arg(QString::fromStdString(error)), path,
                tr("not written"), tr("no file was left behind")));
}
