/*
 * Shows plant history in three tabs: yields per station, one item's statistics with a trend chart,
 * and the stored parts of one station. Requests go to the worker with a shared buffer that the
 * query fills on the worker's thread; the answer then comes back to this thread, which alone
 * touches the widgets. A refresh reloads the yields and the item list, and the new list in turn
 * reloads the chosen item; parts are loaded when a station is opened or older ones are asked for.
 * Every request is counted from sending to answer to drive the busy mark.
 */
#include "PlantHistoryView.h"

#include "PlantHistoryWorker.h"

#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateTimeAxis>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineSeries>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <memory>

namespace {
// Rows asked for in one request, for the first page and for each older one.
constexpr int kPartsPage = 200;
// Bounds the lines in the chart; the table beside it still lists every station.
constexpr int kMaxTrendStations = 12;

// The table is made without a parent; the tab or layout it is put into later takes ownership.
QTableWidget* Table(const QStringList& headers) {
    auto* t = new QTableWidget(0, static_cast<int>(headers.size()));
    t->setHorizontalHeaderLabels(headers);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->verticalHeader()->hide();
    t->horizontalHeader()->setStretchLastSection(true);
    return t;
}

// setItem() takes ownership and deletes the cell's former item, so a red background from an
// earlier answer goes with it.
void Put(QTableWidget* t, int row, int column, const QString& text, bool bad = false) {
    auto* item = new QTableWidgetItem(text);
    if (bad)
        item->setBackground(QColor(255, 200, 200));
    t->setItem(row, column, item);
}

// "st2" before "st10": names that differ only in their trailing number go by the number.
bool NumberedNameLess(const QString& a, const QString& b) {
    // "st10" splits into "st" and "10"; a name without trailing digits gets an empty number.
    const auto split = [](const QString& s) {
        qsizetype digits = s.size();
        while (digits > 0 && s[digits - 1].isDigit())
            --digits;
        return std::make_pair(s.left(digits), s.mid(digits));
    };
    const auto [stemA, numberA] = split(a);
    const auto [stemB, numberB] = split(b);
    if (stemA != stemB || numberA.isEmpty() || numberB.isEmpty())
        return a < b;
    // Fewer digits means a smaller number, so "2" comes before "10"; comparing digits as text
    // cannot overflow however long the number is.
    return numberA.size() != numberB.size() ? numberA.size() < numberB.size() : numberA < numberB;
}

// 388 OK of 400 gives "97.0 % (400)"; with no parts a dash stands in for a division by zero.
QString Yield(std::int64_t n, std::int64_t ok) {
    if (n == 0)
        return QStringLiteral("—");
    return QStringLiteral("%1 % (%2)")
        .arg(100.0 * static_cast<double>(ok) / static_cast<double>(n), 0, 'f', 1)
        .arg(n);
}
} // namespace

CPlantHistoryView::CPlantHistoryView(const std::string& conninfo, QWidget* parent)
    : QWidget(parent), m_pWorker(std::make_unique<CPlantHistoryWorker>(conninfo)),
      m_pBusy(new QProgressBar), m_pProblem(new QLabel), m_pTabs(new QTabWidget),
      m_pYields(Table({tr("Station"), tr("Last shift"), tr("Day"), tr("Week")})),
      m_pItems(new QComboBox), m_pChart(new QChartView),
      m_pCapability(
          Table({tr("Station"), tr("Values"), tr("Mean"), tr("Sigma"), tr("Cp"), tr("Cpk")})),
      m_pStation(new QLabel), m_pParts(Table({tr("Time"), tr("Run / seq"), tr("Product"),
                                              tr("Operator"), tr("Verdict"), tr("Items")})) {
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* title = new QLabel(tr("Plant history"));
    title->setStyleSheet(QStringLiteral("font-weight: bold"));
    auto* refresh = new QPushButton(tr("Refresh"));
    m_pBusy->setRange(0, 0); // a moving mark: the time a query takes is not known
    m_pBusy->setMaximumWidth(120);
    m_pBusy->setTextVisible(false);
    m_pBusy->hide();
    m_pProblem->setStyleSheet(QStringLiteral("color: #b00000"));
    top->addWidget(title);
    top->addWidget(m_pBusy);
    top->addWidget(m_pProblem, 1);
    top->addWidget(refresh);
    layout->addLayout(top);
    layout->addWidget(m_pTabs);

    // ShowStation() opens the station tab by its index 2, so the order in which the tabs are added
    // matters.
    m_pTabs->addTab(m_pYields, tr("Yield"));
    auto* item = new QWidget;
    auto* itemLayout = new QVBoxLayout(item);
    itemLayout->addWidget(m_pItems);
    m_pChart->setMinimumHeight(220);
    m_pChart->setRenderHint(QPainter::Antialiasing);
    itemLayout->addWidget(m_pChart, 2);
    itemLayout->addWidget(m_pCapability, 1);
    m_pTabs->addTab(item, tr("Item across stations"));
    auto* station = new QWidget;
    auto* stationLayout = new QVBoxLayout(station);
    auto* stationTop = new QHBoxLayout;
    auto* older = new QPushButton(tr("Older parts"));
    stationTop->addWidget(m_pStation, 1);
    stationTop->addWidget(older);
    stationLayout->addLayout(stationTop);
    stationLayout->addWidget(m_pParts);
    m_pStation->setText(tr("Double-click a station in the yield table."));
    m_pTabs->addTab(station, tr("Station detail"));

    connect(refresh, &QPushButton::clicked, this, &CPlantHistoryView::Refresh);
    connect(older, &QPushButton::clicked, this, [this] { LoadParts(true); });
    // LoadItem() reads the current index itself, so the signal's argument is dropped.
    connect(m_pItems, &QComboBox::currentIndexChanged, this, [this] { LoadItem(); });
    connect(m_pYields, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        if (QTableWidgetItem* i = m_pYields->item(row, 0))
            ShowStation(i->text());
    });
    // The timer keeps yields and the item tab current; the parts table is left alone, so pages
    // already loaded stay in place.
    auto* timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, &CPlantHistoryView::Refresh);
    timer->start(20000);
    Refresh();
}

CPlantHistoryView::~CPlantHistoryView() {
    m_pWorker.reset(); // waits for a query that is out, while this object still exists
}

// Call once before each Post(); its answer must call End() once, on failure as well, or the busy
// mark stays on.
void CPlantHistoryView::Begin() {
    ++m_nPending;
    m_pBusy->show();
}

void CPlantHistoryView::End(bool ok, const QString& problem) {
    m_nPending = std::max(0, m_nPending - 1);
    m_pBusy->setVisible(m_nPending > 0);
    m_pProblem->setText(ok ? QString() : tr("Plant database: %1").arg(problem));
}

void CPlantHistoryView::Refresh() {
    // Both lambdas share ownership of the buffer, so it outlives this call. The worker writes it
    // before the answer is posted and the GUI reads it afterwards, so no lock is needed.
    auto yields = std::make_shared<QVector<SStationYield>>();
    Begin();
    m_pWorker->Post(
        this, [yields](pg_conn* c, QString& problem) { return QueryYields(c, *yields, problem); },
        [this, yields](bool ok, const QString& problem) {
            End(ok, problem);
            if (ok)
                ShowYields(*yields);
        });
    auto choices = std::make_shared<QVector<SItemChoice>>();
    Begin();
    m_pWorker->Post(
        this,
        [choices](pg_conn* c, QString& problem) { return QueryItemChoices(c, *choices, problem); },
        [this, choices](bool ok, const QString& problem) {
            End(ok, problem);
            if (ok)
                ShowChoices(*choices);
        });
}

// Taken by value so that it can be sorted here, by number rather than in the database's text
// order.
void CPlantHistoryView::ShowYields(QVector<SStationYield> yields) {
    std::sort(yields.begin(), yields.end(), [](const SStationYield& a, const SStationYield& b) {
        return NumberedNameLess(a.strStation, b.strStation);
    });
    m_pYields->setRowCount(static_cast<int>(yields.size()));
    for (int row = 0; row < yields.size(); ++row) {
        const SStationYield& y = yields[row];
        Put(m_pYields, row, 0, y.strStation);
        // Red below 95 %, tested in whole numbers: 94 of 100 gives 9400 < 9500 and is marked, 95
        // of 100 is not. A period without parts stays unmarked.
        for (int k = 0; k < 3; ++k)
            Put(m_pYields, row, 1 + k, Yield(y.nParts[k], y.nOk[k]),
                y.nParts[k] > 0 && y.nOk[k] * 100 < y.nParts[k] * 95);
    }
    m_pYields->resizeColumnsToContents();
}

void CPlantHistoryView::ShowChoices(const QVector<SItemChoice>& choices) {
    // Read before clear(), which resets the index to -1.
    const int was = m_pItems->currentIndex();
    const bool same = choices.size() == m_choices.size();
    // Must change together with the combo box, since LoadItem() uses the box's index to look up
    // this list.
    m_choices = choices;
    // Without the blocker, clearing and refilling the box would emit index changes and post extra
    // item queries; the one needed is started by hand below.
    QSignalBlocker block(m_pItems);
    m_pItems->clear();
    for (const SItemChoice& c : choices)
        m_pItems->addItem(tr("%1 — item %2 %3").arg(c.strProduct).arg(c.nItemNo).arg(c.strName));
    // The choice is kept by position, which relies on the query's fixed order by product and item
    // number. On an empty list the index stays -1.
    m_pItems->setCurrentIndex(same && was >= 0 ? was : 0);
    if (!choices.isEmpty())
        LoadItem();
}

void CPlantHistoryView::LoadItem() {
    const int index = m_pItems->currentIndex();
    if (index < 0 || index >= m_choices.size())
        return;
    // A copy, because a refresh may replace m_choices while the query is still out.
    const SItemChoice choice = m_choices[index];
    auto history = std::make_shared<SItemHistory>();
    Begin();
    // The worker answers in the order of posting, so after quick changes of the item the last one
    // chosen is also the last one shown.
    m_pWorker->Post(
        this,
        [choice, history](pg_conn* c, QString& problem) {
            // These 7 days are also named in the chart's title; change both together.
            return QueryItemHistory(c, choice, 7, *history, problem);
        },
        [this, history](bool ok, const QString& problem) {
            End(ok, problem);
            if (ok)
                ShowItem(*history);
        });
}

void CPlantHistoryView::ShowItem(const SItemHistory& history) {
    m_pCapability->setRowCount(static_cast<int>(history.stations.size()));
    const auto number = [](bool has, double v) {
        return has ? QString::number(v, 'f', 2) : QStringLiteral("—");
    };
    for (int row = 0; row < history.stations.size(); ++row) {
        const SStationCapability& s = history.stations[row];
        Put(m_pCapability, row, 0, s.strStation.isEmpty() ? tr("All stations") : s.strStation);
        Put(m_pCapability, row, 1, QString::number(s.nValues));
        Put(m_pCapability, row, 2,
            s.nValues > 0 ? QString::number(s.dMean, 'f', 4) : QStringLiteral("—"));
        Put(m_pCapability, row, 3,
            s.dSigma > 0 ? QString::number(s.dSigma, 'f', 4) : QStringLiteral("—"));
        // The flag is tested before the colour, because a missing figure holds 0 and would
        // otherwise be marked as below 1.33.
        Put(m_pCapability, row, 4, number(s.bHasCp, s.dCp), s.bHasCp && s.dCp < 1.33);
        Put(m_pCapability, row, 5, number(s.bHasCpk, s.dCpk), s.bHasCpk && s.dCpk < 1.33);
    }
    m_pCapability->resizeColumnsToContents();

    auto* chart = new QChart;
    chart->setTitle(tr("%1, item %2 %3: hourly mean, last 7 days")
                        .arg(history.item.strProduct)
                        .arg(history.item.nItemNo)
                        .arg(history.item.strName));
    auto* x = new QDateTimeAxis;
    x->setFormat(QStringLiteral("MM-dd hh:mm"));
    auto* y = new QValueAxis;
    // Axes and series must belong to the chart before attachAxis() can join them, hence addAxis()
    // here and addSeries() ahead of each attach.
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    double lo = INFINITY, hi = -INFINITY;
    // A `first` of 0 stands for "no point drawn yet"; the limit lines and the axis ranges depend
    // on it.
    qint64 first = 0, last = 0;
    int shown = 0;
    for (const SStationCapability& s : history.stations) {
        // The order of the tests matters: the entry for all stations and stations without points
        // are passed over before `shown` is raised, so they take none of the 12 places.
        if (s.strStation.isEmpty() || s.trend.isEmpty() || shown++ >= kMaxTrendStations)
            continue;
        auto* series = new QLineSeries;
        series->setName(s.strStation);
        series->setPointsVisible(true); // an hour alone is a point, not a line
        for (const STrendPoint& p : s.trend) {
            series->append(static_cast<double>(p.nHourMs), p.dMean);
            lo = std::min(lo, p.dMean);
            hi = std::max(hi, p.dMean);
            first = first == 0 ? p.nHourMs : std::min(first, p.nHourMs);
            last = std::max(last, p.nHourMs);
        }
        chart->addSeries(series);
        series->attachAxis(x);
        series->attachAxis(y);
    }
    // A limit line runs from the first to the last hour drawn, so without points there is none. It
    // also widens lo and hi, which keeps the limit in view when the means lie far from it.
    const auto limit = [&](bool has, double value, const QString& name) {
        if (!has || first == 0)
            return;
        auto* line = new QLineSeries;
        line->setName(name);
        line->setPen(QPen(Qt::red, 1, Qt::DashLine));
        line->append(static_cast<double>(first), value);
        line->append(static_cast<double>(last), value);
        chart->addSeries(line);
        line->attachAxis(x);
        line->attachAxis(y);
        lo = std::min(lo, value);
        hi = std::max(hi, value);
    };
    limit(history.bHasLo, history.dLo, tr("Min"));
    limit(history.bHasHi, history.dHi, tr("Max"));
    if (first != 0) {
        // Means from 4.9 to 5.1 get a margin of about 0.02 on either side; the tiny constant keeps
        // the range from being empty when all values are equal.
        const double margin = (hi - lo) * 0.1 + 1e-6;
        y->setRange(lo - margin, hi + margin);
        // With a single hour, first equals last; the added 3600000 ms, one hour, gives the time
        // axis a width.
        x->setRange(QDateTime::fromMSecsSinceEpoch(first),
                    QDateTime::fromMSecsSinceEpoch(std::max(last, first + 3600000)));
    }
    // setChart() hands the former chart back to the caller, so it is deleted here, once the view
    // no longer uses it.
    QChart* old = m_pChart->chart();
    m_pChart->setChart(chart);
    delete old;
}

void CPlantHistoryView::ShowStation(const QString& station) {
    m_strStation = station;
    // Emptied at once, so the former station's rows do not stand under the new one while the query
    // runs.
    m_pParts->setRowCount(0);
    m_pTabs->setCurrentIndex(2);
    LoadParts(false);
}

void CPlantHistoryView::LoadParts(bool older) {
    if (m_strStation.isEmpty())
        return;
    const QString station = m_strStation;
    // The query's bound is inclusive, so 1 ms is taken off to leave out the oldest row already
    // shown: after 10:00:00.500 the next page ends at 10:00:00.499. With nothing shown yet, older
    // parts are sought from now on back.
    const QDateTime before = older && m_oldestShown.isValid() ? m_oldestShown.addMSecs(-1)
                                                              : QDateTime::currentDateTime();
    auto parts = std::make_shared<QVector<SStoredPart>>();
    Begin();
    m_pWorker->Post(
        this,
        [station, before, parts](pg_conn* c, QString& problem) {
            return QueryStationParts(c, station, before, kPartsPage, *parts, problem);
        },
        [this, station, parts, older](bool ok, const QString& problem) {
            // End() comes before the station check, since a dropped answer must still be counted
            // off.
            End(ok, problem);
            // Another station may have been opened while this query ran; its table must not
            // receive these rows.
            if (ok && station == m_strStation)
                ShowParts(*parts, older);
        });
}

void CPlantHistoryView::ShowParts(const QVector<SStoredPart>& parts, bool append) {
    // An older page goes below the rows already there; otherwise the table is cut or grown to the
    // new answer and overwritten from the top.
    int row = append ? m_pParts->rowCount() : 0;
    m_pParts->setRowCount(row + static_cast<int>(parts.size()));
    for (const SStoredPart& p : parts) {
        Put(m_pParts, row, 0, p.time.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
        Put(m_pParts, row, 1, QStringLiteral("%1 / %2").arg(p.nRun).arg(p.nSeq));
        Put(m_pParts, row, 2, p.strProduct);
        Put(m_pParts, row, 3, p.strOperator);
        Put(m_pParts, row, 4, p.bOk ? tr("OK") : tr("NG"), !p.bOk);
        Put(m_pParts, row, 5, p.strItems);
        ++row;
    }
    // Rows come newest first, so the last one is the starting point for the next older page. An
    // empty page leaves that point where it was.
    if (!parts.isEmpty())
        m_oldestShown = parts.back().time;
    m_pStation->setText(
        tr("%1: %2 stored parts shown, newest first").arg(m_strStation).arg(m_pParts->rowCount()));
    m_pParts->resizeColumnsToContents();
}
